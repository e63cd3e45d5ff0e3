// The scan report files with the program's English texts against golden
// files (fixed times and month names), "LastScan.log", and the listing and
// reading of the three report folders.
#include "app/core/lang/mod_lang.h"
#include "app/core/listview/list_view_control.h"
#include "app/core/reports/mod_reports.h"
#include "app/core/threats/threat_entry.h"
#include "tests/support/program_folder.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace veltrane;
using namespace veltrane::app;
using namespace veltrane::testing;
namespace fs = std::filesystem;

namespace {

// The golden files are looked for beside the test program, not in the current folder, so the tests
// can be started from anywhere as long as "appscan-golden" lies next to the executable.
fs::path GoldenFolder() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(self).parent_path() / L"appscan-golden";
}

// The golden files hold English month names, so the system's own abbreviations, which follow the
// Windows language, cannot be used for them. Takes 1 to 12 without a check.
std::wstring EnglishMonth(int month) {
    static const wchar_t* names[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                     L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
    return names[month - 1];
}

// Joins the program's real language texts with an empty temporary folder that stands for the
// install folder. Each test gets its own fixture, so no "LastScan.log" carries over from one to
// the next.
class ScanReports : public ::testing::Test {
protected:
    void SetUp() override {
        int32_t language = 1;
        // A fatal failure in SetUp keeps the test body from running, so no report is compared with
        // texts that did not load.
        ASSERT_TRUE(lang_.LoadLanguages(language));
    }
    // The lookup captures the fixture by pointer and must not outlive it.
    ReportTextLookup Text() {
        return [this](const std::wstring& key) { return lang_.GetText(key); };
    }
    ScanReportInputs QuickScanWithThreats() {
        ScanReportInputs in;
        in.scan.ScanType = kQuickScan;
        in.scan.LocationKind = kEssentialLocations;
        in.scan.ScanState = kScanFinished;
        in.scan.ObjectsScanned = 1234;
        in.scan.ThreatsDetected = 2;
        in.scan.ScanBeginTime = ToDateValue({2026, 11, 3, 9, 8, 7});
        in.scan.ScanEndTime = ToDateValue({2026, 11, 3, 21, 15, 0});
        // Agrees with the two times above: 09:08:07 plus 12h 6m 53s is 21:15:00.
        in.scan.ScanElapsedText = L"12h 6m 53s";
        in.engineVerStr = L"2.1.0";
        in.databaseVerStr = L"2026.11.01";
        in.quarantine = 1;
        const ReportTextLookup text = Text();
        // Code 2 is the one a "Y" tag stands for, moved to quarantine, and 0 means no action, so
        // the golden file covers a handled and an untouched threat.
        for (const auto& [object, name, code] :
             {std::tuple{L"C:\\Users\\it's me\\tool.exe", L"Trojan.Win32.Test", 2},
              std::tuple{L"C:\\Temp\\box.zip | inner/t.com", L"EICAR.Test.File", 0}}) {
            // Each threat is its block, its action line and a blank line, all text indented by
            // four spaces. The name gets the same two leading blanks as a row in the threat list.
            in.threatListText += ThreatBlockLines({object, std::wstring(L"  ") + name, L"Type", L"Risk"}, L"    ", text) +
                                 ThreatActionLine(code, L"    ", text) + L"\r\n";
        }
        return in;
    }
    // The opposite case: no threats, no default action and a stopped scan. Its times fall just
    // after midnight and just after noon, where the twelve-hour clock shows 12 for both.
    ScanReportInputs StoppedCustomScan() {
        ScanReportInputs in;
        in.scan.ScanType = kCustomScan;
        in.scan.LocationKind = kOnePath;
        in.scan.Targets = L"D:\\Data\\*.*";
        in.scan.Extensions = L"0.exe***0.dll***";
        in.scan.ScanState = kScanStopped;
        in.scan.ObjectsScanned = 3;
        in.scan.ScanBeginTime = ToDateValue({2026, 1, 2, 0, 0, 1});
        in.scan.ScanEndTime = ToDateValue({2026, 1, 2, 12, 0, 59});
        in.scan.ScanElapsedText = L"12h 0m 58s";
        in.engineVerStr = L"2.1.0";
        in.databaseVerStr = L"7";
        in.powerScan = 1;
        return in;
    }
    void ExpectGolden(const char* golden, const fs::path& file) {
        const std::string actual = ReadWholeFile(file);
        const std::string expected = ReadWholeFile(GoldenFolder() / golden);
        // On a mismatch the actual bytes are saved beside the golden file as "<name>.actual" for
        // comparison. Binary mode keeps the line ends as they were, since text mode would turn
        // each "\n" into "\r\n" again.
        if (actual != expected)
            std::ofstream(GoldenFolder() / (std::string(golden) + ".actual"), std::ios::binary) << actual;
        EXPECT_EQ(actual, expected) << golden;
    }

    // Must stay above lang_: members are built in the order of their declaration, and lang_ reads
    // this folder's path.
    ProgramFolder program_{L"Locales"};
    ModLang lang_{program_.path().wstring(), [](int32_t) {}};
    TempFolder install_;
};

TEST_F(ScanReports, ReportFilesMatchTheGoldenFiles) {
    const ScanReport threats = BuildScanReport(QuickScanWithThreats(), Text(), EnglishMonth);
    // One call writes the report twice, under its time stamp and as "LastScan.log", so both files
    // are held against the same golden file.
    ASSERT_TRUE(WriteScanReport(install_.wpath(), threats));
    ExpectGolden("quick_scan_threats.log", install_.path() / L"Reports" / L"20261103-090807.log");
    ExpectGolden("quick_scan_threats.log", install_.path() / L"Reports" / L"LastScan.log");

    // A second, shorter report replaces "LastScan.log" whole.
    const ScanReport stopped = BuildScanReport(StoppedCustomScan(), Text(), EnglishMonth);
    ASSERT_TRUE(WriteScanReport(install_.wpath(), stopped));
    ExpectGolden("custom_scan_stopped.log", install_.path() / L"Reports" / L"20260102-000001.log");
    ExpectGolden("custom_scan_stopped.log", install_.path() / L"Reports" / L"LastScan.log");
    // Writing a scan report also creates the two other report folders, though it puts nothing in
    // them.
    EXPECT_TRUE(fs::is_directory(install_.path() / L"Reports" / L"RTP"));
    EXPECT_TRUE(fs::is_directory(install_.path() / L"Reports" / L"EXP"));

    EXPECT_EQ(ShowLastScanReport(install_.wpath(), Text()), stopped.text);
    // The name depends on the Windows language, so the test can only ask that there is one.
    EXPECT_FALSE(SystemMonthAbbreviation(1).empty());
}

TEST_F(ScanReports, ListingAndReadingTheThreeFolders) {
    const std::string body = "a report of enough bytes\r\n";
    install_.WriteFile(L"Reports\\20260101-101010.log", body);
    install_.WriteFile(L"Reports\\LastScan.log", body);
    install_.WriteFile(L"Reports\\RTP\\20260101-101010(RTP).log", body);
    install_.WriteFile(L"Reports\\RTP\\20260101-101010-2(RTP).log", body);
    // Five bytes: the file is still listed by its name, but reading it further down gives the
    // error text.
    install_.WriteFile(L"Reports\\EXP\\20260101-111111(CM).log", "short");
    install_.WriteFile(L"Reports\\EXP\\20260101-121212(CM).txt", body);

    HiddenListWindow window;
    ListViewControl list(window.list());
    // The three flags choose the scan, RTP and EXP folders in that order. Of the six files four
    // are listed: "LastScan.log" is shorter than a stamp and the .txt file has the wrong
    // extension.
    FillReportList(list, install_.wpath(), true, true, true);
    struct Row {
        const wchar_t* name;
        int32_t icon;
        // The tag is the folder number that ReadReport takes as its third argument.
        const wchar_t* tag;
    } rows[] = {{L"20260101-101010", 0, L"1"},
                {L"20260101-101010(RTP)", 1, L"2"},
                {L"20260101-101010-2(RTP)", 1, L"2"},
                {L"20260101-111111(CM)", 2, L"3"}};
    // Fatal, because the loop below reads four rows. List rows count from 1 and the array from 0.
    ASSERT_EQ(list.Count(), 4);
    for (int32_t i = 1; i <= 4; ++i) {
        EXPECT_EQ(list.Text(i), rows[i - 1].name);
        EXPECT_EQ(list.Icon(i), rows[i - 1].icon);
        EXPECT_EQ(list.Tag(i), rows[i - 1].tag);
    }
    // Filling again replaces the rows: two remain, not six.
    FillReportList(list, install_.wpath(), false, true, false);
    EXPECT_EQ(list.Count(), 2);

    const std::wstring error = lang_.GetText(L"TEXT_REPORT_ERROR");
    EXPECT_EQ(ReadReport(install_.wpath(), L"20260101-101010-2(RTP)", 2, Text()), L"a report of enough bytes\r\n");
    EXPECT_EQ(ReadReport(install_.wpath(), L"20260101-111111(CM)", 3, Text()), error);  // under 10 bytes
    // The file exists in folder 1, but there is no folder 4.
    EXPECT_EQ(ReadReport(install_.wpath(), L"20260101-101010", 4, Text()), error);
    // "LastScan.log" does exist one level above the RTP folder and is long enough, so the error
    // shows that the name itself was refused.
    EXPECT_EQ(ReadReport(install_.wpath(), L"..\\LastScan", 2, Text()), error);
    EXPECT_EQ(ReadReport(install_.wpath(), L"20260101-999999", 1, Text()), error);
}

// The columns after the name are type, risk and object, in that order, and the tag "Y" becomes the
// quarantine text.
TEST_F(ScanReports, ThreatSectionFromTheListLeavesItUnchanged) {
    HiddenListWindow window;
    ListViewControl list(window.list());
    const int32_t index = list.AddItem(L"  Worm.A");
    list.SetSubItem(index, 1, L"Type");
    list.SetSubItem(index, 2, L"Risk");
    list.SetSubItem(index, 3, L"C:\\a.exe");
    list.SetTag(index, L"Y");
    EXPECT_EQ(BuildThreatListText(list, Text()),
              L"Infected object: C:\\a.exe\r\nThreat:   Worm.A\r\nThreat type: Type\r\nRisk level: Risk\r\n"
              L"Action: moved to quarantine\r\n\r\n");
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(ScanReports, MissingFoldersAreCreatedAndListNothing) {
    HiddenListWindow window;
    ListViewControl list(window.list());
    // This row must vanish even though there is no report to take its place.
    list.AddItem(L"stale");
    FillReportList(list, install_.wpath(), true, true, true);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(fs::is_directory(install_.path() / L"Reports" / L"EXP"));
    EXPECT_EQ(ShowLastScanReport(install_.wpath(), Text()), lang_.GetText(L"TEXT_LSCAN_IS_EMPTY"));
    // Four bytes are too few for a report, so the file is treated as if it were absent.
    install_.WriteFile(L"Reports\\LastScan.log", "tiny");
    EXPECT_EQ(ShowLastScanReport(install_.wpath(), Text()), lang_.GetText(L"TEXT_LSCAN_IS_EMPTY"));
}

}  // namespace
