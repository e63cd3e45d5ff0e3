/*
 * Pins down how a command line becomes a typed command, in two steps tested apart: cutting the
 * program name off, then classifying what is left. The classifier is driven by a table whose rows
 * pair an argument text with the full result expected, refused forms included.
 */
#include "engine/policy/command_line.h"

#include <gtest/gtest.h>

using namespace veltrane::engine;

namespace {

// A field that does not belong to the row's kind is expected as zero or empty, and is compared all
// the same, so a value left over in a refused command fails the test.
struct Case {
    const wchar_t* arguments;
    CommandKind kind;
    wchar_t drive;
    int32_t window;
    const wchar_t* path;
};

TEST(EngineCommandLine, ClassifiesEveryForm) {
    // The number after -Embedding is the code of a lower-case letter, 97 to 122, and comes back as
    // the capital: 99 is "c", so L'C'. 96 and 123 lie just outside.
    const Case cases[] = {
        {L"-r6620", CommandKind::OnDemand, 0, 6620, L""},
        {L"  -R 6620  ", CommandKind::OnDemand, 0, 6620, L""},  // blank after -r, case, outer blanks
        {L"-r0", CommandKind::Invalid, 0, 0, L""},
        {L"-rabc", CommandKind::Invalid, 0, 0, L""},
        {L"-r", CommandKind::Invalid, 0, 0, L""},
        {L"-r99999999999", CommandKind::Invalid, 0, 0, L""},  // not a 32-bit handle
        {L"-Embedding 99", CommandKind::RealTime, L'C', 0, L""},
        {L"-embedding122", CommandKind::RealTime, L'Z', 0, L""},  // number right after the switch
        {L"-EMBEDDING 97", CommandKind::RealTime, L'A', 0, L""},
        {L"-Embedding 96", CommandKind::Invalid, 0, 0, L""},
        {L"-Embedding 123", CommandKind::Invalid, 0, 0, L""},
        {L"-Embedding x", CommandKind::Invalid, 0, 0, L""},
        {L"-Embedding", CommandKind::Invalid, 0, 0, L""},
        {L"-Embedding9", CommandKind::Invalid, 0, 0, L""},  // fewer than 12 characters
        {L"ab", CommandKind::Invalid, 0, 0, L""},
        {L"abc", CommandKind::Invalid, 0, 0, L""},  // a path needs 4 characters
        {L"\"C:\\some folder\\file.exe\"", CommandKind::Path, 0, 0, L"C:\\some folder\\file.exe"},
        {L"C:\\x", CommandKind::Path, 0, 0, L"C:\\x"},
        {L"\"\"\"\"", CommandKind::Invalid, 0, 0, L""},
    };
    for (const Case& c : cases) {
        const ParsedCommand parsed = ClassifyCommandLine(c.arguments);
        SCOPED_TRACE(testing::Message() << "arguments: " << testing::PrintToString(std::wstring(c.arguments)));
        EXPECT_EQ(parsed.kind, c.kind);
        EXPECT_EQ(parsed.driveLetter, c.drive);
        EXPECT_EQ(parsed.windowHandle, c.window);
        EXPECT_EQ(parsed.path, c.path);
    }
}

TEST(EngineCommandLine, ArgumentsFollowTheProgramName) {
    // The cut falls at the closing quote, not at the blank inside the quoted path, and the blank
    // before the switch is kept.
    EXPECT_EQ(ArgumentsOf(L"\"C:\\Program Files\\Veltrane\\Engine.dll\" -r12"), L" -r12");
    EXPECT_EQ(ArgumentsOf(L"Engine.dll -Embedding 99"), L" -Embedding 99");
    EXPECT_EQ(ArgumentsOf(L"Engine.dll"), L"");
}

}  // namespace
