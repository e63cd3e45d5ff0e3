/*
 * Pins the exact text of report file names, the real-time report, the reports of real time's end
 * and the explorer report, all as strings in memory. KeyAsText takes the place of the language
 * lookup and returns each key in angle brackets, so the expectations name the key chosen for a
 * line and not a translation. LoadedTypes fills the type table through the same lookup, which is
 * why types and risk levels also appear as bracketed keys.
 */
#include "engine/reports/report_text.h"

#include <gtest/gtest.h>

#include <vector>

#include <string>

namespace veltrane::engine {
namespace {

std::wstring KeyAsText(std::wstring_view key) {
    return L"<" + std::wstring(key) + L">";
}

classification::MalwareTypeTable LoadedTypes() {
    classification::MalwareTypeTable types;
    types.LoadMalwareTypeTable(KeyAsText);
    return types;
}

TEST(ReportStamp, IsZeroPaddedLocalTime) {
    // Each part after the year takes two digits: month 3 becomes 03, and 9:05:03 becomes 090503.
    EXPECT_EQ(ReportStamp({2026, 3, 7, 9, 5, 3}), L"20260307-090503");
    EXPECT_EQ(ReportStamp({1999, 12, 31, 23, 59, 59}), L"19991231-235959");
    EXPECT_EQ(ReportStamp({2026, 1, 1, 0, 0, 0}), L"20260101-000000");
}

TEST(ReportFileName, SecondAttemptsStayListableReportNames) {
    const ReportMoment moment{2026, 3, 7, 9, 5, 3};
    // The first attempt carries no number. From the second on, "-2" or "-12" goes between the
    // stamp and the kind mark, so the name still ends in (RTP).log or (CM).log.
    EXPECT_EQ(EngineReportFileName(EngineReportKind::Realtime, moment, 1), L"20260307-090503(RTP).log");
    EXPECT_EQ(EngineReportFileName(EngineReportKind::Explorer, moment, 1), L"20260307-090503(CM).log");
    EXPECT_EQ(EngineReportFileName(EngineReportKind::Realtime, moment, 2), L"20260307-090503-2(RTP).log");
    EXPECT_EQ(EngineReportFileName(EngineReportKind::Explorer, moment, 12), L"20260307-090503-12(CM).log");
}

TEST(RealtimeReport, HasItsThirteenLines) {
    const auto types = LoadedTypes();
    const std::wstring text = BuildRealtimeReport(KeyAsText, types, L"Worm.Win32.X", L"C:\\a.zip - b.exe",
                                                  L"Action text", L"3/7/2026 9:05:03 AM");
    // The whole text is compared, blank lines and closing rule included. The name beginning with
    // Worm selects type 3 and the critical risk level, and the action text stands on its line
    // without a label.
    EXPECT_EQ(text,
              L"Veltrane(Malware Security Suite) - <TEXT_RTP_LOC>\r\n"
              L"\r\n"
              L"<TEXT_NEW_T_DETECTED>\r\n"
              L"\r\n"
              L"<TEXT_TACTION_INFECTED_OBJECT> C:\\a.zip - b.exe\r\n"
              L"<TEXT_TACTION_INFECTION> Worm.Win32.X\r\n"
              L"<TEXT_TACTION_INFECTION_TYPE> <TEXT_MALTYPEINFO_3>\r\n"
              L"<TEXT_TACTION_RISK_LEVEL> <TEXT_CRITICAL>\r\n"
              L"Action text\r\n"
              L"\r\n"
              L"<TEXT_RTP_T_AND_D> 3/7/2026 9:05:03 AM\r\n"
              L"\r\n"
              L"---\r\n");
}

// The end's heading as a table has it, with the count's mark.
std::wstring EndTexts(std::wstring_view key) {
    // The count replaces /RPL1/, so two detections give "<TEXT_RTP_END_NOT_STORED> 2". Plain
    // KeyAsText would offer no mark for the number to go into.
    return key == L"TEXT_RTP_END_NOT_STORED" ? L"<TEXT_RTP_END_NOT_STORED> /RPL1/" : KeyAsText(key);
}

// Numbers start at 1, so the third path ends in m3.com. The action text repeats the path, which
// lets a test tell from a block's last line which detection it belongs to.
std::vector<RealtimeDetection> NumberedDetections(int count, const std::wstring& folder = L"C:\\a.zip - m") {
    std::vector<RealtimeDetection> detections;
    for (int i = 1; i <= count; ++i) {
        const std::wstring path = folder + std::to_wstring(i) + L".com";
        detections.push_back({L"Worm.Win32.X", path, L"Not added: " + path});
    }
    return detections;
}

// Every detection of real time's end gets the block a real-time report gives
// one detection (its lines 5 to 9), under one banner, count and date.
TEST(RealtimeEndReport, NamesEveryDetectionAsTheReportOfOneDoes) {
    const auto types = LoadedTypes();
    // The bound of 1u << 20 is 1,048,576 characters, far above what two blocks need, so nothing is
    // split here.
    const auto reports = BuildRealtimeEndReports(EndTexts, types, NumberedDetections(2), L"DATE", 1u << 20);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].detections, 2u);
    // Rebuilds the expected block from the detection's number alone. The blank line at its end
    // separates it from the next block or from the date line.
    const auto block = [](int i) {
        const std::wstring path = L"C:\\a.zip - m" + std::to_wstring(i) + L".com";
        return L"<TEXT_TACTION_INFECTED_OBJECT> " + path +
               L"\r\n"
               L"<TEXT_TACTION_INFECTION> Worm.Win32.X\r\n"
               L"<TEXT_TACTION_INFECTION_TYPE> <TEXT_MALTYPEINFO_3>\r\n"
               L"<TEXT_TACTION_RISK_LEVEL> <TEXT_CRITICAL>\r\n"
               L"Not added: " +
               path + L"\r\n\r\n";
    };
    EXPECT_EQ(reports[0].text,
              L"Veltrane(Malware Security Suite) - <TEXT_RTP_LOC>\r\n"
              L"\r\n"
              L"<TEXT_RTP_END_NOT_STORED> 2\r\n"
              L"\r\n" +
                  block(1) + block(2) +
                  L"<TEXT_RTP_T_AND_D> DATE\r\n"
                  L"\r\n"
                  L"---\r\n");
    // One detection's report is the report of one detection, but for the heading.
    const auto one = BuildRealtimeEndReports(EndTexts, types, NumberedDetections(1), L"DATE", 1u << 20);
    ASSERT_EQ(one.size(), 1u);
    std::wstring single = BuildRealtimeReport(EndTexts, types, L"Worm.Win32.X", L"C:\\a.zip - m1.com",
                                              L"Not added: C:\\a.zip - m1.com", L"DATE");
    // 21 is the length of "<TEXT_NEW_T_DETECTED>", so exactly the heading is exchanged. If the
    // heading were absent, find would return npos and replace would throw.
    single.replace(single.find(L"<TEXT_NEW_T_DETECTED>"), 21, L"<TEXT_RTP_END_NOT_STORED> 1");
    EXPECT_EQ(one[0].text, single);
    // No detections give no report at all, not one with a count of zero.
    EXPECT_TRUE(BuildRealtimeEndReports(EndTexts, types, {}, L"DATE", 1u << 20).empty());
}

// Past the bound the detections go into as many reports as keep each one
// within it, in their order, each named once; a block longer than the bound
// is never cut.
TEST(RealtimeEndReport, ReportsOverTheBoundAreSplitBetweenBlocks) {
    const auto types = LoadedTypes();
    const auto detections = NumberedDetections(50);
    // The size of all 50 detections in one report is the yardstick for the bounds below. A bound
    // of exactly this size must still hold everything, one character less must force a split, and
    // a bound of 1 is smaller than any block, so there each detection gets a report of its own.
    const size_t whole = BuildRealtimeEndReports(EndTexts, types, detections, L"DATE", 1u << 20)[0].text.size();
    for (size_t bound : {whole, whole - 1, whole / 3, size_t{600}, size_t{1}}) {
        SCOPED_TRACE(bound);
        const auto reports = BuildRealtimeEndReports(EndTexts, types, detections, L"DATE", bound);
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.size() == 1, bound >= whole);
        // Runs on across the reports without being reset, so a detection that is skipped, repeated
        // or out of order breaks the comparison with its number. After the 50th it must stand at
        // 51.
        size_t next = 1;
        for (const RealtimeEndReport& report : reports) {
            ASSERT_GT(report.detections, 0u);
            // A report of a single detection may exceed the bound, because its block is not cut;
            // with two or more, the split should have come earlier.
            if (report.detections > 1) {
                EXPECT_LE(report.text.size(), bound);
            }
            // Each heading counts the detections of its own report, not the total over all of
            // them.
            EXPECT_NE(report.text.find(L"<TEXT_RTP_END_NOT_STORED> " + std::to_wstring(report.detections) + L"\r\n"),
                      std::wstring::npos);
            EXPECT_TRUE(report.text.ends_with(L"<TEXT_RTP_T_AND_D> DATE\r\n\r\n---\r\n"));
            size_t blocks = 0;
            // Searching on from at + 1 steps past the current match; from at itself the loop would
            // find the same one forever.
            for (size_t at = report.text.find(L"Not added: "); at != std::wstring::npos;
                 at = report.text.find(L"Not added: ", at + 1), ++blocks) {
                const std::wstring line = report.text.substr(at, report.text.find(L"\r\n", at) - at);
                EXPECT_EQ(line, L"Not added: C:\\a.zip - m" + std::to_wstring(next++) + L".com");
            }
            EXPECT_EQ(blocks, report.detections);
        }
        EXPECT_EQ(next, detections.size() + 1);
    }
}

TEST(ExplorerReport, WithoutDetectionsSaysSo) {
    // An empty list puts the no-threats line where the blocks would stand.
    const std::wstring text = BuildExplorerReport(KeyAsText, DetectionList(), L"DATE");
    EXPECT_EQ(text,
              L"Veltrane(Malware Security Suite) - <TEXT_CUSTOM_LOC>\r\n"
              L"\r\n"
              L"<TEXT_RTP_T_AND_D> DATE\r\n"
              L"\r\n"
              L"<TEXT_REPORT_LIST>\r\n"
              L"\r\n"
              L"<TEXT_REPORT_NO_THREATS>\r\n"
              L"\r\n"
              L"\r\n"
              L"---\r\n");
}

TEST(ExplorerReport, ListsEachDetectionAsAnIndentedBlock) {
    const auto types = LoadedTypes();
    DetectionList detections;
    detections.AppendDetectionBlock(KeyAsText, types, L"Trojan.JS.Agent", L"C:\\x\\a.exe", ReportActionMode::None);
    detections.AppendDetectionBlock(KeyAsText, types, L"Eicar.Test.File", L"C:\\x\\b.zip^^^c.txt",
                                    ReportActionMode::Quarantined);
    // A block opens with a blank line and indents its four labelled lines by eight spaces, while
    // the action line stays at the margin. The name's beginning again decides the type: Trojan
    // gives type 1 and critical, Eicar gives type 24 and normal.
    const std::wstring block1 =
        L"\r\n"
        L"        <TEXT_TACTION_INFECTED_OBJECT> C:\\x\\a.exe\r\n"
        L"        <TEXT_TACTION_INFECTION> Trojan.JS.Agent\r\n"
        L"        <TEXT_TACTION_INFECTION_TYPE> <TEXT_MALTYPEINFO_1>\r\n"
        L"        <TEXT_TACTION_RISK_LEVEL> <TEXT_CRITICAL>\r\n"
        L"<REALTIME_ACTION_TO_BE_TAKEN>\r\n";
    const std::wstring block2 =
        L"\r\n"
        L"        <TEXT_TACTION_INFECTED_OBJECT> C:\\x\\b.zip^^^c.txt\r\n"
        L"        <TEXT_TACTION_INFECTION> Eicar.Test.File\r\n"
        L"        <TEXT_TACTION_INFECTION_TYPE> <TEXT_MALTYPEINFO_24>\r\n"
        L"        <TEXT_TACTION_RISK_LEVEL> <TEXT_NORMAL>\r\n"
        L"<REALTIME_ACTION_TAKEN_QUA>\r\n";
    // Blocks are joined in the order they were appended, with nothing between them, and the report
    // takes this text over unchanged.
    EXPECT_EQ(detections.Text(), block1 + block2);
    EXPECT_EQ(BuildExplorerReport(KeyAsText, detections, L"DATE"),
              L"Veltrane(Malware Security Suite) - <TEXT_CUSTOM_LOC>\r\n\r\n<TEXT_RTP_T_AND_D> DATE\r\n\r\n"
              L"<TEXT_REPORT_LIST>\r\n\r\n" +
                  block1 + block2 + L"\r\n\r\n\r\n---\r\n");
}

TEST(DetectionBlock, ActionLineFollowsTheActionModeOfTheMoment) {
    const auto types = LoadedTypes();
    struct Case {
        ReportActionMode mode;
        const wchar_t* line;
    };
    // The value 7 matches none of the three modes listed before it and must give the same line as
    // None.
    for (const Case& c : {Case{ReportActionMode::None, L"<REALTIME_ACTION_TO_BE_TAKEN>\r\n"},
                          Case{ReportActionMode::Removed, L"<REALTIME_ACTION_TAKEN_REMOVED>\r\n"},
                          Case{ReportActionMode::Quarantined, L"<REALTIME_ACTION_TAKEN_QUA>\r\n"},
                          Case{static_cast<ReportActionMode>(7), L"<REALTIME_ACTION_TO_BE_TAKEN>\r\n"}}) {
        DetectionList detections;
        detections.AppendDetectionBlock(KeyAsText, types, L"X.Y", L"p", c.mode);
        const std::wstring& text = detections.Text();
        const std::wstring line = c.line;
        // Both sizes are unsigned, so a text shorter than the line would wrap the subtraction
        // below; the assertion stops the test first.
        ASSERT_GE(text.size(), line.size());
        EXPECT_EQ(text.substr(text.size() - line.size()), line);
    }
    DetectionList detections;
    detections.AppendDetectionBlock(KeyAsText, types, L"X.Y", L"p", ReportActionMode::Removed);
    detections.Clear();
    EXPECT_EQ(detections.Text(), L"");
}

// A detection whose row was never written claims no place in the queue; the
// blocks of other detections, and an action achieved on the file, stay.
TEST(DetectionBlock, ADetectionNotQueuedSaysSo) {
    const auto types = LoadedTypes();
    DetectionList detections;
    detections.AppendDetectionBlock(KeyAsText, types, L"X.Y", L"C:\\a.com", ReportActionMode::None);
    detections.AppendDetectionBlock(KeyAsText, types, L"X.Y", L"C:\\b.com", ReportActionMode::None);
    detections.AppendDetectionBlock(KeyAsText, types, L"X.Y", L"C:\\c.com", ReportActionMode::Quarantined);
    // Only b.com changes. c.com was already quarantined and keeps that line, and a.com is marked
    // under another threat name, so a matching path alone is not enough.
    detections.MarkNotQueued(KeyAsText, L"X.Y", L"C:\\b.com");
    detections.MarkNotQueued(KeyAsText, L"X.Y", L"C:\\c.com");
    detections.MarkNotQueued(KeyAsText, L"Other.Name", L"C:\\a.com");
    std::vector<std::wstring> actions;
    const std::wstring text = detections.Text();
    // Cuts out each action key from its opening bracket to the closing one, which leaves one entry
    // per block in block order.
    for (size_t at = text.find(L"<REALTIME_ACTION"); at != std::wstring::npos; at = text.find(L"<REALTIME_ACTION", at + 1))
        actions.push_back(text.substr(at, text.find(L'>', at) + 1 - at));
    EXPECT_EQ(actions, (std::vector<std::wstring>{L"<REALTIME_ACTION_TO_BE_TAKEN>", L"<REALTIME_ACTION_NOT_QUEUED>",
                                                  L"<REALTIME_ACTION_TAKEN_QUA>"}));
}

}  // namespace
}  // namespace veltrane::engine
