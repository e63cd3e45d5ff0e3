// The scan road of the main window with the real engine and the shipped
// databases: real clicks on the before-scan page's button and the scanning
// screen's pause and stop buttons; the engine starts about four seconds
// after the initial-scan page; pause (word 2000, yellow, the clock still),
// resume, a finished scan; a stop the engine ends by itself (red, state 3);
// an engine killed from outside (state 5); no engine (scan failed); and the
// initial-scan page left early starts no engine. The request is a custom
// scan of a folder with clean files and the standard test file.
#include "app/mainwindow/main_navigation.h"

#include "app/core/interproc/mod_interproc.h"
#include "app/core/interproc/scan_session.h"
#include "app/core/scan/mod_scan.h"
#include "app/core/scan/scan_params_file.h"
#include "app/core/shared/child_runners.h"
#include "libs/win32/message_pump.h"
#include "suite/protocol/engine_messages.h"
#include "tests/common/com_test_support.h"
#include "tests/mainwindow/window_test_helpers.h"
#include "tests/support/program_folder.h"
#include "tests/support/settings_key.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>

namespace veltrane::app {
namespace {

namespace vt = veltrane::testing;

constexpr int W = 806, H = 600;

using veltrane::testing::ClickWindowCentre;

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
        if (form && form->Loaded()) form->Unload();
        navigation.reset();
        form.reset();
        CloseScanParamsFile();
    }
    // The window on the before-scan page with a custom scan of the data
    // folder prepared; the engine is held (word 2000) until the test lets it go.
    void OpenOnBeforeScan(const std::wstring& programFolder) {
        FrmMain::Services services;
        services.text = [](const std::wstring& key) { return key; };
        services.startPages = [] { return PageState{screen::kMain, subscreen::kBeforeScan, 10, 2}; };
        services.hookWindow = [this](HWND button) { return HookWindow(button, false, form.get()); };
        services.unhookWindow = [] { UnhookWindow(); };
        form = std::make_unique<FrmMain>(services);
        MainNavigation::Seams seams;
        seams.playSound = [](const std::wstring&) {};
        seams.text = [](const std::wstring& key) { return key; };
        seams.showDialog = [](int32_t) { return 4; };
        seams.startEngine = [programFolder] { return StartEngineScan(programFolder, EngineProc(), HookedWnd()); };
        navigation = std::make_unique<MainNavigation>(*form, seams);
        navigation->Attach();
        forms::FormOptions options;
        options.style = WS_POPUP | WS_CLIPCHILDREN;
        options.position = POINT{40, 40};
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
    bool ReachScanning() {
        return win32::WaitUntil([this] { return form->pages.activeFrame == screen::kScanning && !form->Sliding(); }, 15000);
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

    vt::ComApartment apartment;
    vt::RegisteredLibrary common{vt::StagedLibrary(L"Libraries\\Common.dll")};
    vt::RegisteredLibrary graph{vt::StagedLibrary(L"Libraries\\Graph.dll")};
    vt::RegisteredLibrary mirrask{vt::StagedLibrary(L"Libraries\\Mirrask.dll")};
    vt::RegisteredLibrary pallisk{vt::StagedLibrary(L"Libraries\\Pallisk.dll")};
    vt::RegisteredLibrary orbrin{vt::StagedLibrary(L"Libraries\\Orbrin.dll")};
    vt::ProgramFolder program{L"Engine.dll", L"System", L"trtexp.sys", L"Libraries", L"Locales"};
    vt::TempFolder windowsRoot;
    vt::WindowsFolderOverride windows{windowsRoot.path()};
    vt::SettingsKey settings;
    vt::TempFolder data;
    std::unique_ptr<FrmMain> form;
    std::unique_ptr<MainNavigation> navigation;
    DWORD initScanShownAt = 0;
};

TEST_F(ScanRoadTest, PauseResumeAndAFinishedScan) {
    OpenOnBeforeScan(program.path().wstring());
    GoAhead();
    EXPECT_FALSE(form->Enabled()) << "the window waits for the engine";
    ASSERT_TRUE(ReachScanning());
    const DWORD startedAfter = GetTickCount() - initScanShownAt;
    EXPECT_GE(startedAfter, 3500u);
    EXPECT_LE(startedAfter, 8000u);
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

    Click(1);  // resume: the engine goes on and finishes
    EXPECT_EQ(CurrentScan().receiver.scanControlWord, protocol::ScanCmdResume);
    EXPECT_EQ(BarLong(L"BarType"), 0);
    ASSERT_TRUE(ReachResults());
    EXPECT_FALSE(EngineProc().Running());
    EXPECT_EQ(CurrentScan().params.ScanState, kScanFinished);
    EXPECT_EQ(CurrentScan().params.ThreatsDetected, 1);
    EXPECT_EQ(CurrentScan().params.ObjectsScanned, 4);
    EXPECT_EQ(BarLong(L"Value"), 1000);
    EXPECT_EQ(form->pages.prevFrame, screen::kScanning);
    EXPECT_EQ(form->LabelCaption(L"LabScanStatus"), L"TEXT_SCAN_COMPLETE");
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
    CurrentScan().receiver.scanControlWord = protocol::ScanCmdNone;
    GoAhead();
    ASSERT_TRUE(ReachScanning());
    ASSERT_TRUE(ReachResults());
    EXPECT_EQ(CurrentScan().params.ScanState, kScanFinished);
    EXPECT_EQ(CurrentScan().params.ThreatsDetected, 1);
    EXPECT_NE(form->LabelCaption(L"LabDetected").find(L"1"), std::wstring::npos);
}

}  // namespace
}  // namespace veltrane::app
