/*
 * Checks three text helpers on plain strings, without starting a process: the byte conversion of
 * console output, the line end added to input, and the split of a command line into program and
 * arguments.
 */
#include "suite/exec/command_line_split.h"
#include "suite/exec/console_text.h"

#include <gtest/gtest.h>

using namespace veltrane::app;

namespace {

struct ByteCase {
    unsigned char in;
    unsigned char out;
};

TEST(ConsoleText, MovesEachHighByteExactlyOnce) {
    // The moved ranges overlap, so a second pass would show: 0x80 becomes 0xC0, and 0xC0 taken as
    // input would become 0xD0.
    const ByteCase cases[] = {
        {0x41, 0x41}, {0x7F, 0x7F},                // plain ASCII stays
        {0x80, 0xC0}, {0xAF, 0xEF}, {0xBF, 0xFF},  // 128..191 up by 64
        {0xC0, 0xD0}, {0xDF, 0xEF}, {0xE0, 0xF0}, {0xEF, 0xFF},  // 192..239 up by 16
        {0xF0, 0xF0}, {0xFF, 0xFF},                // 240..255 stay
    };
    for (const auto& c : cases) {
        const std::string in(1, static_cast<char>(c.in));
        const std::string out = ConvertConsoleText(in);
        ASSERT_EQ(out.size(), 1u) << int(c.in);
        EXPECT_EQ(static_cast<unsigned char>(out[0]), c.out) << int(c.in);
    }
}

TEST(ConsoleText, DropsNulBytes) {
    // The explicit length 4 keeps the NULs in the input, where a plain literal would end at the
    // first one.
    EXPECT_EQ(ConvertConsoleText(std::string("\x80\0A\0", 4)), "\xC0" "A");
    EXPECT_EQ(ConvertConsoleText(std::string(3, '\0')), "");
}

TEST(ConsoleText, LineEndAddedOnlyWhenMissing) {
    EXPECT_EQ(WithLineEnd("x"), "x\r\n");
    EXPECT_EQ(WithLineEnd("x\r\n"), "x\r\n");
    // A lone LF does not count as a line end, so the full CR LF is added after it.
    EXPECT_EQ(WithLineEnd("x\n"), "x\n\r\n");
    EXPECT_EQ(WithLineEnd(""), "\r\n");
}

TEST(CommandLineSplit, ProgramAndArguments) {
    const struct {
        const wchar_t* line;
        const wchar_t* program;
        const wchar_t* arguments;
    } cases[] = {
        {L"prog.exe", L"prog.exe", L""},
        {L"prog.exe -a b", L"prog.exe", L"-a b"},
        {L"  prog.exe   -a", L"prog.exe", L"-a"},
        {L"\"C:\\Program Files\\x.exe\" -r 5", L"C:\\Program Files\\x.exe", L"-r 5"},
        {L"\"C:\\open quote", L"C:\\open quote", L""},
        {L"\"\"", L"", L""},
        {L"   ", L"", L""},
    };
    for (const auto& c : cases) {
        // A quote that is never closed takes the rest of the line as the program.
        const auto parts = SplitCommandLine(c.line);
        EXPECT_EQ(parts.program, c.program) << c.line;
        EXPECT_EQ(parts.arguments, c.arguments) << c.line;
    }
}

TEST(CommandLineSplit, BlankMeansOnlySpaces) {
    EXPECT_TRUE(IsBlank(L""));
    EXPECT_TRUE(IsBlank(L"    "));
    EXPECT_FALSE(IsBlank(L" x "));
}

}  // namespace
