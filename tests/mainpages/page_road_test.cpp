// The scan road end to end on the real window with the real page painters,
// the navigation and the real engine with the shipped databases, from the
// home page's run-scan button (the configuration holds an update of just
// now, so the button goes to the scan type page): the quick scan tile, the
// scope page's third box
// (a folder with clean files and the standard test file), go ahead, start,
// the initial-scan page, the scanning screen, and the scan done screen with
// the detection in its rows.
#include "app/core/interproc/mod_interproc.h"
#include "app/core/interproc/scan_session.h"
#include "app/core/scan/mod_scan.h"
#include "app/core/scan/scan_params_file.h"
#include "app/core/shared/app_resource_bag.h"
#include "app/core/shared/child_runners.h"
#include "app/core/shared/mod_shared.h"
#include "app/mainpages/page_surface_adapter.h"
#include "app/mainwindow/main_navigation.h"
#include "libs/win32/message_pump.h"
#include "tests/common/com_test_support.h"
#include "tests/mainwindow/window_test_helpers.h"
#include "tests/support/program_folder.h"
#include "tests/support/settings_key.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace veltrane::app::pages {
namespace {

namespace vt = veltrane::testing;

using veltrane::testing::ClickWindowCentre;

class PageRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings.SetEngineDefaults();
        for (int i = 0; i < 3; ++i) data.WriteFile(L"clean" + std::to_wstring(i) + L".txt", "nothing here");
        data.WriteFile(L"threat.com", vt::StandardTestFileBytes());
        ASSERT_TRUE(OpenScanParamsFile());
    }
    void TearDown() override {
        EngineProc().Terminate();
        if (form && form->Loaded()) form->Unload();
        pages.reset();
        navigation.reset();
        form.reset();
        CloseScanParamsFile();
    }
    void Open() {
        const std::wstring programFolder = program.path().wstring();
        FrmMain::Services services;
        services.text = [](const std::wstring& key) { return key; };
        services.picture = [](LONG id) {
            comkit::ComPtr<IUnknown> picture;
            if (FAILED(GetAppPicture(id, picture))) return comkit::ComPtr<IUnknown>();
            return picture;
        };
        services.startPages = [] { return PageState{screen::kMain, subscreen::kHome, 10, 1}; };
        services.hookWindow = [this](HWND button) { return HookWindow(button, false, form.get()); };
        services.unhookWindow = [] { UnhookWindow(); };
        form = std::make_unique<FrmMain>(services);
        MainNavigation::Seams seams;
        seams.playSound = [](const std::wstring&) {};
        seams.text = [](const std::wstring& key) { return key; };
        seams.showDialog = [](int32_t) { return 4; };
        seams.browseFolder = [this](const std::wstring&) { return data.wpath(); };
        seams.startEngine = [programFolder] { return StartEngineScan(programFolder, EngineProc(), HookedWnd()); };
        seams.configRow = [this](const std::wstring& key) { return ConfigRow(key); };
        navigation = std::make_unique<MainNavigation>(*form, seams);
        navigation->Attach();
        PageSources sources = ProgramPageSources();
        sources.text = [](const std::wstring& key) { return key; };
        sources.textPart = [](const std::wstring& key, int32_t piece) { return key + L"#" + std::to_wstring(piece); };
        sources.configRow = [this](const std::wstring& key) { return ConfigRow(key); };
        sources.pendingThreats = [] { return std::optional<int32_t>(0); };
        sources.settings = [] { return PageSettings{1, 1, 0, 0, 0}; };
        sources.showScanStatus = [this] { navigation->Monitor().ShowScanStatus(); };
        pages = std::make_unique<MainWindowPages>(*form, sources, [this](int32_t subFrame, bool) {
            navigation->PaintStandInPage(screen::kMain, subFrame);
        });
        pages->Install();
        forms::FormOptions options;
        options.style = WS_POPUP | WS_CLIPCHILDREN;
        options.position = POINT{40, 40};
        ASSERT_TRUE(form->Load(L"Veltrane", 806, 600, options));
        form->Show();
        ASSERT_TRUE(Settled());
    }
    // The program's configuration rows: updated just now, never scanned.
    std::wstring ConfigRow(const std::wstring& key) const { return key == L"LAST_UPDATE" ? lastUpdate : std::wstring(); }
    bool Settled(DWORD timeout = 5000) {
        return win32::WaitUntil([this] { return !form->Sliding() && form->Enabled(); }, timeout);
    }
    bool On(int32_t frame, int32_t subFrame, DWORD timeout = 5000) {
        return win32::WaitUntil(
            [&] {
                return form->pages.activeFrame == frame && (frame != screen::kMain || form->pages.activeSubFrame == subFrame) &&
                       !form->Sliding();
            },
            timeout);
    }
    void Click(const wchar_t* name, int index) {
        forms::HostedControl* control = form->Ctl(name, index);
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->Visible()) << "not shown by its page";
        ClickWindowCentre(control->Window());
    }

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
    const std::wstring lastUpdate = NowText();
    std::unique_ptr<FrmMain> form;
    std::unique_ptr<MainNavigation> navigation;
    std::unique_ptr<MainWindowPages> pages;
};

TEST_F(PageRoadTest, FromTheHomePageToTheResultsWithTheDetection) {
    Open();
    ASSERT_EQ(pages->TabArea().LastFailure(), "");
    ASSERT_TRUE(On(screen::kMain, subscreen::kHome));
    Click(L"CmdMain", 3);  // run scan
    ASSERT_TRUE(On(screen::kMain, subscreen::kScanType));
    Click(L"OptBtnSet", 0);  // quick scan
    ASSERT_TRUE(On(screen::kMain, subscreen::kQuickScanScope));
    {
        // A specific folder, with the pointer on the box (the box asks where
        // it is); the browser answers with the data folder.
        forms::HostedControl* specific = form->Ctl(L"ChBox", 2);
        ASSERT_TRUE(specific && specific->Visible());
        RECT box{};
        GetClientRect(specific->Window(), &box);
        POINT pointer{box.right / 2, box.bottom / 2};
        ClientToScreen(specific->Window(), &pointer);
        SetCursorPos(pointer.x, pointer.y);
        ClickWindowCentre(specific->Window());
    }
    ASSERT_TRUE(Settled());
    EXPECT_FALSE(form->LabelCaption(L"LabBox").empty());
    form->ObjectPaintEx(0);  // a layout pass keeps the choice
    EXPECT_FALSE(form->LabelCaption(L"LabBox").empty());
    Click(L"CmdMain", 3);  // go ahead
    ASSERT_TRUE(On(screen::kMain, subscreen::kBeforeScan));
    EXPECT_EQ(CurrentScan().params.ScanType, kQuickScan);
    EXPECT_EQ(CurrentScan().params.LocationKind, 1);
    // The request of this test's folder with every extension (the program's
    // preset sources are not here).
    AdvancedScanChoices choices;
    choices.scanAllExtensions = true;
    SetupAdvancedScan(CurrentScan().params, data.wpath() + L"\\", choices, ScanPresetSources());
    Click(L"CmdMain", 3);  // start the scan
    ASSERT_TRUE(On(screen::kMain, subscreen::kInitScan));
    // The scanning screen, then the results (a short scan passes quickly).
    bool sawScanning = false;
    ASSERT_TRUE(win32::WaitUntil(
        [&] {
            if (form->pages.activeFrame == screen::kScanning) {
                sawScanning = true;
                EXPECT_EQ(pages->Screens().LastFailure(), "");
            }
            return form->pages.activeFrame == screen::kScanDone && !form->Sliding();
        },
        60000));
    EXPECT_TRUE(sawScanning);
    form->ObjectPaintEx(0);  // the screen draws its texts from the second paint on
    EXPECT_EQ(pages->Screens().LastFailure(), "");
    EXPECT_EQ(CurrentScan().params.ThreatsDetected, 1);
    EXPECT_EQ(CurrentScan().params.ScanState, kScanFinished);
    EXPECT_EQ(form->LabelCaption(L"LabScanStatus"), L"TEXT_SCANNING_COMPLETED");
    // No automatic handling: the user acts on the detection.
    VARIANT caption;
    VariantInit(&caption);
    ASSERT_TRUE(SUCCEEDED(form->Ctl(L"CmdMain", 2)->Get(L"Caption", &caption)));
    ASSERT_EQ(caption.vt, VT_BSTR);
    EXPECT_EQ(std::wstring(caption.bstrVal), L"BUTTON_TAKE_ACTION");
    VariantClear(&caption);
    const RECT shield = form->PicBox(0).Place();
    EXPECT_EQ(shield.left, 40);
    EXPECT_EQ(shield.top, 142);
}

}  // namespace
}  // namespace veltrane::app::pages
