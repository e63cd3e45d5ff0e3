/*
 * Writes real report files into a program folder and checks their names, their bytes and what the
 * main program reads back from them. The ReportFolder fixture creates the two report folders,
 * LoadLanguage fills the labels and the type table, and Writer joins folder, clock, language and
 * locale into a report writer. A test that expects real labels loads the language before it
 * writes. The clock stands still, so reports of one test share a stamp and compete for the same
 * file name.
 */
#include "app/core/reports/mod_reports.h"
#include "engine/language/engine_language.h"
#include "engine/reports/report_writer.h"
#include "tests/support/program_folder.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace veltrane::engine {
namespace {

namespace fs = std::filesystem;
using veltrane::testing::ProgramFolder;
using veltrane::testing::ReadWholeFile;

constexpr LCID kEnglishUs = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);
constexpr LCID kGermany = MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT);
constexpr UINT kWesternEurope = 1252;

// Returns the same moment on each call, which makes file names predictable and lets a test bring
// about two reports of one second without depending on timing.
class FixedClock final : public ReportClock {
public:
    explicit FixedClock(ReportMoment moment) : moment_(moment) {}
    ReportMoment Now() const override { return moment_; }

private:
    ReportMoment moment_;
};

// The golden files are looked up beside the test program itself, so the result does not depend on
// the directory the tests are started from.
fs::path GoldenFolder() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(self).parent_path() / L"golden-reports";
}

// A program folder with the shipped tables and empty report folders, and the
// engine's language loaded from it.
class ReportFolder : public ::testing::Test {
protected:
    // Both folders have to exist beforehand, since the writer gives no report when they are
    // missing and does not create them.
    void SetUp() override {
        fs::create_directories(folder_ / L"Reports" / L"RTP");
        fs::create_directories(folder_ / L"Reports" / L"EXP");
    }

    void LoadLanguage(std::int32_t setting) { ASSERT_TRUE(language_.LoadEngineLanguage(folder_.path().wstring(), setting)); }

    // The lookup and the type table come from the fixture's language_, which lives as long as the
    // test. Without a preceding LoadLanguage the labels are empty.
    EngineReportWriter Writer(const ReportClock& clock, LCID locale) {
        return EngineReportWriter(folder_.path().wstring(), clock, language_.Lookup(), language_.TypeTable(),
                                  {locale, kWesternEurope});
    }

    ProgramFolder folder_{L"Locales"};
    EngineLanguage language_;
    // Gives the stamp 20261224-140509. A day above 12 and an hour after noon make swapped day and
    // month, or a wrong 12-hour form, visible in the text.
    FixedClock clock_{{2026, 12, 24, 14, 5, 9}};
};

// One golden file with the settings that must reproduce it. Language 1 is paired with the English
// files and 2 with the German ones; detections counts the explorer report's blocks and is not read
// for a real-time report.
struct GoldenCase {
    const char* golden;
    std::int32_t language;
    LCID locale;
    bool realtime;
    int detections;
};

class GoldenReport : public ReportFolder, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(GoldenReport, MatchesByteForByte) {
    const GoldenCase& c = GetParam();
    LoadLanguage(c.language);
    const auto writer = Writer(clock_, c.locale);
    std::optional<std::wstring> written;
    if (c.realtime) {
        // The action line is handed over as finished text, so the test looks it up in the loaded
        // language itself.
        written = writer.WriteRealtimeReport(L"Worm.Win32.Xanto", L"C:\\Users\\Anna\\Downloads\\tools.zip - setup.exe",
                                             language_.GetText(L"REALTIME_ACTION_TAKEN_QUA"));
    } else {
        DetectionList detections;
        // The two conditions build on each other: 0 leaves the list empty, 1 would add the first
        // detection, and 2 adds both in this order.
        if (c.detections > 0) {
            detections.AppendDetectionBlock(language_.Lookup(), language_.TypeTable(), L"Trojan.JS.Agent",
                                            L"C:\\Users\\Anna\\Documents\\invoice.js", ReportActionMode::Removed);
        }
        if (c.detections > 1) {
            detections.AppendDetectionBlock(language_.Lookup(), language_.TypeTable(), L"Eicar.Test.File",
                                            L"C:\\Users\\Anna\\Documents\\test.zip^^^eicar.com", ReportActionMode::None);
        }
        written = writer.WriteExplorerReport(detections);
    }
    ASSERT_TRUE(written);
    const fs::path expectedPath = folder_ / (c.realtime ? L"Reports\\RTP\\20261224-140509(RTP).log"
                                                         : L"Reports\\EXP\\20261224-140509(CM).log");
    EXPECT_EQ(fs::path(*written), expectedPath);
    const std::string actual = ReadWholeFile(expectedPath);
    const std::string expected = ReadWholeFile(GoldenFolder() / c.golden);
    if (actual != expected) {
        // Left beside the test program for a look (and, once checked, as the new golden file).
        std::ofstream(GoldenFolder() / (std::string(c.golden) + ".actual"), std::ios::binary) << actual;
    }
    EXPECT_EQ(actual, expected) << c.golden;
}

INSTANTIATE_TEST_SUITE_P(Languages, GoldenReport,
                         ::testing::Values(GoldenCase{"rtp-english.log", 1, kEnglishUs, true, 0},
                                           GoldenCase{"rtp-german.log", 2, kGermany, true, 0},
                                           GoldenCase{"cm-english-none.log", 1, kEnglishUs, false, 0},
                                           GoldenCase{"cm-english-two.log", 1, kEnglishUs, false, 2},
                                           GoldenCase{"cm-german-two.log", 2, kGermany, false, 2}));

TEST_F(ReportFolder, ReportsOfTheSameSecondNeverReplaceEachOther) {
    LoadLanguage(1);
    const fs::path first = folder_ / L"Reports\\RTP\\20261224-140509(RTP).log";
    // An older, longer file already has the name: it must survive untouched.
    const std::string existing(4096, 'K');
    // The file takes the unnumbered name before the writer runs, so the second report must move on
    // to -2 and the third, finding both names taken, to -3.
    std::ofstream(first, std::ios::binary) << existing;

    const auto writer = Writer(clock_, kEnglishUs);
    const auto second = writer.WriteRealtimeReport(L"Adware.A", L"C:\\a.exe", L"later");
    const auto third = writer.WriteRealtimeReport(L"Adware.B", L"C:\\b.exe", L"later");
    ASSERT_TRUE(second);
    ASSERT_TRUE(third);
    EXPECT_EQ(fs::path(*second).filename(), L"20261224-140509-2(RTP).log");
    EXPECT_EQ(fs::path(*third).filename(), L"20261224-140509-3(RTP).log");
    EXPECT_EQ(ReadWholeFile(first), existing);
    EXPECT_NE(ReadWholeFile(*second).find("Adware.A"), std::string::npos);
    EXPECT_NE(ReadWholeFile(*third).find("Adware.B"), std::string::npos);
}

TEST_F(ReportFolder, MissingReportFolderMeansNoReportAndNoFolder) {
    LoadLanguage(1);
    // Removes the RTP and EXP folders along with their parent, so each kind of report has nowhere
    // to go.
    fs::remove_all(folder_ / L"Reports");
    const auto writer = Writer(clock_, kEnglishUs);
    EXPECT_FALSE(writer.WriteRealtimeReport(L"Worm.A", L"C:\\a.exe", L"later"));
    EXPECT_FALSE(writer.WriteExplorerReport(DetectionList()));
    // Real time's end is told how many detections it could not name.
    const RealtimeEndReportsWritten end =
        writer.WriteRealtimeEndReports({{L"Worm.A", L"C:\\a.exe", L"later"}, {L"Worm.B", L"C:\\b.exe", L"later"}});
    EXPECT_TRUE(end.files.empty());
    EXPECT_EQ(end.unnamed, 2u);
    EXPECT_FALSE(fs::exists(folder_ / L"Reports"));
}

// Real time's end names thousands of detections in one report, written
// beside a report of the same second, never over it, and no working file
// is left behind. The main program lists it and shows it whole.
TEST_F(ReportFolder, RealtimeEndNamesEveryDetectionInOneReportTheMainProgramShowsWhole) {
    LoadLanguage(1);
    const fs::path rtp = folder_ / L"Reports" / L"RTP";
    const std::string earlier = "an earlier report of the same second";
    std::ofstream(rtp / L"20261224-140509(RTP).log", std::ios::binary) << earlier;
    std::vector<RealtimeDetection> detections;
    for (int i = 1; i <= 8000; ++i) {
        const std::wstring path = L"C:\\Users\\Anna\\Downloads\\pack.zip - m" + std::to_wstring(i) + L".com";
        detections.push_back({L"EICAR.Test.File", path, L"not added: " + path});
    }
    const RealtimeEndReportsWritten written = Writer(clock_, kEnglishUs).WriteRealtimeEndReports(detections);
    EXPECT_EQ(written.unnamed, 0u);
    ASSERT_EQ(written.files.size(), 1u);
    EXPECT_EQ(fs::path(written.files[0]), rtp / L"20261224-140509-2(RTP).log");
    EXPECT_EQ(ReadWholeFile(rtp / L"20261224-140509(RTP).log"), earlier);
    std::vector<std::wstring> files;
    for (const auto& entry : fs::directory_iterator(rtp)) files.push_back(entry.path().filename().wstring());
    // Compared as sets because a directory iterator gives no fixed order. The exact match also
    // shows that nothing else was left in the folder.
    EXPECT_EQ(std::set<std::wstring>(files.begin(), files.end()),
              (std::set<std::wstring>{L"20261224-140509(RTP).log", L"20261224-140509-2(RTP).log"}));

    // The listed names are without the .log ending, and ReadReport below takes the name in that
    // form.
    EXPECT_EQ(app::ListedReportNames(files),
              (std::vector<std::wstring>{L"20261224-140509(RTP)", L"20261224-140509-2(RTP)"}));
    const auto text = [this](const std::wstring& key) { return language_.GetText(key); };
    const std::wstring shown =
        app::ReadReport(folder_.path().wstring(), L"20261224-140509-2(RTP)", app::kRealtimeReports, text);
    const std::string bytes = ReadWholeFile(written.files[0]);
    // Widening byte by byte works because this report holds only ASCII characters; text with
    // umlauts would need a conversion from its code page.
    EXPECT_EQ(shown, std::wstring(bytes.begin(), bytes.end()));
    EXPECT_NE(shown.find(L"\r\nThreats found that could not be added to the list before real-time protection ended "
                         L"(their results could not be written): 8000\r\n"),
              std::wstring::npos);
    size_t blocks = 0;
    // The line break in the search text limits the count to lines that begin with "not added: ",
    // so each block counts once.
    for (size_t at = shown.find(L"\r\nnot added: "); at != std::wstring::npos;
         at = shown.find(L"\r\nnot added: ", at + 1))
        ++blocks;
    EXPECT_EQ(blocks, detections.size());
    EXPECT_TRUE(shown.ends_with(L"\r\nDate and time: 12/24/2026 2:05:09 PM\r\n\r\n---\r\n"));
}

TEST_F(ReportFolder, WithoutLanguageTheReportStillHasItsShape) {
    // A language that failed to load leaves every label empty; the report is
    // written all the same, with the fallback type.
    const auto writer = Writer(clock_, kEnglishUs);
    const auto written = writer.WriteRealtimeReport(L"Odd.Name", L"C:\\a.exe", L"");
    ASSERT_TRUE(written);
    // Each labelled line keeps the space between label and value, so " C:\a.exe" begins with a
    // blank and the risk line is a single space. The name's type is unknown, which gives Trojan,
    // and the empty action text leaves an empty line.
    EXPECT_EQ(ReadWholeFile(*written),
              "Veltrane(Malware Security Suite) - \r\n\r\n\r\n\r\n C:\\a.exe\r\n Odd.Name\r\n Trojan\r\n \r\n\r\n\r\n"
              " 12/24/2026 2:05:09 PM\r\n\r\n---\r\n");
}

TEST(GeneralDate, MidnightShowsTheDateAlone) {
    // At exactly 0:00:00 the time is dropped, and one second later it is back as 12:00:01 AM. In
    // the US form, month and day have no leading zeros, unlike in the file stamp.
    EXPECT_EQ(FormatGeneralDate({2026, 3, 7, 0, 0, 0}, kEnglishUs), L"3/7/2026");
    EXPECT_EQ(FormatGeneralDate({2026, 3, 7, 0, 0, 1}, kEnglishUs), L"3/7/2026 12:00:01 AM");
    EXPECT_EQ(FormatGeneralDate({2026, 12, 24, 18, 30, 0}, kGermany), L"24.12.2026 18:30:00");
}

}  // namespace
}  // namespace veltrane::engine
