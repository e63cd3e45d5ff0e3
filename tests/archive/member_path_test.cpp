#include "engine/archive/member_path.h"

#include <gtest/gtest.h>

using namespace veltrane::archive;

namespace {

struct SafePathCase {
    const char* name;
    const char* withFolders;  // nullptr: refused
    const char* flat;         // nullptr: refused
};

TEST(SafeMemberPath, ReducesOrRefusesEveryName) {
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
    for (size_t i = 0; i <= kMaxMemberDepth; ++i) deep += "d/";
    deep += "f";
    EXPECT_FALSE(SafeMemberPath(deep, true));
    EXPECT_FALSE(SafeMemberPath(std::string(kMaxMemberPathLength + 1, 'x'), true));
    EXPECT_TRUE(SafeMemberPath(std::string(kMaxMemberPathLength, 'x'), true));
    EXPECT_FALSE(SafeMemberPath(std::string("a\0b", 3), true));
}

TEST(SafeMemberPath, DeviceNamesIgnoreCaseAndExtension) {
    for (const char* name : {"con", "PRN.txt", "Aux.tar.gz", "NUL ", "COM9", "lpt1", "CLOCK$", "CONOUT$"})
        EXPECT_TRUE(IsDeviceName(name)) << name;
    for (const char* name : {"cons", "COM", "LPT", "nul_", "prn-x", "COMA"}) EXPECT_FALSE(IsDeviceName(name)) << name;
}

TEST(MemberNames, ComposedAndTakenFromWrittenPaths) {
    EXPECT_EQ(ComposeMemberName(L"D:\\a.zip", L"x\\y.exe"), L"D:\\a.zip^^^x\\y.exe");
    struct Case {
        std::wstring written;
        std::wstring member;
    };
    const Case cases[] = {
        {L"C:\\Windows\\Temp\\___avtemparch077/x\\y.exe", L"x\\y.exe"},
        {L"C:\\Windows\\Temp\\___avtemparch077/y.exe", L"y.exe"},
        {L"C:\\Windows\\Temp\\___avtemparch077\\y.exe", L"NO NAME"},  // no "/" at all
        {L"/y.exe", L"NO NAME"},                                          // "/" first
        {L"C:\\w/", L"NO NAME"},                                          // "/" last
        {L"a/b/c", L"b/c"},
        {std::wstring(L"x/abc\0tail", 10), L"abc"},
        {L"", std::wstring(1, L'\0')},
        {L"x", std::wstring(1, L'\0')},
    };
    for (const auto& c : cases) EXPECT_EQ(MemberNameFromWrittenPath(c.written), c.member);
}

}  // namespace
