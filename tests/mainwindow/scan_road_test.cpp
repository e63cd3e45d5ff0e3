// The scan road of the main window with the real engine and the shipped
// databases: real clicks on the before-scan page's button and the scanning
// screen's pause and stop buttons; the engine starts about four seconds
// after the initial-scan page; pause (word 2000, yellow, the clock still),
// resume, the scanning line showing the objects of the scanned folder, a
// finished scan; a stop the engine ends by itself (red, state 3);
// an engine killed from outside (state 5); no engine (scan failed); and the
// initial-scan page left early starts no engine; the detection bounce read
// back from its picture box; leaving the results with the detection kept in
// the threat queue, or removed by the engine ("ScanAutoClean" 1), and the
// scan report that says so; results an earlier scan left queued before the
// next scan, whose list and report are its own, and a scan that fails when
// they cannot be queued, its failed screen saying so; results the database
// refuses to move stay open, and a database that takes no write at the
// start fails the scan with its own text; a stop a stand-in engine ignores,
// which the window ends after the bound, and whose results screen and report
// say that not every threat reached the list; and the program's take-action
// dialog on results that lack a detection, and the box it shows; results
// that lack detections (an engine ended from outside after its threats, a
// stop that had to end it, every row refused and named), whose screen,
// report and take-action box say what is true, in English and German. The
// request is a custom scan of a folder with clean files and the standard
// test file.
#include "app/mainwindow/main_navigation.h"

#include "app/core/config/mod_config.h"
#include "app/core/interproc/mod_interproc.h"
#include "app/core/interproc/scan_session.h"
#include "app/core/lang/mod_lang.h"
#include "app/core/scan/mod_scan.h"
#include "app/core/scan/scan_params_file.h"
#include "app/core/shared/app_resource_bag.h"
#include "app/core/shared/child_runners.h"
#include "app/core/shared/message_box_params.h"
#include "app/core/shared/mod_shared.h"
#include "app/core/threats/program_threats.h"
#include "app/core/threats/threat_entry.h"
#include "app/core/reports/mod_reports.h"
#include "app/core/startup/form_hosts.h"
#include "app/dialogs/dialog_forms.h"
#include "app/dialogs/frm_action_pop.h"
#include "app/dialogs/frm_cg.h"
#include "app/mainpages/page_surface_adapter.h"
#include "app/mainwindow/main_list_part.h"
#include "libs/win32/ansi_text.h"
#include "libs/win32/message_pump.h"
#include "libs/win32/program_paths.h"
#include "outside/dbaccess/schema.h"
#include "outside/dbaccess/sql_text.h"
#include "suite/protocol/engine_messages.h"
#include "tests/common/com_test_support.h"
#include "tests/mainwindow/program_folder_run.h"
#include "tests/mainwindow/window_test_helpers.h"
#include "tests/support/child_process.h"
#include "tests/support/program_folder.h"
#include "tests/support/settings_key.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace veltrane::app {
namespace {

namespace vt = veltrane::testing;

constexpr int W = 806, H = 600;

using veltrane::testing::ClickWindowCentre;

constexpr DISPID kBncEvent = 5;  // ElemMoveEffect's bounce frame

// Pixels of a picture box (every fourth in each direction) not in its back colour.
int DrawnPixels(const forms::PictureBox& box) {
    const COLORREF back = box.BackColor();
    const uint32_t rgb = (GetRValue(back) << 16) | (GetGValue(back) << 8) | GetBValue(back);
    int drawn = 0;
    for (int y = 0; y < box.ScaleHeight(); y += 4)
        for (int x = 0; x < box.ScaleWidth(); x += 4) drawn += box.Surface().PixelAt(x, y) != rgb;
    return drawn;
}

// The scanning line as FrmMain.SetScanningObject shows an object: a long
// path keeps its start and end.
std::wstring ShownObject(const std::wstring& path) {
    return path.size() < 81 ? path : path.substr(0, 37) + L"..." + path.substr(path.size() - 40);
}

// The window's display as the engine's receiver drives it, reading back what
// the scanning line shows right after each object text the window took (a
// short scan ends with "..." on the line, so the line cannot be read
// afterwards). The engine gives an object's text only a moment to reach the
// window, and a busy window misses it: once asked, and until a path has
// been shown, the engine is held (the pause word answers the counters that
// go before an object's text) at each new object it announces, and the test
// lets it go on to the next one.
class ScanningLineDisplay final : public ScanDisplay {
public:
    explicit ScanningLineDisplay(FrmMain& window) : window_(window) {}
    void SetScanningObject(const std::wstring& text) override {
        window_.SetScanningObject(text);
        if (text != protocol::kIdleText) shown.push_back({text, window_.LabelCaption(L"LabScanning")});
    }
    void SetScanDone() override { window_.SetScanDone(); }
    void SetThreatDetected() override { window_.SetThreatDetected(); }
    void SetScanCountCaptions(const std::wstring& scanned, const std::wstring& detected) override {
        window_.SetScanCountCaptions(scanned, detected);
        // The new counts are painted now, before the reply: a paint still
        // pending when the object's text follows would make it miss the text.
        RedrawWindow(window_.Window(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        ++countersWhileHeld;
        const int objects = std::stoi(scanned);
        if (!holdEachObject_ || held || ShownAPath() || objects <= releasedAt_) return;
        // A new object: its text follows these counters, then the engine waits.
        CurrentScan().receiver.scanControlWord = protocol::ScanCmdPause;
        held = true;
        heldAt_ = objects;
        countersWhileHeld = 0;
    }
    int32_t ActiveFrame() const override { return window_.ActiveFrame(); }
    void ShowProgressBar(int32_t min, int32_t max, int32_t value) override { window_.ShowProgressBar(min, max, value); }
    void SetProgressValue(int32_t value) override { window_.SetProgressValue(value); }

    // Objects after the first `scannedSoFar` hold the engine.
    void HoldEachNewObject(int scannedSoFar) {
        holdEachObject_ = true;
        releasedAt_ = scannedSoFar;
    }
    // The held engine goes on to its next object.
    void Release() {
        held = false;
        releasedAt_ = heldAt_;
        CurrentScan().receiver.scanControlWord = protocol::ScanCmdResume;
    }
    bool ShownAPath() const { return !shown.empty(); }

    struct Shown {
        std::wstring object;  // the text the engine sent
        std::wstring line;    // LabScanning right after the window took it
    };
    std::vector<Shown> shown;
    bool held = false;
    int countersWhileHeld = 0;

private:
    FrmMain& window_;
    bool holdEachObject_ = false;
    int heldAt_ = 0;
    int releasedAt_ = 0;
};

class ScanRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings.SetEngineDefaults();
        for (int i = 0; i < 3; ++i) data.WriteFile(L"clean" + std::to_wstring(i) + L".txt", "nothing here");
        data.WriteFile(L"sub\\threat.com", vt::StandardTestFileBytes());
        ASSERT_TRUE(OpenScanParamsFile());
    }
    void TearDown() override {
        EngineProc().Terminate();
        if (realActionPop) {
            Hosts().ReleaseFormHosts();
            Hosts().DestroyHosts();
        }
        if (form && form->Loaded()) form->Unload();
        pages.reset();
        navigation.reset();
        form.reset();
        display.reset();
        CloseScanParamsFile();
        if (Config().configDb()) (void)Config().CloseConfig();
    }
    // The window on the before-scan page with a custom scan of the data
    // folder prepared; the engine is held (word 2000) until the test lets it go.
    void OpenOnBeforeScan(const std::wstring& programFolder) {
        FrmMain::Services services;
        services.text = [](const std::wstring& key) { return key; };
        services.startPages = [] { return PageState{screen::kMain, subscreen::kBeforeScan, 10, 2}; };
        services.picture = [](LONG id) {
            comkit::ComPtr<IUnknown> picture;
            if (FAILED(GetAppPicture(id, picture))) return comkit::ComPtr<IUnknown>();
            return picture;
        };
        services.hookWindow = [this](HWND button) { return HookWindow(button, false, display.get()); };
        services.unhookWindow = [] { UnhookWindow(); };
        form = std::make_unique<FrmMain>(services);
        display = std::make_unique<ScanningLineDisplay>(*form);
        form->SetListPart(MakeMainListPart(*form));
        MainNavigation::Seams seams;
        seams.playSound = [](const std::wstring&) {};
        seams.text = [](const std::wstring& key) { return key; };
        seams.showDialog = [this](int32_t dialogId) {
            // The take-action dialog as the program shows it: over the dimming overlay.
            if (dialogId == dialog::kActionPop && realActionPop) {
                (void)dialogs::ShowDialogOverlay(form->Window());
                return CurrentMessageBox().answer;
            }
            if (dialogId != dialog::kMessageBox) return 4;
            messages.push_back(CurrentMessageBox().text);
            return messageAnswer;
        };
        // In the program's own folder the window starts its scans as the program does.
        if (programFolder != win32::ProgramFolder())
            seams.startEngine = [programFolder] { return StartEngineScan(programFolder, EngineProc(), HookedWnd()); };
        navigation = std::make_unique<MainNavigation>(*form, seams);
        navigation->Attach();
        if (programPages) {
            // The program's painters and texts; each description piece drawn is noted.
            pages::PageSources sources = pages::ProgramPageSources();
            sources.textPart = [this](const std::wstring& key, int32_t piece) {
                paintedParts.push_back({key, piece, Lang().GetTextPart(key, piece)});
                return paintedParts.back().text;
            };
            sources.text = [this](const std::wstring& key) {
                paintedTexts.push_back({key, 0, Lang().GetText(key)});
                return paintedTexts.back().text;
            };
            sources.showScanStatus = [this] { navigation->Monitor().ShowScanStatus(); };
            sources.scanReport = [this] { return BuildProgramScanReport(navigation->ThreatListText()).text; };
            pages = std::make_unique<pages::MainWindowPages>(*form, sources);
            pages->Install();
        }
        forms::FormOptions options;
        options.style = WS_POPUP | WS_CLIPCHILDREN;
        options.position = POINT{40, 40};
        ASSERT_HRESULT_SUCCEEDED(libraries.registration());
        ASSERT_TRUE(form->Load(L"Veltrane", W, H, options));
        form->Show();
        ASSERT_TRUE(win32::WaitUntil([this] { return !form->Sliding() && form->Enabled(); }, 5000));
        app::ResetScanParams();
        AdvancedScanChoices choices;
        choices.scanAllExtensions = true;
        choices.scanArchives = true;
        app::SetupAdvancedScan(CurrentScan().params, data.wpath() + L"\\", choices, ScanPresetSources());
        CurrentScan().receiver.scanControlWord = protocol::ScanCmdPause;
    }
    // The window on a page of the road, the engine held as above.
    void OpenOn(int32_t subFrame) {
        OpenOnBeforeScan(program.path().wstring());
        form->pages.activeSubFrame = subFrame;
        form->HidePageControls();
        form->ObjectPaintEx(0);
    }
    // The go-ahead of the before-scan page, then the initial-scan page.
    void GoAhead() {
        forms::HostedControl* go = form->Ctl(L"CmdMain", 3);
        ASSERT_NE(go, nullptr);
        ASSERT_TRUE(go->Visible());
        ClickWindowCentre(go->Window());
        ASSERT_TRUE(win32::WaitUntil([this] { return form->pages.activeSubFrame == subscreen::kInitScan && !form->Sliding(); }, 5000));
        initScanShownAt = GetTickCount();
    }
    // The engine is held as it opens, so the scanning screen stays once
    // reached: the wait may be as long as a start on a busy machine takes.
    // A miss says where the window stands (the scan failed screen, or still
    // the initial scan page).
    ::testing::AssertionResult ReachScanning() {
        if (win32::WaitUntil([this] { return form->pages.activeFrame == screen::kScanning && !form->Sliding(); },
                             60000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the window stands at frame " << form->pages.activeFrame << ", sub frame "
                                             << form->pages.activeSubFrame;
    }
    // The scanning screen with the engine held (as opened), then the engine
    // let go: a short scan would otherwise pass that screen between two looks.
    ::testing::AssertionResult ReachScanningThenRelease() {
        ::testing::AssertionResult reached = ReachScanning();
        if (reached) CurrentScan().receiver.scanControlWord = protocol::ScanCmdResume;
        return reached;
    }
    bool ReachResults() {
        return win32::WaitUntil([this] { return form->pages.activeFrame == screen::kScanDone && !form->Sliding(); }, 30000);
    }
    LONG BarLong(const wchar_t* property) {
        VARIANT value;
        VariantInit(&value);
        (void)form->Ctl(L"ProgrLoad")->Get(property, &value);
        VARIANT converted;
        VariantInit(&converted);
        LONG result = -1;
        if (SUCCEEDED(VariantChangeType(&converted, &value, 0, VT_I4))) result = converted.lVal;
        VariantClear(&value);
        return result;
    }
    void Click(int index) { ClickWindowCentre(form->Ctl(L"CmdMain", index)->Window()); }

    // Leaving the results acts through the program's own configuration,
    // texts, threat actions and reports: such a case runs again in a copy of
    // this test program in the private program folder (true in the copy).
    bool RunsInProgramFolder() { return vt::RunsInProgramFolder(program); }
    // In the copy: the program's configuration step and language over its folder.
    // Language 1 is the shipped English table, 2 the German one.
    void LoadProgramConfiguration(bool autoClean, int32_t language = 1) {
        ASSERT_TRUE(Config().LoadConfig());
        // Its first-run defaults replaced the engine's settings of this test.
        settings.SetEngineDefaults(autoClean);
        Config().RefreshSettings();
        Lang().OnTextsLoaded([] { LoadMalwareTypeTable(); });
        int32_t active = language;
        ASSERT_TRUE(Lang().LoadLanguages(active));
        ASSERT_EQ(active, language) << "the shipped table is not there";
    }
    // A scan of the data folder to its results, with the program's configuration.
    void ScanToTheResults(bool autoClean) {
        LoadProgramConfiguration(autoClean);
        ScanWithTheProgramToTheResults();
    }
    // The same once the configuration is loaded.
    void ScanWithTheProgramToTheResults() {
        OpenOnBeforeScan(win32::ProgramFolder());
        GoAhead();
        ASSERT_TRUE(ReachScanningThenRelease());
        ASSERT_TRUE(ReachResults());
        ASSERT_EQ(CurrentScan().params.ThreatsDetected, 1);
    }
    bool OnTheHomePage() {
        return win32::WaitUntil(
            [this] {
                return form->pages.activeFrame == screen::kMain && form->pages.activeSubFrame == subscreen::kHomeEntry &&
                       !form->Sliding();
            },
            5000);
    }
    // Rows of a detection table of the program's "trtexp.sys".
    int32_t Rows(const wchar_t* table, const std::wstring& condition = {}) {
        db::DbAccess& db = Config().malwareDb();
        const int32_t count = db.ReadDBSet(table, L"MALPATH", condition) ? db.ReadDBCount() : -1;
        db.ReadDBFlush();
        return count;
    }
    // Archive flag, path and action of each row of a detection table.
    std::multiset<std::tuple<std::wstring, std::wstring, std::wstring>> RowsOf(const wchar_t* table) {
        db::DbAccess& db = Config().malwareDb();
        std::multiset<std::tuple<std::wstring, std::wstring, std::wstring>> rows;
        EXPECT_TRUE(db.ReadDBSet(table, L"MALARCH,MALPATH,AVACTION"));
        for (db.ReadDBMoveFirst(); !db.IsEndOfSet(); db.ReadDBMoveNext())
            rows.insert({db.ReadDBSingleRecord(L"MALARCH").value_or(L"?"), db.ReadDBSingleRecord(L"MALPATH").value_or(L"?"),
                         db.ReadDBSingleRecord(L"AVACTION").value_or(L"?")});
        db.ReadDBFlush();
        return rows;
    }
    std::filesystem::path Reports() const { return std::filesystem::path(win32::ProgramFolder()) / L"Reports"; }
    std::wstring LastScanReport() const {
        return win32::FromAnsi(vt::ReadWholeFile(Reports() / L"LastScan.log"));
    }
    // The report lines of the detection: its object and the action achieved.
    void ExpectReportedAction(int32_t actionCode) {
        const std::wstring report = LastScanReport();
        EXPECT_NE(report.find(L"threat.com"), std::wstring::npos) << std::string(report.begin(), report.end());
        EXPECT_NE(report.find(Lang().GetText(L"TEXT_ACTION2") + L" " + GetReportActionText(actionCode)), std::wstring::npos)
            << std::string(report.begin(), report.end());
        // The stamped copy beside "LastScan.log".
        int logs = 0;
        for (const auto& entry : std::filesystem::directory_iterator(Reports()))
            logs += entry.path().extension() == L".log" && entry.path().filename() != L"LastScan.log";
        EXPECT_EQ(logs, 1);
    }

    vt::ComApartment apartment;
    vt::WindowLibraries libraries;
    vt::ProgramFolder program{L"Engine.dll", L"System", L"trtexp.sys", L"config.sys", L"Libraries", L"Locales"};
    vt::TempFolder windowsRoot;
    vt::WindowsFolderOverride windows{windowsRoot.path()};
    vt::SettingsKey settings;
    vt::TempFolder data;
    std::unique_ptr<FrmMain> form;
    std::unique_ptr<ScanningLineDisplay> display;
    std::unique_ptr<MainNavigation> navigation;
    // With the program's page painters (set before the window opens).
    bool programPages = false;
    std::unique_ptr<pages::MainWindowPages> pages;
    struct PaintedPart {
        std::wstring key;
        int32_t piece;
        std::wstring text;
    };
    std::vector<PaintedPart> paintedParts;
    std::vector<PaintedPart> paintedTexts;  // the texts the painters looked up (piece 0)
    // "Take action" opens the real take-action dialog over the dimming overlay.
    bool realActionPop = false;
    DWORD initScanShownAt = 0;
    std::vector<std::wstring> messages;  // the texts of the message boxes shown
    int32_t messageAnswer = 4;
};

TEST_F(ScanRoadTest, PauseResumeAndAFinishedScan) {
    // Enough objects that a window busy at every other one still gets to show one.
    constexpr int kMoreObjects = 30;
    for (int i = 0; i < kMoreObjects; ++i) data.WriteFile(L"more\\clean" + std::to_wstring(i) + L".txt", "nothing here");
    OpenOnBeforeScan(program.path().wstring());
    // The detection bounce: the most of the detection picture its box shows.
    int bounceFrames = 0, mostDrawn = 0;
    auto attached = form->onEffectEvent;
    form->onEffectEvent = [&](int which, DISPID event, DISPPARAMS& arguments) {
        if (attached) attached(which, event, arguments);
        if (which != 1 || event != kBncEvent) return;
        ++bounceFrames;
        mostDrawn = std::max(mostDrawn, DrawnPixels(form->PicBox(1)));
    };
    GoAhead();
    EXPECT_FALSE(form->Enabled()) << "the window waits for the engine";
    ASSERT_TRUE(ReachScanning());
    const DWORD startedAfter = GetTickCount() - initScanShownAt;
    EXPECT_GE(startedAfter, 3500u);
    ASSERT_TRUE(EngineProc().Running());
    EXPECT_EQ(CurrentScan().params.ScanState, kScanRunning);
    EXPECT_TRUE(form->Enabled());
    EXPECT_EQ(form->LabelCaption(L"LabScanStatus"), L"TEXT_SCANNING_RUNNING");

    Click(1);  // pause
    EXPECT_EQ(CurrentScan().receiver.scanControlWord, protocol::ScanCmdPause);
    EXPECT_EQ(CurrentScan().params.ScanState, kScanPaused);
    EXPECT_EQ(BarLong(L"BarType"), 2);
    EXPECT_EQ(form->LabelCaption(L"LabScanStatus"), L"TEXT_SCANNING_PAUSED");
    const std::wstring stillAt = form->LabelCaption(L"LabElapsed");
    win32::WaitWithMessages(1500);
    EXPECT_EQ(form->LabelCaption(L"LabElapsed"), stillAt) << "the clock stands while paused";
    EXPECT_TRUE(EngineProc().Running());

    Click(1);  // resume: the engine goes on and finishes, showing the objects it scans
    EXPECT_EQ(CurrentScan().receiver.scanControlWord, protocol::ScanCmdResume);
    EXPECT_EQ(BarLong(L"BarType"), 0);
    // Until the line has shown an object, each one the engine announces holds
    // it; it is let go once it has waited long enough (five pause rounds of
    // 50 ms) that it announces the next object at once.
    display->HoldEachNewObject(CurrentScan().params.ObjectsScanned);
    const auto over = [&] { return form->pages.activeFrame == screen::kScanDone && !form->Sliding(); };
    for (;;) {
        ASSERT_TRUE(win32::WaitUntil([&] { return over() || (display->held && display->countersWhileHeld > 5); }, 30000));
        if (over()) break;
        display->Release();
    }
    ASSERT_TRUE(display->ShownAPath()) << "the scanning line never showed an object";
    for (const ScanningLineDisplay::Shown& s : display->shown) {
        EXPECT_EQ(s.object.rfind(data.wpath() + L"\\", 0), 0u) << std::string(s.object.begin(), s.object.end());
        EXPECT_EQ(s.line, ShownObject(s.object)) << std::string(s.line.begin(), s.line.end());
    }
    EXPECT_FALSE(EngineProc().Running());
    EXPECT_EQ(CurrentScan().params.ScanState, kScanFinished);
    EXPECT_EQ(CurrentScan().params.ThreatsDetected, 1);
    EXPECT_EQ(CurrentScan().params.ObjectsScanned, 4 + kMoreObjects);
    EXPECT_EQ(BarLong(L"Value"), 1000);
    EXPECT_EQ(form->pages.prevFrame, screen::kScanning);
    EXPECT_EQ(form->LabelCaption(L"LabScanStatus"), L"TEXT_SCAN_COMPLETE");
    EXPECT_GT(bounceFrames, 5);
    EXPECT_GT(mostDrawn, 20) << "the detection picture shows in its box";
    EXPECT_EQ(form->LabelCaption(L"Lab2B"), L"100%");
    EXPECT_EQ(form->LabelCaption(L"LabScanned"), std::to_wstring(4 + kMoreObjects));
    EXPECT_EQ(form->LabelCaption(L"LabDetected"), L"1");
    EXPECT_FALSE(form->LabelCaption(L"LabElapsed").empty());
}

TEST_F(ScanRoadTest, StopLetsTheEngineEndByItself) {
    OpenOnBeforeScan(program.path().wstring());
    GoAhead();
    ASSERT_TRUE(ReachScanning());
    Click(0);  // stop: the click only asks
    EXPECT_EQ(CurrentScan().receiver.scanControlWord, protocol::ScanCmdStop);
    EXPECT_EQ(CurrentScan().params.ScanState, kScanStopped);
    EXPECT_EQ(BarLong(L"BarType"), 1);
    EXPECT_EQ(form->pages.activeFrame, screen::kScanning);
    ASSERT_TRUE(ReachResults());
    EXPECT_EQ(CurrentScan().params.ScanState, kScanStopped);
    EXPECT_FALSE(CurrentScan().stop.pending) << "ended by itself, not terminated";
    EXPECT_EQ(form->LabelCaption(L"LabScanStatus"), L"TEXT_SCAN_TERMINATED");
}

TEST_F(ScanRoadTest, AnEngineKilledFromOutsideEndsUnfinished) {
    OpenOnBeforeScan(program.path().wstring());
    GoAhead();
    ASSERT_TRUE(ReachScanning());
    Click(1);  // paused: the engine is still watched
    EngineProc().Terminate();
    ASSERT_TRUE(ReachResults());
    EXPECT_EQ(CurrentScan().params.ScanState, kScanEndedUnfinished);
    EXPECT_EQ(BarLong(L"BarType"), 1);
}

// A stop the engine does not obey: the window ends it once the stop's bound
// (10 s) has passed. The stand-in engine had told of two detections, the
// second after its last counters, whose rows it may never have written and
// which nothing named. The results screen and the report on the raw data
// screen, in the program's texts, say that not every threat reached the list
// and count both; nothing says no threats were found. The list lacks them.
TEST_F(ScanRoadTest, AStopThatHadToEndTheEngineSaysNotEveryThreatWasRecorded) {
    if (!RunsInProgramFolder()) return;
    const vt::TempFolder deaf;
    std::filesystem::copy_file(vt::StagedProgramFolder().parent_path() / L"testbin" / L"appscan_stop_deaf_engine.exe",
                               deaf.path() / L"Engine.dll");
    LoadProgramConfiguration(false);
    programPages = true;
    OpenOnBeforeScan(deaf.wpath());
    GoAhead();
    ASSERT_TRUE(ReachScanning());
    ASSERT_TRUE(win32::WaitUntil([] { return CurrentScan().params.ThreatsDetected == 2; }, 15000))
        << "the stand-in's detections did not arrive";
    Click(0);  // stop: the stand-in ignores it
    ASSERT_TRUE(ReachResults());
    const ScanParams& scan = CurrentScan().params;
    EXPECT_EQ(scan.ScanState, kScanStopped);
    EXPECT_TRUE(scan.EngineEndedByForce);
    EXPECT_FALSE(EngineProc().Running());
    EXPECT_EQ(scan.ThreatsDetected, 2);
    EXPECT_EQ(form->LabelCaption(L"LabDetected"), L"2");

    paintedTexts.clear();
    form->ObjectPaintEx(0);  // the screen draws its texts from the second paint on
    EXPECT_EQ(pages->Screens().LastFailure(), "");
    std::vector<std::wstring> said;
    for (const PaintedPart& text : paintedTexts) {
        EXPECT_NE(text.key, L"TEXT_SCAN_TERMINATED_NO_THREATS");
        EXPECT_NE(text.key, L"TEXT_SCAN_TERMINATED_THREATS") << "the list is not whole";
        if (text.key == L"TEXT_SCAN_TERMINATED_NOT_RECORDED") said.push_back(text.text);
    }
    EXPECT_EQ(said, std::vector<std::wstring>{L"The scan was stopped. Threats were found, but not every one could be "
                                              L"added to the list (its result could not be written). Scan again to "
                                              L"deal with them."});

    // The detailed information (the list lacks both), then its raw data: the scan's report.
    Click(1);
    ASSERT_TRUE(win32::WaitUntil([this] { return form->pages.activeFrame == screen::kActionQueue && !form->Sliding(); }, 5000));
    EXPECT_EQ(form->ListModel().Count(), 0);
    Click(1);
    ASSERT_TRUE(win32::WaitUntil([this] { return form->pages.activeFrame == screen::kRawData && !form->Sliding(); }, 5000));
    const std::wstring report = form->TxtProcesses().Text();
    const auto has = [&report](const std::wstring& line) { return report.find(line) != std::wstring::npos; };
    EXPECT_TRUE(has(L"\r\nScan status: stopped before the end, not every threat found was added to the list\r\n"))
        << std::string(report.begin(), report.end());
    EXPECT_TRUE(has(L"\r\nThreats detected: 2\r\n")) << std::string(report.begin(), report.end());
    EXPECT_FALSE(has(Lang().GetText(L"TEXT_REPORT_NO_THREATS"))) << std::string(report.begin(), report.end());
}

// The take-action dialog and the box it shows, answered from a timer while
// they are up: the dialog's own take-action button (quarantine every listed
// threat), then the box's text read while it shows before its OK button
// closes it. A show that does not come or end within the limit is torn down.
struct ActionPopRun {
    UINT_PTR timer = 0;
    DWORD start = 0;
    bool pressed = false, read = false, timedOut = false;
    std::wstring title, text;
};
ActionPopRun g_actionPop;

bool ShownThroughHost(dialogs::DialogForm& dialog, FormHost host) {
    const vfx::VFXForm& shown = Hosts().Host(host);
    return dialog.Loaded() && IsWindowVisible(dialog.Window()) && !shown.TimerRunning() && shown.Alpha() >= 255;
}

void CALLBACK AnswerActionPop(HWND, UINT, UINT_PTR, DWORD) {
    ActionPopRun& run = g_actionPop;
    if (GetTickCount() - run.start > 30000) {
        run.timedOut = true;
        KillTimer(nullptr, run.timer);
        for (HWND window : {dialogs::MsgForm().Window(), dialogs::ActionPopForm().Window()})
            if (window && IsWindow(window)) DestroyWindow(window);
        return;
    }
    if (!run.pressed && ShownThroughHost(dialogs::ActionPopForm(), FormHost::ActionPop)) {
        run.pressed = true;
        // The action and its box run inside this click; later ticks answer the box.
        ClickWindowCentre(dialogs::ActionPopForm().Button(0)->Window());
    } else if (run.pressed && !run.read && ShownThroughHost(dialogs::MsgForm(), FormHost::Msg)) {
        run.read = true;
        run.title = CurrentMessageBox().title;
        run.text = CurrentMessageBox().text;
        KillTimer(nullptr, run.timer);
        ClickWindowCentre(dialogs::MsgForm().Button(0)->Window());
    }
}

// "Take action" on the results of a scan whose detection the database
// refused (a test fault refuses its row): the list lacks it, so quarantining
// every listed threat reaches nothing. The program's take-action dialog, as
// the program's list part binds it, and its box over the dimming overlay say
// that not every threat was handled, and the file stays.
TEST_F(ScanRoadTest, TakingActionOnResultsThatLackADetectionSaysNotEveryThreatWasHandled) {
    if (!RunsInProgramFolder()) return;
    const std::wstring threat = (data.path() / L"sub" / L"threat.com").wstring();
    const vt::ScopedEnvironmentValue fault(L"VELTRANE_TEST_FAULT", L"threat-row-refuse:" + threat);
    LoadProgramConfiguration(false);
    dialogs::InstallDialogForms(Hosts());
    realActionPop = true;
    programPages = true;
    ScanWithTheProgramToTheResults();
    ASSERT_EQ(CurrentScan().params.DetectionsNotStored, 1);
    ASSERT_EQ(Rows(L"AVSCAN"), 0);

    g_actionPop = {};
    g_actionPop.start = GetTickCount();
    g_actionPop.timer = SetTimer(nullptr, 0, 20, AnswerActionPop);
    Click(2);  // take action: returns once the dialog has closed
    if (!g_actionPop.read) KillTimer(nullptr, g_actionPop.timer);
    ASSERT_FALSE(g_actionPop.timedOut);
    ASSERT_TRUE(g_actionPop.pressed) << "the take-action dialog never showed";
    ASSERT_TRUE(g_actionPop.read) << "the dialog showed no box";
    EXPECT_EQ(g_actionPop.title, L"Not every threat was handled");
    EXPECT_EQ(g_actionPop.text, L"The scan found threats that could not be added to the list, so no action was taken "
                                L"on them. The scan report names them; scan again to deal with them.");
    EXPECT_TRUE(std::filesystem::exists(threat));
}

// The words of the shipped tables the checks below read, in English and German.
struct ShippedWords {
    int32_t language;
    const wchar_t* terminatedNotRecorded;  // TEXT_SCAN_TERMINATED_NOT_RECORDED
    const wchar_t* completeNotListed;      // TEXT_SCAN_COMPLETE_NOT_LISTED
    const wchar_t* reportNotAllRecorded;   // TEXT_REPORT_NOT_ALL_RECORDED
    const wchar_t* reportTwoDetected;      // TEXT_REPORT_DETECTED of 2
    const wchar_t* notHandled;             // the title of the boxes below
    const wchar_t* notRecordedBox;         // TDESC_THREATS_NOT_RECORDED: nothing names some of them
    const wchar_t* notListedBox;           // TDESC_THREATS_NOT_LISTED: the report names them
};
const ShippedWords kEnglish{
    1,
    L"The scan was stopped. Threats were found, but not every one could be added to the list (its result could not "
    L"be written). Scan again to deal with them.",
    L"The scan is complete. Threats were found, but not every one could be added to the list (its result could not "
    L"be written). The scan report names those missing; scan again to deal with them.",
    L"Scan status: stopped before the end, not every threat found was added to the list",
    L"Threats detected: 2",
    L"Not every threat was handled",
    L"The scan found threats that could not be added to the list, so no action was taken on them. The scan report "
    L"does not name them all; scan again to deal with them.",
    L"The scan found threats that could not be added to the list, so no action was taken on them. The scan report "
    L"names them; scan again to deal with them.",
};
const ShippedWords kGerman{
    2,
    L"Die Pr\u00FCfung wurde abgebrochen. Es wurden Bedrohungen gefunden, aber nicht alle konnten in die Liste "
    L"aufgenommen werden (ihr Ergebnis konnte nicht gespeichert werden). Pr\u00FCfen Sie erneut, um sie zu behandeln.",
    L"Die Pr\u00FCfung ist abgeschlossen. Es wurden Bedrohungen gefunden, aber nicht alle konnten in die Liste "
    L"aufgenommen werden (ihr Ergebnis konnte nicht gespeichert werden). Der Pr\u00FCfbericht nennt die fehlenden; "
    L"pr\u00FCfen Sie erneut, um sie zu behandeln.",
    L"Pr\u00FCfstatus: vorzeitig angehalten, nicht jede gefundene Bedrohung wurde in die Liste aufgenommen",
    L"Erkannte Bedrohungen: 2",
    L"Nicht alle Bedrohungen wurden behandelt",
    L"Die Pr\u00FCfung fand Bedrohungen, die nicht in die Liste aufgenommen werden konnten; f\u00FCr sie wurde nichts "
    L"unternommen. Der Pr\u00FCfbericht nennt nicht alle von ihnen; pr\u00FCfen Sie erneut.",
    L"Die Pr\u00FCfung fand Bedrohungen, die nicht in die Liste aufgenommen werden konnten; f\u00FCr sie wurde nichts "
    L"unternommen. Der Pr\u00FCfbericht nennt sie; pr\u00FCfen Sie erneut.",
};

// Results whose list lacks detections, as the real main window shows them
// in the program's own texts: the results screen's sentence, the report on
// the raw data screen, and the box of the program's take-action dialog.
class ResultsThatLackDetections : public ScanRoadTest {
protected:
    // The stand-in engine, which tells of two threats, writes no row and
    // names none, as the Engine.dll of a folder of its own; its scan stands
    // on the scanning screen once the window has counted both threats.
    void ScanWithTheStandInUntilItsThreatsArrive(int32_t language) {
        std::filesystem::copy_file(
            vt::StagedProgramFolder().parent_path() / L"testbin" / L"appscan_stop_deaf_engine.exe",
            standIn.path() / L"Engine.dll");
        ASSERT_NO_FATAL_FAILURE(LoadProgramConfiguration(false, language));
        dialogs::InstallDialogForms(Hosts());
        realActionPop = true;
        programPages = true;
        ASSERT_NO_FATAL_FAILURE(OpenOnBeforeScan(standIn.wpath()));
        ASSERT_NO_FATAL_FAILURE(GoAhead());
        ASSERT_TRUE(ReachScanning());
        ASSERT_TRUE(win32::WaitUntil([] { return CurrentScan().params.ThreatsDetected == 2; }, 15000))
            << "the stand-in's detections did not arrive";
    }
    // The outcome sentences of the results screen drawn under `key`; no
    // sentence that claims a whole list is drawn.
    std::vector<std::wstring> OutcomeSaid(const wchar_t* key) {
        paintedTexts.clear();
        form->ObjectPaintEx(0);  // the screen draws its texts from the second paint on
        EXPECT_EQ(pages->Screens().LastFailure(), "");
        std::vector<std::wstring> said;
        for (const PaintedPart& text : paintedTexts) {
            for (const wchar_t* whole : {L"TEXT_SCAN_TERMINATED_THREATS", L"TEXT_SCAN_TERMINATED_NO_THREATS",
                                         L"TEXT_SCAN_COMPLETE_THREATS_NO_AUTOC", L"TEXT_SCAN_COMPLETE_THREATS_AUTOC"})
                EXPECT_NE(text.key, whole) << "the list is not whole";
            if (text.key == key) said.push_back(text.text);
        }
        return said;
    }
    // The scan's report on the raw data screen (through the detailed
    // information), then back to the results.
    std::wstring ReportOnTheRawDataScreen() {
        Click(1);
        EXPECT_TRUE(win32::WaitUntil([this] { return form->pages.activeFrame == screen::kActionQueue && !form->Sliding(); }, 5000));
        EXPECT_EQ(form->ListModel().Count(), 0) << "the stand-in wrote no row";
        Click(1);
        EXPECT_TRUE(win32::WaitUntil([this] { return form->pages.activeFrame == screen::kRawData && !form->Sliding(); }, 5000));
        const std::wstring report = form->TxtProcesses().Text();
        Click(0);
        EXPECT_TRUE(ReachResults());
        return report;
    }
    // "Take action" on the results: the program's dialog quarantines every
    // listed threat, and the box it then shows is read.
    ActionPopRun TakeAction() {
        g_actionPop = {};
        g_actionPop.start = GetTickCount();
        g_actionPop.timer = SetTimer(nullptr, 0, 20, AnswerActionPop);
        Click(2);  // returns once the dialog has closed
        if (!g_actionPop.read) KillTimer(nullptr, g_actionPop.timer);
        return g_actionPop;
    }
    void ExpectTheBox(const ActionPopRun& run, const wchar_t* title, const wchar_t* text) {
        ASSERT_FALSE(run.timedOut);
        ASSERT_TRUE(run.pressed) << "the take-action dialog never showed";
        ASSERT_TRUE(run.read) << "the dialog showed no box";
        EXPECT_EQ(run.title, title);
        EXPECT_EQ(run.text, text);
    }

    // An engine ended from outside once the window had counted its two
    // threats (it had written no row and named none), with no final message.
    void EndedFromOutsideAfterItsThreats(const ShippedWords& words) {
        ASSERT_NO_FATAL_FAILURE(ScanWithTheStandInUntilItsThreatsArrive(words.language));
        EngineProc().Terminate();
        ASSERT_TRUE(ReachResults());
        const ScanParams& scan = CurrentScan().params;
        EXPECT_EQ(scan.ScanState, kScanEndedUnfinished);
        EXPECT_FALSE(scan.EngineEndedByForce) << "the window did not end it";
        EXPECT_EQ(scan.ThreatsDetected, 2);
        EXPECT_EQ(scan.DetectionsNotStored, 0);
        EXPECT_EQ(Rows(L"AVSCAN"), 0);
        EXPECT_EQ(form->LabelCaption(L"LabDetected"), L"2");
        EXPECT_EQ(OutcomeSaid(L"TEXT_SCAN_TERMINATED_NOT_RECORDED"),
                  std::vector<std::wstring>{words.terminatedNotRecorded});

        const std::wstring report = ReportOnTheRawDataScreen();
        const auto has = [&report](const std::wstring& line) { return report.find(line) != std::wstring::npos; };
        EXPECT_TRUE(has(L"\r\n" + std::wstring(words.reportNotAllRecorded) + L"\r\n"))
            << win32::ToAnsi(report);
        EXPECT_TRUE(has(L"\r\n" + std::wstring(words.reportTwoDetected) + L"\r\n")) << win32::ToAnsi(report);

        ExpectTheBox(TakeAction(), words.notHandled, words.notRecordedBox);
    }

    // A finished scan whose only detection the database refused; the engine
    // named it, so the report names it.
    void EveryRowRefusedAndNamed(const ShippedWords& words) {
        const std::wstring threat = (data.path() / L"sub" / L"threat.com").wstring();
        const vt::ScopedEnvironmentValue fault(L"VELTRANE_TEST_FAULT", L"threat-row-refuse:" + threat);
        ASSERT_NO_FATAL_FAILURE(LoadProgramConfiguration(false, words.language));
        dialogs::InstallDialogForms(Hosts());
        realActionPop = true;
        programPages = true;
        ASSERT_NO_FATAL_FAILURE(ScanWithTheProgramToTheResults());
        const ScanParams& scan = CurrentScan().params;
        ASSERT_EQ(scan.ScanState, kScanFinished);
        ASSERT_EQ(scan.DetectionsNotStored, 1);
        ASSERT_EQ(Rows(L"AVSCAN"), 0);
        EXPECT_EQ(OutcomeSaid(L"TEXT_SCAN_COMPLETE_NOT_LISTED"), std::vector<std::wstring>{words.completeNotListed});
        ExpectTheBox(TakeAction(), words.notHandled, words.notListedBox);
        EXPECT_TRUE(std::filesystem::exists(threat));
    }

    const vt::TempFolder standIn;
};

TEST_F(ResultsThatLackDetections, AnEngineEndedFromOutsideAfterItsThreatsSaysNotEveryOneWasRecorded) {
    if (!RunsInProgramFolder()) return;
    EndedFromOutsideAfterItsThreats(kEnglish);
}

TEST_F(ResultsThatLackDetections, AnEngineEndedFromOutsideAfterItsThreatsSaysSoInGerman) {
    if (!RunsInProgramFolder()) return;
    EndedFromOutsideAfterItsThreats(kGerman);
}

// A stop the stand-in ignores: the window ends it after the bound. Nothing
// was refused or named, so the list's shortfall is known from the forced
// end alone; take action never says every threat was handled, nor that the
// report names them.
TEST_F(ResultsThatLackDetections, TakingActionAfterAStopThatHadToEndTheEngineSaysNothingNamesTheRest) {
    if (!RunsInProgramFolder()) return;
    ASSERT_NO_FATAL_FAILURE(ScanWithTheStandInUntilItsThreatsArrive(1));
    Click(0);  // stop
    ASSERT_TRUE(ReachResults());
    const ScanParams& scan = CurrentScan().params;
    EXPECT_TRUE(scan.EngineEndedByForce);
    EXPECT_EQ(scan.ScanState, kScanStopped);
    EXPECT_EQ(scan.DetectionsNotStored, 0);
    EXPECT_TRUE(scan.NotStoredDetections.empty());
    ExpectTheBox(TakeAction(), kEnglish.notHandled, kEnglish.notRecordedBox);
}

// Every detection of a finished scan refused and named: the results screen
// says the list lacks what the report names, never that the threats found
// only need the user's action, and take action sends the user to the report.
TEST_F(ResultsThatLackDetections, EveryDetectionRefusedAndNamedIsSaidOnTheScreen) {
    if (!RunsInProgramFolder()) return;
    EveryRowRefusedAndNamed(kEnglish);
}

TEST_F(ResultsThatLackDetections, EveryDetectionRefusedAndNamedIsSaidOnTheScreenInGerman) {
    if (!RunsInProgramFolder()) return;
    EveryRowRefusedAndNamed(kGerman);
}

TEST_F(ScanRoadTest, NoEngineGivesTheScanFailedScreen) {
    vt::TempFolder empty;
    OpenOnBeforeScan(empty.wpath());
    GoAhead();
    ASSERT_TRUE(win32::WaitUntil([this] { return form->pages.activeFrame == screen::kScanFailed && !form->Sliding(); }, 15000));
    EXPECT_TRUE(form->Enabled());
    EXPECT_DOUBLE_EQ(CurrentScan().params.ScanBeginTime, 0);
}

TEST_F(ScanRoadTest, LeavingTheInitialScanPageEarlyStartsNoEngine) {
    OpenOnBeforeScan(program.path().wstring());
    GoAhead();
    win32::WaitWithMessages(1000);
    form->pages.activeSubFrame = subscreen::kHome;  // left before the second delay
    win32::WaitWithMessages(5000);
    EXPECT_FALSE(EngineProc().Running());
    EXPECT_EQ(form->pages.activeFrame, screen::kMain);
}

TEST_F(ScanRoadTest, LeavingTheResultsKeepsTheDetectionInTheQueue) {
    if (!RunsInProgramFolder()) return;
    ScanToTheResults(false);
    EXPECT_EQ(Rows(L"AVSCAN"), 1);
    // Asked first; No keeps the results and acts on nothing.
    messageAnswer = 2;
    Click(0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], Lang().GetTextPart(L"TDESC_SKIP_THREATS2", 1));
    win32::WaitWithMessages(300);
    EXPECT_EQ(form->pages.activeFrame, screen::kScanDone);
    EXPECT_EQ(Rows(L"AVSCAN"), 1);
    EXPECT_FALSE(std::filesystem::exists(Reports() / L"LastScan.log"));
    // Yes: the detection waits in the queue, the results are emptied and
    // the report is written.
    messageAnswer = 1;
    Click(0);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1], Lang().GetTextPart(L"TDESC_SKIP_THREATS2", 1));
    EXPECT_EQ(messages[2], Lang().GetTextPart(L"TDESC_SKIP_THREATS", 1));
    ASSERT_TRUE(OnTheHomePage());
    EXPECT_EQ(Rows(L"AVSCAN"), 0);
    EXPECT_EQ(Rows(L"MALQUEUE", L"AVACTION='0'"), 1);
    EXPECT_EQ(Config().PendingThreatCount(), std::optional<int32_t>(1));
    EXPECT_TRUE(std::filesystem::exists(data.path() / L"sub" / L"threat.com"));
    ExpectReportedAction(kNoAction);
}

// The database refuses the move to the queue: the queue refuses the row, or
// no write can begin (a test fault stands in for a write lock another
// program holds). Each time the detection stays in the results, the results
// stay open, and the box says they could not be saved, never that they were
// kept. Once the database takes writes again, leaving them moves the
// detection to the queue: nothing was lost.
TEST_F(ScanRoadTest, LeavingTheResultsTheDatabaseRefusesKeepsThemAndSaysSo) {
    if (!RunsInProgramFolder()) return;
    ScanToTheResults(false);
    ASSERT_EQ(Rows(L"AVSCAN"), 1);
    db::Connection& connection = *Config().malwareDb().connection();
    messageAnswer = 1;
    const auto expectKeptOpen = [&] {
        ASSERT_EQ(messages.size() % 2, 0u);
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages[messages.size() - 2], Lang().GetTextPart(L"TDESC_SKIP_THREATS2", 1));
        EXPECT_EQ(messages.back(), L"The results database could not be written, so the threats stay here and were not "
                                   L"added to the action queue. Close other programs that use Veltrane's files and "
                                   L"try again.");
        win32::WaitWithMessages(300);
        EXPECT_EQ(form->pages.activeFrame, screen::kScanDone) << "the results stay open";
        EXPECT_EQ(Rows(L"AVSCAN"), 1);
        EXPECT_EQ(Rows(L"MALQUEUE"), 0);
        EXPECT_EQ(Config().PendingThreatCount(), std::optional<int32_t>(0));
        EXPECT_FALSE(std::filesystem::exists(Reports() / L"LastScan.log")) << "no report of a move not made";
        EXPECT_TRUE(std::filesystem::exists(data.path() / L"sub" / L"threat.com"));
    };
    ASSERT_TRUE(connection.Execute(
        "CREATE TRIGGER REFUSE_QUEUE BEFORE INSERT ON MALQUEUE BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    Click(0);
    ASSERT_TRUE(connection.Execute("DROP TRIGGER REFUSE_QUEUE;"));
    ASSERT_EQ(messages.size(), 2u);
    expectKeptOpen();
    {
        const vt::ScopedEnvironmentValue refused(L"VELTRANE_TEST_FAULT", L"scan-results-refuse");
        Click(0);
    }
    ASSERT_EQ(messages.size(), 4u);
    expectKeptOpen();

    // The database takes writes again: leaving the results keeps the detection for later.
    Click(0);
    ASSERT_EQ(messages.size(), 6u);
    EXPECT_EQ(messages[5], Lang().GetTextPart(L"TDESC_SKIP_THREATS", 1));
    ASSERT_TRUE(OnTheHomePage());
    EXPECT_EQ(Rows(L"AVSCAN"), 0);
    EXPECT_EQ(Rows(L"MALQUEUE", L"AVACTION='0'"), 1);
    EXPECT_EQ(Config().PendingThreatCount(), std::optional<int32_t>(1));
    ExpectReportedAction(kNoAction);
}

TEST_F(ScanRoadTest, WithAutomaticCleanUpTheFileIsGoneAndTheReportSaysSo) {
    if (!RunsInProgramFolder()) return;
    ScanToTheResults(true);
    EXPECT_FALSE(std::filesystem::exists(data.path() / L"sub" / L"threat.com"));
    Click(0);  // nothing to ask: the engine has acted
    EXPECT_TRUE(messages.empty());
    ASSERT_TRUE(OnTheHomePage());
    EXPECT_EQ(Rows(L"AVSCAN"), 0);
    EXPECT_EQ(Config().PendingThreatCount(), std::optional<int32_t>(0));
    ExpectReportedAction(kRemoved);
}

// The window was ended while a scan's results were open, and started again.
// The results that scan left wait in the queue with no action once the next
// scan starts, and that scan's list, count and report hold only what it
// found. One of them names the very file the new scan finds again: the new
// scan's row takes the place of its queue row, as the engine's row of a file
// always does, so the file is listed once.
TEST_F(ScanRoadTest, ResultsAnEarlierScanLeftWaitInTheQueueAndTheListIsThisScans) {
    if (!RunsInProgramFolder()) return;
    vt::TempFolder earlier;
    const std::wstring eicar = earlier.WriteFile(L"eicar.com", vt::StandardTestFileBytes()).wstring();
    const std::wstring member = earlier.wpath() + L"\\old.jar^^^eicar.com";
    const std::wstring done = earlier.wpath() + L"\\done.com";
    const std::wstring foundAgain = (data.path() / L"sub" / L"threat.com").wstring();
    LoadProgramConfiguration(false);
    for (const auto& [archive, path, action] :
         {std::tuple{L"0", eicar, L"0"}, {L"1", member, L"0"}, {L"0", done, L"2"}, {L"0", foundAgain, L"0"}})
        ASSERT_TRUE(Config().malwareDb().AddRecord(L"AVSCAN", L"MALNAME,MALARCH,MALPATH,AVACTION",
                                                   db::SqlValueList({L"EICAR.Test.File", archive, path, action})));

    ScanWithTheProgramToTheResults();
    EXPECT_EQ(form->LabelCaption(L"LabDetected"), L"1");
    using Rows = std::multiset<std::tuple<std::wstring, std::wstring, std::wstring>>;
    EXPECT_EQ(RowsOf(L"AVSCAN"), (Rows{{L"0", foundAgain, L"0"}}));
    EXPECT_EQ(RowsOf(L"MALQUEUE"), (Rows{{L"0", eicar, L"0"}, {L"1", member, L"0"}}));

    // The list of the results, on the screen the results' list button opens.
    Click(1);
    ASSERT_TRUE(win32::WaitUntil([this] { return form->pages.activeFrame == screen::kActionQueue && !form->Sliding(); }, 5000));
    ListViewControl& list = form->ListModel();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.SubItem(1, 3), foundAgain);

    // Back to the results and leaving them: the report is this scan's alone.
    Click(0);
    ASSERT_TRUE(ReachResults());
    messageAnswer = 1;
    Click(0);
    ASSERT_TRUE(OnTheHomePage());
    EXPECT_TRUE(RowsOf(L"AVSCAN").empty());
    EXPECT_EQ(RowsOf(L"MALQUEUE"), (Rows{{L"0", eicar, L"0"}, {L"1", member, L"0"}, {L"0", foundAgain, L"0"}}));
    ExpectReportedAction(kNoAction);
    const std::wstring report = LastScanReport();
    for (const std::wstring& other : {eicar, earlier.wpath() + L"\\old.jar", done})
        EXPECT_EQ(report.find(other), std::wstring::npos) << std::string(other.begin(), other.end());
}

// A database that takes no write would take no detection of the scan either:
// the earlier results stay where they were and no engine starts. The failed
// screen says the results could not be written: no engine was started, and
// reinstalling would not help.
TEST_F(ScanRoadTest, EarlierResultsThatCannotBeQueuedGiveTheScanFailedScreen) {
    if (!RunsInProgramFolder()) return;
    const std::wstring eicar = (data.path() / L"old" / L"eicar.com").wstring();
    LoadProgramConfiguration(false);
    db::DbAccess& db = Config().malwareDb();
    ASSERT_TRUE(db.AddRecord(L"AVSCAN", L"MALNAME,MALARCH,MALPATH,AVACTION",
                             db::SqlValueList({L"EICAR.Test.File", L"0", eicar, L"0"})));
    ASSERT_TRUE(db.connection()->Execute(
        "CREATE TRIGGER REFUSE_QUEUE BEFORE INSERT ON MALQUEUE BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    programPages = true;
    OpenOnBeforeScan(win32::ProgramFolder());
    GoAhead();
    ASSERT_TRUE(win32::WaitUntil([this] { return form->pages.activeFrame == screen::kScanFailed && !form->Sliding(); }, 15000));
    EXPECT_FALSE(EngineProc().Running());
    using Rows = std::multiset<std::tuple<std::wstring, std::wstring, std::wstring>>;
    EXPECT_EQ(RowsOf(L"AVSCAN"), (Rows{{L"0", eicar, L"0"}}));
    EXPECT_TRUE(RowsOf(L"MALQUEUE").empty());

    paintedParts.clear();
    form->ObjectPaintEx(0);
    EXPECT_EQ(pages->Screens().LastFailure(), "");
    std::vector<std::wstring> said;
    for (const PaintedPart& part : paintedParts) {
        EXPECT_NE(part.key, L"TDESC_SCAN_LOAD_FAILED") << "the engine was blamed";
        if (part.key == L"TDESC_SCAN_RESULTS_NOT_WRITTEN") said.push_back(part.text);
    }
    EXPECT_EQ(said, (std::vector<std::wstring>{
                        L"The scan could not be started",
                        L"The results of the last scan could not be written. Close other programs that use "
                        L"Veltrane's files and try again."}));
    EXPECT_TRUE(db.connection()->Execute("DROP TRIGGER REFUSE_QUEUE;"));
}

// With no earlier results, a database whose write lock another program
// holds (here another connection of this test) fails the scan too, once its
// busy time has passed; its failed screen says the database could not be
// written, not that earlier results could not be.
TEST_F(ScanRoadTest, ADatabaseThatTakesNoWriteAtTheStartFailsTheScanAndSaysSo) {
    if (!RunsInProgramFolder()) return;
    LoadProgramConfiguration(false);
    ASSERT_EQ(Rows(L"AVSCAN"), 0);
    db::DbAccess holder;
    ASSERT_TRUE(holder.OpenDatabase2(win32::ProgramFolder() + L"\\" + db::schema::kThreatFile, L"",
                                     db::schema::kThreatPassword, L""));
    std::optional<db::Transaction> held = holder.BeginTransaction();
    ASSERT_TRUE(held);
    programPages = true;
    OpenOnBeforeScan(win32::ProgramFolder());
    GoAhead();
    ASSERT_TRUE(win32::WaitUntil([this] { return form->pages.activeFrame == screen::kScanFailed && !form->Sliding(); }, 90000));
    held.reset();
    EXPECT_FALSE(EngineProc().Running());

    paintedParts.clear();
    form->ObjectPaintEx(0);
    EXPECT_EQ(pages->Screens().LastFailure(), "");
    std::vector<std::wstring> said;
    for (const PaintedPart& part : paintedParts) {
        EXPECT_NE(part.key, L"TDESC_SCAN_LOAD_FAILED") << "the engine was blamed";
        EXPECT_NE(part.key, L"TDESC_SCAN_RESULTS_NOT_WRITTEN") << "there were no earlier results";
        if (part.key == L"TDESC_SCAN_DB_NOT_WRITTEN") said.push_back(part.text);
    }
    EXPECT_EQ(said, (std::vector<std::wstring>{
                        L"The scan could not be started",
                        L"Veltrane's results database could not be written, so the threats a scan finds could not "
                        L"be recorded. Close other programs that use Veltrane's files and try again."}));
}

// The folder browser the third scope box opens, answered from inside the
// process: the folder is selected in the dialog, then its OK button pressed.
// The selection is made on two ticks before OK: the dialog fills its folder
// tree after it shows, and a selection made before that does not hold.
std::wstring g_answer;
bool g_answered = false;
int g_selections = 0;

BOOL CALLBACK AnswerBrowser(HWND window, LPARAM) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wstring(name) != L"#32770" || !IsWindowVisible(window)) return TRUE;
    SendMessageW(window, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(g_answer.c_str()));
    if (++g_selections < 3) return FALSE;
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, IDOK)));
    g_answered = true;
    return FALSE;
}

void CALLBACK LookForTheBrowser(HWND, UINT, UINT_PTR id, DWORD) {
    if (g_answered) return;
    EnumThreadWindows(GetCurrentThreadId(), AnswerBrowser, 0);
    if (g_answered) KillTimer(nullptr, id);
}

TEST_F(ScanRoadTest, TheScopeBrowserIsAnsweredAndTheRoadGoesOn) {
    OpenOn(subscreen::kQuickScanScope);
    forms::HostedControl* specific = form->Ctl(L"ChBox", 2);
    ASSERT_NE(specific, nullptr);
    ASSERT_TRUE(specific->Visible());
    g_answer = data.wpath();
    g_answered = false;
    g_selections = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 200, LookForTheBrowser);
    // On the box itself, with the pointer there (the box asks where it is).
    RECT box{};
    GetClientRect(specific->Window(), &box);
    POINT pointer{box.right / 2, box.bottom / 2};
    ClientToScreen(specific->Window(), &pointer);
    SetCursorPos(pointer.x, pointer.y);
    const LPARAM at = MAKELPARAM(box.right / 2, box.bottom / 2);
    SendMessageW(specific->Window(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(specific->Window(), WM_LBUTTONUP, 0, at);
    if (!g_answered) KillTimer(nullptr, timer);
    ASSERT_TRUE(g_answered) << "no folder browser came; boxes " << navigation->CheckValue(0) << navigation->CheckValue(1)
                            << navigation->CheckValue(2);
    std::wstring chosen = navigation->ScanLocation();
    if (!chosen.empty() && chosen.back() == L'\\') chosen.pop_back();
    EXPECT_EQ(_wcsicmp(chosen.c_str(), data.wpath().c_str()), 0) << std::string(chosen.begin(), chosen.end());
    EXPECT_TRUE(navigation->CheckValue(2));
    EXPECT_FALSE(navigation->CheckValue(0));
    EXPECT_FALSE(form->LabelCaption(L"LabBox").empty());
    // Go ahead: the before-scan page, then the initial-scan page and the engine.
    Click(3);
    ASSERT_TRUE(win32::WaitUntil([this] { return form->pages.activeSubFrame == subscreen::kBeforeScan && !form->Sliding(); }, 5000));
    EXPECT_EQ(CurrentScan().params.LocationKind, 1);
    // The request of this test's folder (the program's preset sources are not here).
    AdvancedScanChoices choices;
    choices.scanAllExtensions = true;
    app::SetupAdvancedScan(CurrentScan().params, data.wpath() + L"\\", choices, ScanPresetSources());
    CurrentScan().receiver.scanControlWord = protocol::ScanCmdPause;  // going ahead set up a scan of its own
    GoAhead();
    ASSERT_TRUE(ReachScanningThenRelease());
    ASSERT_TRUE(ReachResults());
    EXPECT_EQ(CurrentScan().params.ScanState, kScanFinished);
    EXPECT_EQ(CurrentScan().params.ThreatsDetected, 1);
    EXPECT_NE(form->LabelCaption(L"LabDetected").find(L"1"), std::wstring::npos);
}

}  // namespace
}  // namespace veltrane::app
