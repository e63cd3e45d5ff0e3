/*
 * Checks the path functions directly on UTF-16 text and bytes, without COM or a registered
 * library. Two of them cut a name or an extension out of a path, one reads a name from raw bytes
 * up to its terminator, and one splits a program path into folder and file name. Each runs through
 * small tables of input and expected result, with empty and malformed input among them. An absent
 * optional means that nothing was found, which differs from an empty text.
 */
#include "libs/common/path_text.h"

#include <gtest/gtest.h>

#include <vector>

using namespace veltrane::common;

namespace {

struct TextCase {
    std::u16string input;
    std::u16string expected;
};

TEST(PathTextTest, FileNamePartKeepsTheBackslash) {
    const std::vector<TextCase> cases{
        {u"C:\\a\\b.txt", u"\\b.txt"}, {u"b.txt", u""}, {u"C:\\a\\", u"\\"}, {u"", u""}, {u"\\", u"\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(FileNamePart(c.input), c.expected);
}

// The case of the letters is kept: a.TXT gives .TXT. A dot at the very end gives just the dot.
TEST(PathTextTest, LastDotPartSearchesTheWholeText) {
    const std::vector<TextCase> cases{
        {u"README", u""}, {u"a.TXT", u".TXT"}, {u"C:\\Tools.old\\readme", u".old\\readme"},
        {u"archive.tar.gz", u".gz"}, {u"", u""}, {u"trailing.", u"."},
    };
    for (const auto& c : cases) EXPECT_EQ(LastDotPart(c.input), c.expected);
}

std::vector<std::uint8_t> Utf16Bytes(std::u16string_view text) {
    std::vector<std::uint8_t> bytes;
    for (char16_t unit : text) {
        // Low byte first, the order of UTF-16 in Windows memory.
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

TEST(PathTextTest, NameBeforeTerminatorStopsAtTheFirstZeroCharacter) {
    using std::u16string_view;
    EXPECT_EQ(NameBeforeTerminator(Utf16Bytes(u16string_view(u"abc.Doc\0junk", 12))), u"abc.Doc");
    // A zero high byte is no terminator: the character is 'a' (0x0061).
    EXPECT_EQ(NameBeforeTerminator(Utf16Bytes(u16string_view(u"\u0100a\0", 3))), u"\u0100a");
    EXPECT_EQ(NameBeforeTerminator(Utf16Bytes(u"abc.Doc")), std::nullopt);
    EXPECT_EQ(NameBeforeTerminator(Utf16Bytes(u16string_view(u"\0abc", 4))), std::nullopt);
    EXPECT_EQ(NameBeforeTerminator({}), std::nullopt);
}

TEST(PathTextTest, NameBeforeTerminatorIgnoresAnOddTrailingByte) {
    std::vector<std::uint8_t> bytes = Utf16Bytes(u"ab");
    bytes.push_back(0);  // half a character: not a terminator
    // Five bytes make two characters and a half. The next zero completes the third, which then
    // ends the name.
    EXPECT_EQ(NameBeforeTerminator(bytes), std::nullopt);
    bytes.push_back(0);
    EXPECT_EQ(NameBeforeTerminator(bytes), u"ab");
}

TEST(PathTextTest, SplitProgramPath) {
    struct Case {
        std::u16string path;
        std::u16string folder;
        // Absent and empty differ: absent leaves the caller's name as it is, empty replaces it.
        std::optional<std::u16string> fileName;
    };
    const std::vector<Case> cases{
        {u"C:\\P\\App.exe", u"C:\\P\\", u"App.exe"},
        {u"C:\\App.exe", u"C:\\", u"App.exe"},
        {u"\\\\App.exe", u"", u""},     // backslash at position 2: no folder
        {u"App.exe", u"", u""},         // no backslash at all
        {u"C:", u"", std::nullopt},     // too short: the caller's name stays
        {u"", u"", std::nullopt},
    };
    for (const auto& c : cases) {
        ProgramPathParts parts = SplitProgramPath(c.path);
        EXPECT_EQ(parts.folder, c.folder);
        EXPECT_EQ(parts.fileName, c.fileName);
    }
}

}  // namespace
