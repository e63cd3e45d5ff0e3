// The scan road end to end on the real window with the real page painters,
// the navigation and the real engine with the shipped databases, from the
// home page's run-scan button (the configuration holds an update of just
// now, so the button goes to the scan type page): the quick scan tile, the
// scope page's third box
// (a folder with clean files and the standard test file), go ahead, start,
// the initial-scan page, the scanning screen, and the scan done screen with
// the detection in its rows; from there the detailed information (the action
// queue in its results role) and the raw data with the scan's report. A
// custom scan that cannot start, and what its failed screen says; one that
// left objects unread without a threat, whose scan done screen never looks
// clean. And the processes screen from the Extras menu, with the program's
// own list part.
#include "app/core/interproc/mod_interproc.h"
#include "app/core/interproc/scan_session.h"
#include "app/core/scan/mod_scan.h"
#include "app/core/scan/scan_params_file.h"
#include "app/core/shared/child_runners.h"
#include "app/core/shared/mod_shared.h"
#include "app/core/config/mod_config.h"
#include "app/core/lang/mod_lang.h"
#include "app/core/shared/scan_location.h"
#include "app/core/threats/program_threats.h"
#include "app/mainwindow/main_list_part.h"
#include "libs/win32/program_paths.h"
#include "libs/comkit/late_binding.h"
#include "libs/win32/scoped_handles.h"
#include "suite/protocol/engine_messages.h"
#include "tests/mainpages/road_window.h"
#include "tests/mainwindow/program_folder_run.h"
#include "tests/support/program_folder.h"
#include "tests/support/settings_key.h"
#include "tests/support/temp_folder.h"
#include "tests/zelvor/zip_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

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
        window.Close();
        CloseScanParamsFile();
    }
    // The engine runs in `engineFolder` (this test's program folder by default).
    void Open(std::wstring engineFolder = {}) {
        if (engineFolder.empty()) engineFolder = program.path().wstring();
        vt::RoadWindow::Options options;
        options.showDialog = [this](int32_t dialogId) {
            if (dialogId == dialog::kAdvScan && customScanDialog) return customScanDialog();
            return messageAnswer;
        };
        // The program's list part, its texts the keys (the count with its
        // number) unless the program's language is loaded.
        options.listPart = [this](FrmMain& form) {
            if (programLanguage) return MakeMainListPart(form);
            return MakeMainListPart(form, [](const std::wstring& key) {
                return key == L"TEXT_PROCESS_COUNT" ? std::wstring(L"/RPL1/ running") : key;
            });
        };
        // The description pieces the painters draw, in order.
        options.textPart = [this](const std::wstring& key, int32_t piece) {
            paintedParts.push_back(key + L"#" + std::to_wstring(piece));
            return paintedParts.back();
        };
        options.browseFolder = [this](const std::wstring&) { return data.wpath(); };
        options.startEngine = [programFolder = engineFolder] {
            return StartEngineScan(programFolder, EngineProc(), HookedWnd());
        };
        // The program's configuration rows: updated just now, never scanned.
        options.configRow = [this](const std::wstring& key) {
            return key == L"LAST_UPDATE" ? lastUpdate : std::wstring();
        };
        ASSERT_NO_FATAL_FAILURE(window.Open(options));
        form = &window.Form();
        pages = &window.Pages();
    }
    bool Settled() { return window.Settled(); }
    bool On(int32_t frame, int32_t subFrame, DWORD timeout = 5000) { return window.On(frame, subFrame, timeout); }
    void Click(const wchar_t* name, int index) { window.Click(name, index); }
    // From the home page's run-scan button to the scan done screen: the quick
    // scan of the data folder with every extension.
    void WalkToTheResults() {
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
        ASSERT_NO_FATAL_FAILURE(StartToTheResults());
    }
    // From the home page's run-scan button through the scan type page's
    // custom scan to the before-scan page; the custom scan dialog goes
    // ahead with `folder` chosen (written where the dialog writes it).
    void WalkToACustomScan(const std::wstring& folder) {
        customScanDialog = [folder] {
            SetScanLocation(folder);
            return 1;
        };
        ASSERT_TRUE(On(screen::kMain, subscreen::kHome));
        Click(L"CmdMain", 3);  // run scan
        ASSERT_TRUE(On(screen::kMain, subscreen::kScanType));
        Click(L"OptBtnSet", 2);  // custom scan
        ASSERT_TRUE(On(screen::kMain, subscreen::kBeforeScan));
    }
    // From the before-scan page's start button through the scanning screen
    // to the results. The engine is held at its first object until the
    // scanning screen is shown: a short scan would otherwise pass it unseen.
    void StartToTheResults() {
        CurrentScan().receiver.scanControlWord = protocol::ScanCmdPause;
        Click(L"CmdMain", 3);  // start the scan
        ASSERT_TRUE(On(screen::kMain, subscreen::kInitScan));
        ASSERT_TRUE(On(screen::kScanning, 0, 15000));
        EXPECT_EQ(pages->Screens().LastFailure(), "");
        CurrentScan().receiver.scanControlWord = protocol::ScanCmdResume;
        ASSERT_TRUE(On(screen::kScanDone, 0, 60000));
    }
    int32_t messageAnswer = 4;  // every message box's answer (4: closed)
    std::function<int32_t()> customScanDialog;  // the custom scan dialog's part and answer
    bool programLanguage = false;
    std::vector<std::wstring> paintedParts;
    bool Painted(const std::wstring& part) const {
        return std::find(paintedParts.begin(), paintedParts.end(), part) != paintedParts.end();
    }
    std::wstring Caption(const wchar_t* name, int index) {
        comkit::Variant caption;
        if (FAILED(form->Ctl(name, index)->Get(L"Caption", &caption)) || caption.get().vt != VT_BSTR) return {};
        return caption.get().bstrVal ? caption.get().bstrVal : L"";
    }

    vt::ProgramFolder program{L"Engine.dll", L"System", L"trtexp.sys", L"config.sys", L"Libraries", L"Locales"};
    vt::TempFolder windowsRoot;
    vt::WindowsFolderOverride windows{windowsRoot.path()};
    vt::SettingsKey settings;
    vt::TempFolder data;
    const std::wstring lastUpdate = NowText();
    vt::RoadWindow window;
    FrmMain* form = nullptr;
    MainWindowPages* pages = nullptr;
};

TEST_F(PageRoadTest, FromTheHomePageToTheResultsWithTheDetection) {
    Open();
    ASSERT_NO_FATAL_FAILURE(WalkToTheResults());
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

    // The detailed information: the action queue screen in its results role.
    EXPECT_EQ(Caption(L"CmdMain", 1), L"BUTTON_DETAILED_INFORMATION");
    Click(L"CmdMain", 1);
    ASSERT_TRUE(On(screen::kActionQueue, 0));
    form->ObjectPaintEx(0);
    EXPECT_EQ(pages->Lists().LastFailure(), "");
    EXPECT_TRUE(IsWindowVisible(form->LVProcesses().Window()));
    EXPECT_EQ(Caption(L"CmdMain", 0), L"BUTTON_SCAN_DONE_GO_BACK2");
    EXPECT_EQ(Caption(L"CmdMain", 1), L"BUTTON_RAW_DATA");
    EXPECT_EQ(Caption(L"BtnOptional", 0), L"BUTTON_REFRESH_THREATLIST");
    EXPECT_EQ(form->ListModel().ColumnCount(), 4);
    // Its raw data: the scan's report, built on entry, with the way back to the results open.
    Click(L"CmdMain", 1);
    ASSERT_TRUE(On(screen::kRawData, 0));
    EXPECT_EQ(pages->Lists().LastFailure(), "");
    EXPECT_TRUE(IsWindowVisible(form->TxtProcesses().Window()));
    const std::wstring report = form->TxtProcesses().Text();
    EXPECT_NE(report.find(L"Veltrane"), std::wstring::npos) << std::string(report.begin(), report.end());
    EXPECT_NE(report.find(data.wpath()), std::wstring::npos) << std::string(report.begin(), report.end());
    comkit::Variant enabled;
    ASSERT_HRESULT_SUCCEEDED(form->Ctl(L"CmdMain", 1)->Get(L"Enabled", &enabled));
    EXPECT_NE(enabled.get().boolVal, VARIANT_FALSE);
    Click(L"CmdMain", 1);  // back to the results
    ASSERT_TRUE(On(screen::kActionQueue, 0));
    EXPECT_EQ(pages->Lists().LastFailure(), "");
}

// A detection the engine could not write to the threat database (a test
// fault refuses its row) is missing from the list: the scan done screen
// never says the scan completed, and the scan's report names the detection.
TEST_F(PageRoadTest, ADetectionMissingFromTheListNeverEndsACompletedScan) {
    const std::wstring threat = data.wpath() + L"\\threat.com";
    const vt::ScopedEnvironmentValue fault(L"VELTRANE_TEST_FAULT", L"threat-row-refuse:" + threat);
    Open();
    ASSERT_NO_FATAL_FAILURE(WalkToTheResults());
    form->ObjectPaintEx(0);  // the screen draws its texts from the second paint on
    EXPECT_EQ(pages->Screens().LastFailure(), "");
    EXPECT_EQ(CurrentScan().params.ThreatsDetected, 1);
    EXPECT_EQ(CurrentScan().params.ScanState, kScanFinished);
    ASSERT_EQ(CurrentScan().params.NotStoredDetections.size(), 1u);
    EXPECT_TRUE(CurrentScan().params.NotScannedObjects.empty());
    const std::wstring named = CurrentScan().params.NotStoredDetections[0];
    EXPECT_NE(named.find(threat + L" ("), std::wstring::npos) << std::string(named.begin(), named.end());
    EXPECT_EQ(form->LabelCaption(L"LabScanStatus"), L"TEXT_SCAN_NOT_FULLY_SCANNED");

    // The detailed information, then its raw data: the report names it on a
    // line of its own (its lines in order: appscan_rules_test).
    Click(L"CmdMain", 1);
    ASSERT_TRUE(On(screen::kActionQueue, 0));
    Click(L"CmdMain", 1);
    ASSERT_TRUE(On(screen::kRawData, 0));
    const std::wstring report = form->TxtProcesses().Text();
    EXPECT_NE(report.find(L"\r\n    " + named + L"\r\n"), std::wstring::npos) << std::string(report.begin(), report.end());
}

// The custom scan: the folder the custom scan dialog chose, written where
// the dialog writes it, is the folder the request names and the engine
// scans.
TEST_F(PageRoadTest, TheCustomScanScansTheFolderTheDialogChose) {
    Open();
    ASSERT_NO_FATAL_FAILURE(WalkToACustomScan(data.wpath() + L"\\"));
    EXPECT_EQ(CurrentScan().params.ScanType, kCustomScan);
    EXPECT_EQ(CurrentScan().params.LocationKind, kOnePath);
    EXPECT_EQ(CurrentScan().params.Targets, data.wpath() + L"\\*.*");
    // Every extension, as the dialog first offers (this program never showed it).
    CurrentScan().params.ScanAllExtensions = kOn;
    ASSERT_NO_FATAL_FAILURE(StartToTheResults());
    EXPECT_EQ(CurrentScan().params.ScanState, kScanFinished);
    EXPECT_EQ(CurrentScan().params.ObjectsScanned, 4);
    EXPECT_EQ(CurrentScan().params.ThreatsDetected, 1);
}

// A custom scan that found no threat but named objects it could not fully
// scan is not known to be clean, and its scan done screen never looks it: a
// folder whose only content is a clean ZIP holding a ZIP (the inner archive
// is not unpacked), and one whose only file a writer holds without sharing,
// against a clean folder's screen, read back from the window's surfaces.
TEST_F(PageRoadTest, AScanThatLeftSomethingUnreadNeverLooksClean) {
    constexpr uint32_t kGreen = 0x1CA323, kOrange = 0x0080FF;
    const auto pixel = [](uint32_t colour) {  // 0x00BBGGRR as the surfaces hold it
        return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    };
    const auto count = [&pixel](const forms::BackBuffer& surface, uint32_t colour, RECT area) {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) n += surface.PixelAt(x, y) == pixel(colour);
        return n;
    };
    struct Look {
        std::wstring heading;
        uint32_t headingColour = 0;
        int greenHeading = 0, orangeHeading = 0, orangeRows = 0;
        int greenShield = 0, amberShield = 0;  // pixels of the shield picture's colours
    };
    const auto scanAndLook = [&](const std::filesystem::path& folder) {
        Look look;
        Open();
        WalkToACustomScan(folder.wstring() + L"\\");
        CurrentScan().params.ScanAllExtensions = kOn;
        CurrentScan().params.ScanArchives = kOn;
        StartToTheResults();
        form->ObjectPaintEx(0);  // the screen draws its texts from the second paint on
        EXPECT_EQ(pages->Screens().LastFailure(), "");
        EXPECT_EQ(CurrentScan().params.ScanState, kScanFinished);
        EXPECT_EQ(CurrentScan().params.ThreatsDetected, 0);
        look.heading = form->LabelCaption(L"LabScanStatus");
        look.headingColour = form->Lab(L"LabScanStatus")->ForeColor();
        // The heading at top 90 from x 250; the result rows under it, above the buttons.
        look.greenHeading = count(form->Surface(), kGreen, {250, 90, 790, 135});
        look.orangeHeading = count(form->Surface(), kOrange, {250, 90, 790, 135});
        look.orangeRows = count(form->Surface(), kOrange, {250, 135, 790, 460});
        const forms::BackBuffer& shield = form->PicBox(0).Surface();
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 150; ++x) {
                const uint32_t p = shield.PixelAt(x, y);
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                look.greenShield += g > r + 60 && g > b + 60;
                look.amberShield += r > g + 40 && g > b + 60;
            }
        window.Close();
        return look;
    };

    vt::TempFolder clean, nested, held;
    clean.WriteFile(L"clean.txt", "nothing here");
    const std::string inner = vt::ZipWriter().AddStored("a.txt", "nothing here").Build();
    nested.WriteFile(L"clean.zip", vt::ZipWriter().AddStored("inner.zip", inner).Build());
    const std::filesystem::path heldFile = held.WriteFile(L"report.doc", "nothing here");
    const win32::ScopedHandle writer(
        CreateFileW(heldFile.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(writer) << GetLastError();

    const Look safe = scanAndLook(clean.path());
    EXPECT_TRUE(CurrentScan().params.NotScannedObjects.empty());
    EXPECT_EQ(safe.heading, L"TEXT_SCANNING_COMPLETED");
    EXPECT_EQ(safe.headingColour, kGreen);
    EXPECT_GT(safe.greenHeading, 20);
    EXPECT_EQ(safe.orangeRows, 0);
    EXPECT_GT(safe.greenShield, 1000);

    for (const vt::TempFolder* folder : {&nested, &held}) {
        SCOPED_TRACE(folder == &nested ? "a ZIP holding a ZIP" : "a file held by a writer");
        const Look look = scanAndLook(folder->path());
        EXPECT_EQ(CurrentScan().params.NotScannedObjects.size(), 1u);
        // A heading of its own in the warning colour, not the clean one's.
        EXPECT_EQ(look.heading, L"TEXT_SCAN_NOT_FULLY_SCANNED");
        EXPECT_NE(look.heading, safe.heading);
        EXPECT_EQ(look.headingColour, kOrange);
        EXPECT_EQ(look.greenHeading, 0);
        EXPECT_GT(look.orangeHeading, 20);
        // The status and action rows in the warning colour too.
        EXPECT_GT(look.orangeRows, 20);
        // The amber notice shield, never the safe one.
        EXPECT_EQ(look.greenShield, 0);
        EXPECT_GT(look.amberShield, 1000);
    }
}

// A custom scan that cannot start ends on the scan failed screen (a folder
// that is not there is never passed as a clean scan of nothing), and the
// screen says why: the location, which no engine was started for, or the
// engine that never answered.
struct FailedStart {
    const char* name;
    const wchar_t* folder;  // under the data folder
    bool engineThere;
    const wchar_t* says;
    const wchar_t* notSays;
};

void PrintTo(const FailedStart& c, std::ostream* out) { *out << c.name; }

class PageRoadFailedStart : public PageRoadTest, public ::testing::WithParamInterface<FailedStart> {};

TEST_P(PageRoadFailedStart, EndsOnTheScanFailedScreenSayingWhy) {
    const FailedStart& c = GetParam();
    vt::TempFolder noEngine;
    Open(c.engineThere ? std::wstring() : noEngine.wpath());
    ASSERT_NO_FATAL_FAILURE(WalkToACustomScan(data.wpath() + c.folder));
    CurrentScan().params.ScanAllExtensions = kOn;
    Click(L"CmdMain", 3);  // start the scan
    ASSERT_TRUE(On(screen::kScanFailed, 0, 15000));
    paintedParts.clear();
    form->ObjectPaintEx(0);
    EXPECT_EQ(pages->Screens().LastFailure(), "");
    EXPECT_FALSE(EngineProc().Running());
    EXPECT_EQ(CurrentScan().params.ObjectsScanned, 0);
    for (const wchar_t* piece : {L"#0", L"#1"}) {
        EXPECT_TRUE(Painted(c.says + std::wstring(piece))) << c.name;
        EXPECT_FALSE(Painted(c.notSays + std::wstring(piece))) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageRoadFailedStart,
    ::testing::Values(FailedStart{"FolderNotThere", L"\\gone\\", true, L"TDESC_SCAN_LOC_NOT_FOUND", L"TDESC_SCAN_LOAD_FAILED"},
                      FailedStart{"NoEngine", L"\\", false, L"TDESC_SCAN_LOAD_FAILED", L"TDESC_SCAN_LOC_NOT_FOUND"}),
    [](const ::testing::TestParamInfo<FailedStart>& info) { return std::string(info.param.name); });

// With the program's own configuration, language, threat lists and reports
// (so in a copy of this test in the program folder): the detection of the
// scan is listed on the detailed information, named in the raw data, and,
// once the results are left, in the last scan's report on the reports
// screen opened from the Settings menu.
TEST_F(PageRoadTest, TheDetectionInTheListsAndTheReports) {
    if (!vt::RunsInProgramFolder(program)) return;
    ASSERT_TRUE(Config().LoadConfig());
    settings.SetEngineDefaults();  // the configuration step's first-run defaults replaced them
    Config().RefreshSettings();
    Lang().OnTextsLoaded([] { LoadMalwareTypeTable(); });
    int32_t language = 1;
    ASSERT_TRUE(Lang().LoadLanguages(language));
    programLanguage = true;
    Open(win32::ProgramFolder());
    ASSERT_NO_FATAL_FAILURE(WalkToTheResults());
    ASSERT_EQ(CurrentScan().params.ThreatsDetected, 1);

    const auto listedFile = [this] {
        for (int32_t i = 1; i <= form->ListModel().Count(); ++i)
            if (form->ListModel().SubItem(i, 3).find(L"threat.com") != std::wstring::npos) return true;
        return false;
    };
    Click(L"CmdMain", 1);  // detailed information
    ASSERT_TRUE(On(screen::kActionQueue, 0));
    EXPECT_EQ(pages->Lists().LastFailure(), "");
    EXPECT_TRUE(listedFile());
    Click(L"CmdMain", 1);  // raw data
    ASSERT_TRUE(On(screen::kRawData, 0));
    const std::wstring raw = form->TxtProcesses().Text();
    EXPECT_NE(raw.find(L"threat.com"), std::wstring::npos) << std::string(raw.begin(), raw.end());

    // Leaving the results (yes, leave the threat for later) writes the report.
    Click(L"CmdMain", 0);
    ASSERT_TRUE(On(screen::kScanDone, 0));
    messageAnswer = 1;
    Click(L"CmdMain", 0);
    ASSERT_TRUE(On(screen::kMain, subscreen::kHomeEntry));
    Click(L"TabEx", 1);
    ASSERT_TRUE(On(screen::kMain, subscreen::kSettingsMenu));
    Click(L"OptBtnSet", 3);  // reports: the stored ones first
    ASSERT_TRUE(On(screen::kReports, 0));
    EXPECT_EQ(pages->Lists().LastFailure(), "");
    EXPECT_GE(form->ListModel().Count(), 1);
    EXPECT_EQ(Caption(L"BtnOptional", 0), L"BUTTON_LAST_SCAN");
    Click(L"BtnOptional", 0);  // the last scan's report
    win32::WaitWithMessages(200);
    const std::wstring report = form->TxtProcesses().Text();
    EXPECT_NE(report.find(L"threat.com"), std::wstring::npos) << std::string(report.begin(), report.end());
}

// The Extras menu's first tile: the processes screen lists this program's
// own process and counts the list; the refresh link lists them again.
TEST_F(PageRoadTest, ProcessesScreenListsThisProgramWithItsCount) {
    Open();
    ASSERT_TRUE(On(screen::kMain, subscreen::kHome));
    Click(L"TabEx", 2);
    ASSERT_TRUE(On(screen::kMain, subscreen::kExtrasMenu));
    Click(L"OptBtnSet", 0);
    ASSERT_TRUE(On(screen::kProcesses, 0));
    form->ObjectPaintEx(0);
    ASSERT_EQ(pages->Lists().LastFailure(), "");
    const auto listsThisProgram = [this] {
        for (int32_t i = 1; i <= form->ListModel().Count(); ++i)
            if (form->ListModel().SubItem(i, 1) == std::to_wstring(GetCurrentProcessId())) return true;
        return false;
    };
    EXPECT_TRUE(listsThisProgram());
    EXPECT_EQ(form->LabelCaption(L"LabProcessCount"), std::to_wstring(form->ListModel().Count()) + L" running");
    EXPECT_EQ(Caption(L"BtnOptional", 0), L"BUTTTON_REFRESH_PROCLIST");
    RECT list{};
    GetWindowRect(form->LVProcesses().Window(), &list);
    MapWindowPoints(nullptr, form->Window(), reinterpret_cast<POINT*>(&list), 2);
    EXPECT_EQ(list.bottom, 600 - 82);
    Click(L"BtnOptional", 0);  // refresh
    win32::WaitWithMessages(200);
    EXPECT_TRUE(listsThisProgram());
    EXPECT_EQ(form->LabelCaption(L"LabProcessCount"), std::to_wstring(form->ListModel().Count()) + L" running");
    Click(L"CmdMain", 0);  // back to the Extras menu
    ASSERT_TRUE(On(screen::kMain, subscreen::kExtrasMenu));
}

}  // namespace
}  // namespace veltrane::app::pages
