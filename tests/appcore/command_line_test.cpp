/*
 * Checks two parts of start-up without a real disk or window: how a command line becomes a scan
 * location, and how the form host table follows the main window's size. ScanLocationFor gets
 * FakeDisk as its path lookup, so its verdicts rest on the small table there.
 */
#include "app/core/startup/command_line_scan.h"
#include "app/core/startup/form_host_table.h"

#include <gtest/gtest.h>

#include <map>

using namespace veltrane::app;

namespace {

PathKind FakeDisk(const std::wstring& path) {
    // Keys match character for character, blanks included, so a name with a trailing blank is a
    // different file from its twin. A path that is not listed is Missing.
    static const std::map<std::wstring, PathKind> disk = {
        {L"C:\\data", PathKind::Folder},
        {L"C:\\data\\", PathKind::Folder},
        {L"C:\\my files\\a.exe", PathKind::File},
        {L"C:\\my files", PathKind::Folder},
        {L" C:\\data", PathKind::Folder},
        {L"C:\\z.com ", PathKind::File},  // a name ending in a blank, beside its twin
        {L"C:\\z.com", PathKind::File},
    };
    const auto it = disk.find(path);
    return it == disk.end() ? PathKind::Missing : it->second;
}

TEST(CommandLineScan, AcceptedAndRefusedPaths) {
    const struct {
        const wchar_t* commandLine;
        const wchar_t* location;  // nullptr: refused
    } cases[] = {
        {L"C:\\data", L"C:\\data\\*.*"},
        {L"C:\\data\\", L"C:\\data\\*.*"},
        {L"\"C:\\my files\\a.exe\"", L"C:\\my files\\a.exe"},
        {L"\"C:\\my files\"", L"C:\\my files\\*.*"},
        {L"C:\\my \"files\"\\a.exe", L"C:\\my files\\a.exe"},  // quotes go wherever they stand
        {L" C:\\data", L" C:\\data\\*.*"},                     // not trimmed
        {L"\"C:\\z.com \"", L"C:\\z.com "},                     // as written, not its twin
        {L"C:\\z.com", L"C:\\z.com"},
        {L"\"  C:\\my files\\a.exe \"", L"C:\\my files\\a.exe"},  // quoted loosely: trimmed when only that exists
        {L"C:\\data  ", L"C:\\data\\*.*"},
        {L"C:\\nothing-here  ", nullptr},
        {L"ab", nullptr},
        {L"  abc   ", nullptr},  // fewer than 4 characters once trimmed
        {L"C:\\nothing-here", nullptr},
        {L"\"\"\"\"", nullptr},
    };
    for (const auto& c : cases) {
        const auto location = ScanLocationFor(c.commandLine, FakeDisk);
        // A refused line gives an empty optional. A folder comes back with *.* after a single
        // backslash, a file as its path alone.
        if (!c.location) {
            EXPECT_FALSE(location) << c.commandLine;
        } else {
            ASSERT_TRUE(location) << c.commandLine;
            EXPECT_EQ(*location, c.location);
        }
    }
}

TEST(CommandLineScan, ArgumentsAfterTheProgram) {
    // The program's word ends at its closing quote, not at the first blank inside it. Blanks
    // before the arguments are skipped, those after them stay.
    EXPECT_EQ(ArgumentsOf(L"\"C:\\Program Files\\Veltrane\\Veltrane.exe\" \"D:\\x y\""), L"\"D:\\x y\"");
    EXPECT_EQ(ArgumentsOf(L"Veltrane.exe"), L"");
    EXPECT_EQ(ArgumentsOf(L"Veltrane.exe   ab "), L"ab ");
}

TEST(FormHostTable, DialogSizesFollowTheMainWindow) {
    const auto hosts = FormHostStructs(1000, 700);
    EXPECT_EQ(hosts[0].host, FormHost::Main);
    EXPECT_EQ(hosts[0].rFrmW, 1000);
    EXPECT_EQ(hosts[0].rTaskVisible, kTrue);
    EXPECT_EQ(hosts[4].host, FormHost::AdvScan);
    // For a main window of 1000 by 700, this width and the height below are each 40 less.
    EXPECT_EQ(hosts[4].rFrmW, 960);
    EXPECT_EQ(hosts[5].rFrmH, 660);
    EXPECT_EQ(hosts[8].host, FormHost::Rtp);
    EXPECT_EQ(hosts[8].rFrmW, 450);
    EXPECT_EQ(hosts[8].rFrmH, 280);
    EXPECT_EQ(hosts[8].rCapH, 0);
    EXPECT_EQ(hosts[8].rMove, 2);
    for (const auto& h : hosts) {
        // Packing the three channels into one number compares them together: red 4, green 32, blue
        // 68.
        EXPECT_EQ(h.rShadowR + h.rShadowG * 256 + h.rShadowB * 65536, 4 + 32 * 256 + 68 * 65536);
        EXPECT_EQ(h.rFixedW, h.host == FormHost::Main ? 0 : kTrue);
    }
}

}  // namespace
