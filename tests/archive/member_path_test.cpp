/*
 * Exercises the rules that turn a member name from an archive into a relative Windows path.
 * SafeMemberPath either returns a cleaned path, with folders or as the last part alone, or refuses
 * the name with an empty optional; IsDeviceName is checked directly as well. SanitisedMemberPath
 * is held to a different contract: it yields a string even for names the first function refuses.
 * The tables cover narrow and UTF-16 input.
 */
#include "outside/archivenames/member_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

using namespace veltrane::archive;

namespace {

struct SafePathCase {
    const char* name;
    const char* withFolders;  // nullptr: refused
    const char* flat;         // nullptr: refused
};

TEST(SafeMemberPath, ReducesOrRefusesEveryName) {
    // Empty and "." parts are dropped, so "./a//b/./c" becomes "a\b\c", but a part that trimming
    // empties, as in "a/ . /b", refuses the name. Trimming also matters for devices: "aux " counts
    // as "aux". Flat mode refuses the same names, so "../evil.exe" fails even though its last part
    // alone would be usable.
    const SafePathCase cases[] = {
        {"readme.txt", "readme.txt", "readme.txt"},
        {"dir/sub/file.exe", "dir\\sub\\file.exe", "file.exe"},
        {"dir\\sub\\file.exe", "dir\\sub\\file.exe", "file.exe"},
        {"./a//b/./c", "a\\b\\c", "c"},
        {"we<i>rd|na?me*\".txt", "we_i_rd_na_me__.txt", "we_i_rd_na_me__.txt"},
        {"tab\there", "tab_here", "tab_here"},
        {"trailing.dots...", "trailing.dots", "trailing.dots"},
        {"dir /file ", "dir\\file", "file"},
        {"CONSOLE.txt", "CONSOLE.txt", "CONSOLE.txt"},
        {"COM10", "COM10", "COM10"},
        // Leaving the target folder.
        {"../evil.exe", nullptr, nullptr},
        {"a/../../evil.exe", nullptr, nullptr},
        {"..\\evil.exe", nullptr, nullptr},
        {"/etc/passwd", nullptr, nullptr},
        {"\\Windows\\evil.dll", nullptr, nullptr},
        {"\\\\server\\share\\x", nullptr, nullptr},
        {"C:\\Windows\\evil.dll", nullptr, nullptr},
        {"C:evil.dll", nullptr, nullptr},
        // Streams and devices.
        {"file.txt:stream", nullptr, nullptr},
        {"file.txt::$DATA", nullptr, nullptr},
        {"CON", nullptr, nullptr},
        {"dir/nul.txt", nullptr, nullptr},
        {"Com1", nullptr, nullptr},
        {"lpt9.log", nullptr, nullptr},
        {"aux /x", nullptr, nullptr},
        {"conin$", nullptr, nullptr},
        // Parts that vanish.
        {"...", nullptr, nullptr},
        {"a/ . /b", nullptr, nullptr},
        {"", nullptr, nullptr},
        {"/", nullptr, nullptr},
        {"./", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folders = SafeMemberPath(c.name, true);
        const auto flat = SafeMemberPath(c.name, false);
        if (c.withFolders) {
            // ASSERT_TRUE ends the test here, since dereferencing an empty optional on the next
            // line would be undefined.
            ASSERT_TRUE(folders);
            EXPECT_EQ(*folders, c.withFolders);
        } else {
            EXPECT_FALSE(folders);
        }
        if (c.flat) {
            ASSERT_TRUE(flat);
            EXPECT_EQ(*flat, c.flat);
        } else {
            EXPECT_FALSE(flat);
        }
    }
}

TEST(SafeMemberPath, RefusesTooDeepOrTooLongNames) {
    std::string deep;
    // With <= the loop adds one folder more than the limit: a limit of 3 would give "d/d/d/d/"
    // before the final "f".
    for (size_t i = 0; i <= kMaxMemberDepth; ++i) deep += "d/";
    deep += "f";
    EXPECT_FALSE(SafeMemberPath(deep, true));
    EXPECT_FALSE(SafeMemberPath(std::string(kMaxMemberPathLength + 1, 'x'), true));
    // The length limit is inclusive: a name of exactly kMaxMemberPathLength characters passes, one
    // more is refused.
    EXPECT_TRUE(SafeMemberPath(std::string(kMaxMemberPathLength, 'x'), true));
    // The explicit length keeps the embedded NUL; without it the string would be just "a".
    EXPECT_FALSE(SafeMemberPath(std::string("a\0b", 3), true));
}

TEST(SafeMemberPath, DeviceNamesIgnoreCaseAndExtension) {
    // The name counts up to its first dot: "Aux.tar.gz" is tested as "Aux", not "Aux.tar".
    for (const char* name : {"con", "PRN.txt", "Aux.tar.gz", "NUL ", "COM9", "lpt1", "CLOCK$", "CONOUT$"})
        EXPECT_TRUE(IsDeviceName(name)) << name;
    for (const char* name : {"cons", "COM", "LPT", "nul_", "prn-x", "COMA"}) EXPECT_FALSE(IsDeviceName(name)) << name;
}

// The ZIP library speaks ANSI, the RAR library UTF-16: one rule for both.
TEST(SafeMemberPath, TheSameRuleForUtf16Names) {
    const std::pair<std::u16string, std::optional<std::u16string>> cases[] = {
        {u"dir/file.txt", u"dir\\file.txt"},
        {u"a\u00E9\u3042/b.exe", u"a\u00E9\u3042\\b.exe"},
        {u"../evil.exe", std::nullopt},
        {u"C:\\Windows\\win.ini", std::nullopt},
        {u"/etc/passwd", std::nullopt},
        {u"con", std::nullopt},
        {u"COM\u00B9", std::nullopt},  // superscript one: a device too
        {u"LPT\u00B3.txt", std::nullopt},
        {u"what?<>|\"*.txt", u"what______.txt"},
        {u"a/./b", u"a\\b"},
        {u"", std::nullopt},
    };
    // A refusal compares equal to std::nullopt, so one comparison covers both outcomes.
    for (const auto& [name, expected] : cases) EXPECT_EQ(SafeMemberPath(name, true), expected);
    // Byte 0xB9 is superscript one in Latin-1, the narrow counterpart of U+00B9 above.
    EXPECT_TRUE(IsDeviceName(std::string_view("COM\xB9")));
}

// The name a member is shown, filtered and filed under: never refused, so a
// member cannot escape the extension filter by an unusable name.
TEST(SanitisedMemberPath, KeepsTheFoldersAndDropsWhatClimbs) {
    // A ".." part is removed without cancelling the folder before it, so "a/../../b/evil.exe"
    // keeps "a". Colons become underscores, device names stay, and a lone ".." leaves an empty
    // string.
    const std::pair<const char*, const char*> cases[] = {
        {"x/y.exe", "x\\y.exe"},
        {"../evil.exe", "evil.exe"},
        {"a/../../b/evil.exe", "a\\b\\evil.exe"},
        {"C:\\Windows\\evil.dll", "C_\\Windows\\evil.dll"},
        {"file.txt:stream.exe", "file.txt_stream.exe"},
        {"/etc/passwd", "etc\\passwd"},
        {"con", "con"},
        {"trailing.exe. ", "trailing.exe"},
        {"..", ""},
        {"", ""},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(SanitisedMemberPath(std::string_view(name)), expected) << name;
    EXPECT_EQ(SanitisedMemberPath(std::u16string_view(u"../b/\u00E9.exe")), u"b\\\u00E9.exe");
}

}  // namespace
