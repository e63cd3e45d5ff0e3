// The scan report's lines, times and file name, the threat section, the
// rules of one threat entry and the names the reports page lists.
#include "app/core/reports/scan_report.h"
#include "app/core/threats/threat_entry.h"

#include <gtest/gtest.h>

using namespace veltrane::app;

namespace {

// Each text is its key in angle brackets, "/RPL1/" kept where the key has it.
std::wstring KeyText(const std::wstring& key) {
    // Only these three count keys keep "/RPL1/" in their text, which gives the report a place for
    // its number: with 12 objects scanned, "<TEXT_REPORT_SCANNED /RPL1/>" must come out as
    // "<TEXT_REPORT_SCANNED 12>".
    if (key == L"TEXT_REPORT_SCANNED" || key == L"TEXT_REPORT_DETECTED" || key == L"TEXT_REPORT_NOT_SCANNED")
        return L"<" + key + L" /RPL1/>";
    // With the key itself as the text, an expected string shows which text was asked for, and no
    // language file is needed.
    return L"<" + key + L">";
}

// The line the engine sends for a detection it could not write.
constexpr wchar_t kNotStoredLine[] =
    L"Threat found, but not added to the list (its result could not be written): C:\\data\\b.com (EICAR-Test-File)";

// Fixed month names, so that the expected lines do not depend on the language of Windows. The
// month counts from 1 and the array from 0: month 3 reads names[2], "Mar". There is no range
// check, so callers pass 1 to 12.
std::wstring Month(int month) {
    static const wchar_t* names[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                     L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
    return names[month - 1];
}

// The rows hold the hours where a twelve-hour clock is easy to get wrong: 0 is shown as 12 AM, 12
// stays 12 PM, 11 stays AM and 23 becomes 11 PM. The file name keeps the 24-hour value with
// leading zeros, so names sorted as text are also sorted by time.
TEST(ReportTime, TwelveHourClockAndFileStamp) {
    struct Row {
        CivilTime time;
        const wchar_t* shown;
        const wchar_t* file;
    } rows[] = {
        {{2026, 3, 4, 0, 5, 9}, L"Mar 04, 2026 - 12:05:09 AM", L"20260304-000509.log"},
        {{2026, 3, 4, 12, 0, 0}, L"Mar 04, 2026 - 12:00:00 PM", L"20260304-120000.log"},
        {{2026, 12, 31, 23, 59, 58}, L"Dec 31, 2026 - 11:59:58 PM", L"20261231-235958.log"},
        {{2026, 1, 1, 11, 59, 59}, L"Jan 01, 2026 - 11:59:59 AM", L"20260101-115959.log"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(FormatReportTime(r.time, Month), r.shown);
        EXPECT_EQ(ReportFileName(r.time), r.file);
    }
}

// The base record of the report tests: a finished custom scan of one folder without threats. A
// test changes only the fields it is about, so a new default here shifts the expected text of many
// rows.
ScanReportInputs CustomScanInputs() {
    ScanReportInputs in;
    in.scan.ScanType = kCustomScan;
    in.scan.LocationKind = kOnePath;
    // The target carries its mask, which the report leaves out: this one is shown as "D:\data\" in
    // quotes.
    in.scan.Targets = L"D:\\data\\*.*";
    // The report shows the list as it is stored, "(0.exe***)", and does not unpack it into plain
    // extensions.
    in.scan.Extensions = L"0.exe***";
    in.scan.ScanState = kScanFinished;
    in.scan.ObjectsScanned = 12;
    in.scan.ThreatsDetected = 0;
    // The begin time serves twice: it is the start line, 02:03:04 PM, and the file name,
    // 20260506-140304.log.
    in.scan.ScanBeginTime = ToDateValue({2026, 5, 6, 14, 3, 4});
    in.scan.ScanEndTime = ToDateValue({2026, 5, 6, 14, 5, 0});
    // The elapsed time goes in as finished text. It is kept in step with the two times above:
    // 14:05:00 less 14:03:04 is 1 minute 56 seconds.
    in.scan.ScanElapsedText = L"0h 1m 56s";
    in.engineVerStr = L"2.1";
    in.databaseVerStr = L"7";
    // With quarantine left unset this gives the "remove" line. The row "quarantine wins" leaves it
    // at 1 and sets quarantine too, and the quarantine line must then take its place.
    in.autoClean = 1;
    return in;
}

TEST(ScanReportText, LinesInOrderForACustomScanWithoutThreats) {
    const ScanReport report = BuildScanReport(CustomScanInputs(), KeyText, Month);
    EXPECT_EQ(report.fileName, L"20260506-140304.log");
    // The whole text is compared, blank lines and closing rule included. The table test below only
    // looks for fragments, so a line that is added, lost or moved elsewhere in the report shows up
    // here alone.
    EXPECT_EQ(report.text,
              L"Veltrane(Malware Security Suite) - <TEXT_REPORT_NEW_SCAN>\r\n"
              L"\r\n"
              L"<TEXT_REPORT_ENGINE_VERSION> 2.1\r\n"
              L"<TEXT_REPORT_DB_VERSION> 7\r\n"
              L"\r\n"
              L"<TEXT_REPORT_STYPE_ADV>\r\n"
              L"<TEXT_REPORT_SLOC_CUSTOM> \"D:\\data\\\"\r\n"
              L"<TEXT_REPORT_MASK_EXT>(0.exe***)\r\n"
              L"<TEXT_REPORT_ARCH_NO>\r\n"
              L"<TEXT_REPORT_PSCAN_OFF>\r\n"
              L"<TEXT_REPORT_DEF_ACTION_REMOVE>\r\n"
              L"\r\n"
              L"<TEXT_REPORT_STIME> May 06, 2026 - 02:03:04 PM\r\n"
              L"<TEXT_REPORT_ETIME> May 06, 2026 - 02:05:00 PM\r\n"
              L"<TEXT_REPORT_ELAPSED> 0h 1m 56s\r\n"
              L"<TEXT_REPORT_COMPLETE>\r\n"
              L"\r\n"
              L"<TEXT_REPORT_SCANNED 12>\r\n"
              L"<TEXT_REPORT_DETECTED 0>\r\n"
              L"\r\n"
              L"<TEXT_REPORT_LIST> \r\n"
              L"\r\n"
              L"    <TEXT_REPORT_NO_THREATS>\r\n"
              L"\r\n"
              L"--------------------\r\n"
              L"\r\n");
}

// Each row changes a fresh copy of the base inputs and names a fragment that the report must
// contain. A fragment with line breaks on both sides pins a whole line, and one that spans several
// lines pins their order as well.
TEST(ScanReportText, LinesThatDependOnTheScan) {
    struct Row {
        const char* name;
        std::function<void(ScanReportInputs&)> change;
        // Held by value because some rows join kNotStoredLine into the fragment at run time. A
        // plain pointer would dangle once that temporary string is gone.
        std::wstring line;
    } rows[] = {
        {"quick", [](ScanReportInputs& i) { i.scan.ScanType = kQuickScan; }, L"<TEXT_REPORT_MASK_QUICK>\r\n<TEXT_REPORT_ARCH_YES>"},
        {"full", [](ScanReportInputs& i) { i.scan.ScanType = kFullScan; }, L"<TEXT_REPORT_MASK_FULL>\r\n<TEXT_REPORT_ARCH_YES>"},
        {"all extensions", [](ScanReportInputs& i) { i.scan.ScanAllExtensions = -1; i.scan.ScanArchives = -1; },
         L"<TEXT_REPORT_MASK_NO_MASK>\r\n<TEXT_REPORT_ARCH_YES>"},
        {"all drives", [](ScanReportInputs& i) { i.scan.LocationKind = kAllDrives; }, L"\r\n<TEXT_REPORT_SLOC_ALL>\r\n"},
        {"essential", [](ScanReportInputs& i) { i.scan.LocationKind = kEssentialLocations; }, L"\r\n<TEXT_REPORT_SLOC_ESS>\r\n"},
        {"stopped", [](ScanReportInputs& i) { i.scan.ScanState = kScanStopped; }, L"\r\n<TEXT_REPORT_TERMINATED>\r\n"},
        {"power scan", [](ScanReportInputs& i) { i.powerScan = 1; }, L"\r\n<TEXT_REPORT_PSCAN_ON>\r\n"},
        {"quarantine wins", [](ScanReportInputs& i) { i.quarantine = 1; }, L"\r\n<TEXT_REPORT_DEF_ACTION_QUA>\r\n"},
        {"report only", [](ScanReportInputs& i) { i.autoClean = 0; }, L"\r\n<TEXT_REPORT_DEF_ACTION_NO>\r\n"},
        {"objects not scanned",
         [](ScanReportInputs& i) { i.scan.NotScannedObjects = {L"C:\\locked.exe", L"C:\\a.zip - b.exe"}; },
         L"<TEXT_REPORT_DETECTED 0>\r\n<TEXT_REPORT_NOT_SCANNED 2>\r\n    C:\\locked.exe\r\n    C:\\a.zip - b.exe\r\n\r\n"},
        {"threats", [](ScanReportInputs& i) { i.scan.ThreatsDetected = 1; i.threatListText = L"    block\r\n\r\n"; },
         L"<TEXT_REPORT_LIST> \r\n\r\n    block\r\n\r\n\r\n\r\n--------------------"},
        // The status the scan done screen shows: never completed while
        // something was left unread or a detection is missing from the list.
        {"objects not scanned, no threat",
         [](ScanReportInputs& i) { i.scan.NotScannedObjects = {L"C:\\locked.exe"}; },
         L"<TEXT_REPORT_ELAPSED> 0h 1m 56s\r\n<TEXT_REPORT_NOT_FULLY_SCANNED>\r\n\r\n"},
        {"objects not scanned beside a threat",
         [](ScanReportInputs& i) {
             // With a threat counted and no detection missing, the status reads complete although
             // an object was not scanned. The row before has the same object without a threat and
             // reads not fully scanned.
             i.scan.ThreatsDetected = 1;
             i.scan.NotScannedObjects = {L"C:\\locked.exe"};
         },
         L"<TEXT_REPORT_ELAPSED> 0h 1m 56s\r\n<TEXT_REPORT_COMPLETE>\r\n\r\n"},
        // A detection not written: its own line as the engine named it, not
        // counted among the objects that could not be scanned.
        {"a detection not written",
         [](ScanReportInputs& i) {
             // Two threats were told of and one was not stored, so the list text holds a single
             // block while the detected line still says 2.
             i.scan.ThreatsDetected = 2;
             i.scan.DetectionsNotStored = 1;
             // The engine's own line follows the detected count, indented by four spaces, and no
             // "not scanned" count appears for it.
             i.scan.NotStoredDetections = {kNotStoredLine};
             i.threatListText = L"    block\r\n\r\n";
         },
         L"<TEXT_REPORT_ELAPSED> 0h 1m 56s\r\n<TEXT_REPORT_NOT_FULLY_SCANNED>\r\n\r\n<TEXT_REPORT_SCANNED 12>\r\n"
         L"<TEXT_REPORT_DETECTED 2>\r\n    " + std::wstring(kNotStoredLine) + L"\r\n\r\n<TEXT_REPORT_LIST> \r\n\r\n    block"},
        {"a detection not written beside an object not scanned",
         [](ScanReportInputs& i) {
             // When both kinds are present the refused detection comes first. The count after it
             // says 1, for the locked file only.
             i.scan.ThreatsDetected = 1;
             i.scan.DetectionsNotStored = 1;
             i.scan.NotStoredDetections = {kNotStoredLine};
             i.scan.NotScannedObjects = {L"C:\\locked.exe"};
         },
         L"<TEXT_REPORT_DETECTED 1>\r\n    " + std::wstring(kNotStoredLine) +
             L"\r\n<TEXT_REPORT_NOT_SCANNED 1>\r\n    C:\\locked.exe\r\n\r\n"},
        {"a detection not written in a stopped scan",
         [](ScanReportInputs& i) {
             // A stop outranks the refused detection in the status: the line reads terminated, not
             // "not fully scanned". The engine named the detection, so nothing is unaccounted for.
             i.scan.ScanState = kScanStopped;
             i.scan.ThreatsDetected = 1;
             i.scan.DetectionsNotStored = 1;
             i.scan.NotStoredDetections = {kNotStoredLine};
         },
         L"<TEXT_REPORT_ELAPSED> 0h 1m 56s\r\n<TEXT_REPORT_TERMINATED>\r\n"},
        // A stop that ended the engine by force after it told of threats:
        // the list may lack some of them, and nothing named them.
        {"a stop that ended the engine by force after threats",
         [](ScanReportInputs& i) {
             // Two threats told of, and no count of listed or named detections set: the status
             // must warn that not all were recorded instead of saying terminated.
             i.scan.ScanState = kScanStopped;
             i.scan.EngineEndedByForce = true;
             i.scan.ThreatsDetected = 2;
             i.threatListText = L"    block\r\n\r\n";
         },
         L"<TEXT_REPORT_ELAPSED> 0h 1m 56s\r\n<TEXT_REPORT_NOT_ALL_RECORDED>\r\n\r\n<TEXT_REPORT_SCANNED 12>\r\n"
         L"<TEXT_REPORT_DETECTED 2>\r\n\r\n<TEXT_REPORT_LIST> \r\n\r\n    block"},
        {"a stop that ended the engine by force before any threat",
         [](ScanReportInputs& i) {
             // ThreatsDetected stays 0 from the base inputs, so no detection can be missing and
             // the forced end reads like an ordinary stop.
             i.scan.ScanState = kScanStopped;
             i.scan.EngineEndedByForce = true;
         },
         L"<TEXT_REPORT_ELAPSED> 0h 1m 56s\r\n<TEXT_REPORT_TERMINATED>\r\n"},
        // An engine that ended without its final message after it told of
        // more threats than the list holds and it named: as after a forced
        // end. One whose every threat is listed was whole.
        {"an engine that ended unfinished after a threat it never wrote",
         [](ScanReportInputs& i) {
             // Of two threats one is listed and none was named, which leaves 2 - 1 - 0 = 1
             // unaccounted for, enough for the warning.
             i.scan.ScanState = kScanEndedUnfinished;
             i.scan.ThreatsDetected = 2;
             i.scan.DetectionsListed = 1;
             i.threatListText = L"    block\r\n\r\n";
         },
         L"<TEXT_REPORT_ELAPSED> 0h 1m 56s\r\n<TEXT_REPORT_NOT_ALL_RECORDED>\r\n\r\n<TEXT_REPORT_SCANNED 12>\r\n"
         L"<TEXT_REPORT_DETECTED 2>\r\n\r\n<TEXT_REPORT_LIST> \r\n\r\n    block"},
        {"an engine that ended unfinished after threats all listed",
         [](ScanReportInputs& i) {
             // Here 2 - 2 leaves nothing missing, so the warning goes. The status is still
             // terminated and not complete, because the engine never sent its final message.
             i.scan.ScanState = kScanEndedUnfinished;
             i.scan.ThreatsDetected = 2;
             i.scan.DetectionsListed = 2;
         },
         L"<TEXT_REPORT_ELAPSED> 0h 1m 56s\r\n<TEXT_REPORT_TERMINATED>\r\n"},
    };
    for (const Row& r : rows) {
        // A new copy for each row keeps one row's change from leaking into the next.
        ScanReportInputs in = CustomScanInputs();
        r.change(in);
        EXPECT_NE(BuildScanReport(in, KeyText, Month).text.find(r.line), std::wstring::npos) << r.name;
    }
}

// The last field of an entry decides its action line: "X" gives the removed text, while the
// pending tag "0C:\b.exe" gives no action. The two blanks that lead a threat's name are kept,
// hence three blanks before "Worm.A", one of them the separator.
TEST(ThreatSection, BlocksFromTheListWithTheEntryState) {
    const std::vector<ListedThreat> entries = {{L"  Worm.A", L"T1", L"R1", L"C:\\a.exe", L"X"},
                                               {L"  Worm.B", L"T2", L"R2", L"C:\\b.exe", L"0C:\\b.exe"}};
    EXPECT_EQ(BuildThreatListText(entries, KeyText),
              L"<TEXT_TACTION_INFECTED_OBJECT> C:\\a.exe\r\n<TEXT_TACTION_INFECTION>   Worm.A\r\n"
              L"<TEXT_TACTION_INFECTION_TYPE> T1\r\n<TEXT_TACTION_RISK_LEVEL> R1\r\n"
              L"<TEXT_ACTION2> <TEXT_REPORT_REMOVED>\r\n\r\n"
              L"<TEXT_TACTION_INFECTED_OBJECT> C:\\b.exe\r\n<TEXT_TACTION_INFECTION>   Worm.B\r\n"
              L"<TEXT_TACTION_INFECTION_TYPE> T2\r\n<TEXT_TACTION_RISK_LEVEL> R2\r\n"
              L"<TEXT_ACTION2> <TEXT_REPORT_NO_ACTION>\r\n\r\n");
    // An empty list gives an empty string. The "no threats" line belongs to the whole report, as
    // the custom scan test shows.
    EXPECT_EQ(BuildThreatListText({}, KeyText), L"");
}

// A pending tag is a digit, then the stored path, with a bar between them when the object lies
// inside an archive. A handled entry has a single letter instead.
TEST(ThreatEntry, TagsAndTargets) {
    EXPECT_TRUE(IsPendingTag(L"0C:\\a"));
    EXPECT_FALSE(IsPendingTag(L"X"));
    EXPECT_EQ(TagMark(L"2C:\\a"), 2);
    EXPECT_EQ(TagMark(L"0C:\\a"), 0);
    EXPECT_EQ(TagStoredPath(L"2C:\\it's.exe"), L"C:\\it's.exe");
    // With both flags set the tag gets mark 2 and the bar. The next line takes the path back out
    // without either.
    EXPECT_EQ(PendingTag(L"C:\\a.zip^^^x", true, true), L"2|C:\\a.zip^^^x");
    EXPECT_EQ(TagStoredPath(L"2|C:\\a.zip^^^x"), L"C:\\a.zip^^^x");
    EXPECT_TRUE(TagInArchive(L"0|C:\\a.zip^^^x"));
    // The bar makes the tag an archive tag, not the "^^^" in the path, which is also legal in a
    // plain Windows file name.
    EXPECT_FALSE(TagInArchive(L"0C:\\a^^^x"));
    EXPECT_TRUE(StoredInArchive(L"1"));
    EXPECT_FALSE(StoredInArchive(L"0"));
    EXPECT_FALSE(StoredInArchive(L""));
    EXPECT_EQ(HandledTagCode(L"X"), 1);
    EXPECT_EQ(HandledTagCode(L"Y"), 2);
    // A letter that is not known gives 0, the code of an entry on which nothing was done.
    EXPECT_EQ(HandledTagCode(L"Z"), 0);
    struct Row {
        const wchar_t* object;
        const wchar_t* file;
        int32_t inArchive;
    } rows[] = {
        {L"C:\\a.zip^^^inner/t.com", L"C:\\a.zip", 1},
        {L"C:\\a.zip^^^b.zip^^^t.com", L"C:\\a.zip^^^b.zip", 1},
        {L" C:\\plain.exe ", L"C:\\plain.exe", 0},
        {L"C:\\victim^^^y\\t.com", L"C:\\victim^^^y\\t.com", 0},
        {L"^^^C:\\odd", L"^^^C:\\odd", 1},
    };
    for (const Row& r : rows) {
        // Inside an archive the path is cut at its last "^^^", so "C:\a.zip^^^b.zip^^^t.com" gives
        // the inner archive "C:\a.zip^^^b.zip". Without the flag only outer blanks go and "^^^"
        // stays part of the name. A leading "^^^" is not cut, as that would leave an empty file
        // name.
        const ActionTarget t = TargetOfObject(r.object, r.inArchive != 0);
        EXPECT_EQ(t.file, r.file) << r.object;
        EXPECT_EQ(t.inArchive, r.inArchive) << r.object;
    }
    EXPECT_TRUE(CleanUpWorksOnQueue(10, 21, 3));
    EXPECT_TRUE(CleanUpWorksOnQueue(0, 10, 1));
    EXPECT_FALSE(CleanUpWorksOnQueue(19, 21, 0));
    EXPECT_FALSE(CleanUpWorksOnQueue(10, 10, 2));
    // Each separator is shown as a bar for an archive member. The next line has the flag off and
    // must keep the text as it is, even with "^^^" at its end.
    EXPECT_EQ(ObjectDisplayText(L"C:\\a.zip^^^x^^^y", true), L"C:\\a.zip | x | y");
    EXPECT_EQ(ObjectDisplayText(L"C:\\a^^^x^^^", false), L"C:\\a^^^x^^^");
    // Leading blanks are skipped, and text without a number counts as 0.
    EXPECT_EQ(ActionCodeValue(L" 2"), 2);
    EXPECT_EQ(ActionCodeValue(L"q"), 0);
}

// "LastScan" has 8 characters, fewer than the 15 of a stamp, so it drops out, and the .txt file
// does too. ".LOG" counts like ".log", and equal names are both kept. The result is sorted by
// character code: "(" comes before "-", so "(RTP)" stands ahead of "-2(RTP)".
TEST(ReportListing, LogFilesOfAStampOrLongerWithoutTheirExtension) {
    EXPECT_EQ(ListedReportNames({L"LastScan.log", L"20260101-101010(RTP).log", L"20260101-101010-2(RTP).log",
                                 L"20260101-090000.log", L"notes-long-name.txt", L"20260101-090000.LOG"}),
              (std::vector<std::wstring>{L"20260101-090000", L"20260101-090000", L"20260101-101010(RTP)",
                                         L"20260101-101010-2(RTP)"}));
}

}  // namespace
