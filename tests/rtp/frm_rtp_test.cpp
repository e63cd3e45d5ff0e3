// FrmRTP with the real engine, as the program runs it (the request file kept
// open, the engine started on the window's hooked button), and with a "-r"
// stand-in for the failures: every text for each outcome and settings pair,
// a detection the engine could not act on, a scan that left something
// unread, the two failures, closing in each state before the outcome, and
// the window's pixels read back from its own surfaces.
#include "app/core/interproc/scan_session.h"
#include "app/core/scan/mod_scan.h"
#include "app/core/scan/scan_params_file.h"
#include "app/dialogs/rtp/frm_rtp.h"
#include "app/dialogs/rtp/rtp_pending_check.h"
#include "app/core/listview/list_view_control.h"
#include "app/core/threats/threat_actions.h"
#include "outside/dbaccess/db_access.h"
#include "outside/dbaccess/sql_text.h"
#include "tests/controls/button_form.h"
#include "libs/win32/scoped_handles.h"
#include "suite/text/list_text.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/mainwindow/window_test_helpers.h"
#include "tests/receiver/detection_rows.h"
#include "tests/support/program_folder.h"
#include "tests/support/settings_key.h"
#include "tests/support/temp_folder.h"
#include "tests/zelvor/zip_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

using namespace veltrane;
using namespace veltrane::app;
using namespace veltrane::app::rtp;
using namespace veltrane::testing;

namespace {

// The industry's standard test file, assembled so this source is not one.
std::string TestFileBytes() {
    return std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$") + "EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";
}

std::wstring Key(const std::wstring& key) { return L"<" + key + L">"; }

// The texts are their keys, so each check names the key shown.
std::wstring TextOf(const std::wstring& key) { return key == L"CMENU_OBJECT" ? L"<CMENU_OBJECT /RPL1/>" : Key(key); }

std::filesystem::path TestsFolder() {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    return std::filesystem::path(std::wstring(self, length)).parent_path();
}

void Pump(DWORD ms) {
    const DWORD start = GetTickCount();
    MSG message;
    while (GetTickCount() - start < ms) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) return false;
        Pump(20);
    }
    return true;
}

constexpr uint32_t Rgb(int r, int g, int b) { return static_cast<uint32_t>((r << 16) | (g << 8) | b); }

bool HasPixel(const WindowPixels& surface, RECT area, uint32_t colour) {
    for (int y = area.top; y < area.bottom && y < surface.height(); ++y)
        for (int x = area.left; x < area.right && x < surface.width(); ++x)
            if (surface.At(x, y) == colour) return true;
    return false;
}

// The outcome shield in the status box, told by its most saturated pixel:
// green (61, nothing found), amber (60, threats) or red (59, at risk: the
// scan failed). None when too little of a picture shows.
enum class Shield { None, Green, Amber, Red };
Shield ShieldIn(HWND statusBox) {
    const WindowPixels picture(statusBox);
    int drawn = 0, spread = 0;
    uint32_t strongest = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const uint32_t p = picture.At(x, y);
            if (p != Rgb(240, 240, 240)) ++drawn;
            const int s = std::max({Red(p), Green(p), Blue(p)}) - std::min({Red(p), Green(p), Blue(p)});
            if (s > spread) spread = s, strongest = p;
        }
    if (drawn <= 400 || spread <= 40) return Shield::None;
    const int r = Red(strongest), g = Green(strongest), b = Blue(strongest);
    if (g > r + 40) return Shield::Green;
    if (r > g + 40 && std::abs(g - b) < 20) return Shield::Red;
    if (r > g + 20 && g > b + 20) return Shield::Amber;
    return Shield::None;
}

class FrmRtpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_HRESULT_SUCCEEDED(libraries_.registration());
        settings_.SetEngineDefaults();
        ClearDetectionRows(program_.path(), L"MALQUEUE");
        ClearDetectionRows(program_.path(), L"AVSCAN");
        ASSERT_TRUE(OpenScanParamsFile());
        engineFolder_ = program_.path().wstring();
    }
    void TearDown() override {
        if (form_ && form_->Loaded()) form_->Unload();
        form_.reset();
        engine_.Terminate();
        CloseScanParamsFile();
    }

    RtpServices Services() {
        RtpServices s;
        s.text = [this](const std::wstring& key) { return text_(key); };
        s.playSound = [this](const std::wstring& name) { sounds_.push_back(name); };
        s.settings = [this] { return actions_; };
        s.scanLocation = [this] { return location_; };
        s.startEngineScan = [this](HWND button) {
            ++starts_;
            // Arrives while StartEngineScan waits for the hand-shake.
            if (closeWhileStarting_) PostMessageW(form_->Window(), WM_CLOSE, 0, 0);
            startResult_ = StartEngineScan(engineFolder_, engine_, button);
            return *startResult_;
        };
        s.scanFinished = [] { return CurrentScan().params.ScanState == kScanFinished; };
        s.threatsDetected = [] { return CurrentScan().params.ThreatsDetected; };
        s.notFullyScanned = [] { return CurrentScan().params.NotScannedObjects.size(); };
        s.notQueued = [this] {
            std::vector<std::wstring> objects;
            for (const std::wstring& message : CurrentScan().params.NotStoredDetections)
                objects.push_back(NotQueuedObject(message, text_(L"TEXT_NOT_STORED_DETECTION")));
            return objects;
        };
        s.achievedAction = [this](const std::wstring& location) {
            db::DbAccess db;
            if (!db.OpenDatabase2((program_ / L"trtexp.sys").wstring(), L"", L"KWDvirlx4"))
                return AchievedAction::Unknown;
            return AchievedActionInLocation(db, location, ArchiveReaders(program_.path().wstring()));
        };
        s.engine = &engine_;
        s.stopEngineScan = [this](ClassExec& engine) {
            visibleAtStop_ = form_ && IsWindowVisible(form_->Window());
            ++stops_;
            return StopEngineScan(engine, 10000);
        };
        return s;
    }

    // Loads and shows the window on the location, as start-up prepares it.
    void Open(const std::wstring& location, ActionSettings actions = {}) {
        location_ = location;
        actions_ = actions;
        settings_.SetEngineDefaults(actions.autoClean == 1, actions.quarantine == 1);
        settings_.SetDword(L"Language", engineLanguage_);
        ResetScanParams();
        SetupPathScan(location_);
        form_ = std::make_unique<FrmRtp>(Services());
        forms::FormOptions options;
        options.style = WS_POPUP;
        ASSERT_TRUE(form_->Load(L"", 450, 280, options));
        form_->Show();
        form_->ObjectPaintEx(0);
    }

    bool WaitForOutcome(DWORD timeoutMs = 60000) {
        return PumpUntil([this] { return IsFinal(form_->State()); }, timeoutMs);
    }

    // The stand-in engine in a folder of its own.
    void UseStandIn(const char* mode) {
        std::filesystem::copy_file(TestsFolder() / "rtp_stub_engine.exe", standIn_.path() / "Engine.dll",
                                   std::filesystem::copy_options::overwrite_existing);
        std::ofstream(standIn_.path() / "stub-mode.txt") << mode;
        engineFolder_ = standIn_.wpath();
    }

    std::wstring Caption(const forms::Label* label) const { return label ? label->Caption() : L"(no label)"; }

    // What the window shows once the scan of a location has ended, read
    // back from its own surfaces.
    struct Look {
        RtpState state = RtpState::Waiting;
        std::wstring status, outcome;
        bool statusGreen = false, statusOrange = false, statusRed = false;
        Shield shield = Shield::None;
        LONG barType = -1;
    };
    Look ScanAndLook(const std::wstring& location) {
        Look look;
        Open(location);
        if (!WaitForOutcome()) return look;
        form_->ObjectPaintEx(0);
        Pump(100);
        const WindowPixels surface(form_->Window());
        const RECT statusLine{110, 60, form_->ScaleWidth(), 84};
        look.state = form_->State();
        look.status = Caption(form_->StatusLabel());
        look.outcome = Caption(form_->OutcomeLabel());
        look.statusGreen = HasPixel(surface, statusLine, Rgb(35, 163, 28));
        look.statusOrange = HasPixel(surface, statusLine, Rgb(255, 128, 0));
        look.statusRed = HasPixel(surface, statusLine, Rgb(255, 16, 32));
        look.shield = ShieldIn(form_->StatusBox().Window());
        look.barType = form_->ProgressBarType();
        form_->Unload();
        return look;
    }

    WindowLibraries libraries_;
    ComApartment apartment_;
    ProgramFolder program_{L"Engine.dll", L"System", L"trtexp.sys", L"Libraries", L"Locales"};
    TempFolder windowsRoot_;
    WindowsFolderOverride windows_{windowsRoot_.path()};
    SettingsKey settings_;
    TempFolder data_;
    TempFolder standIn_;
    ClassExec engine_;
    std::wstring engineFolder_;
    std::wstring location_;
    ActionSettings actions_;
    DWORD engineLanguage_ = 1;  // the language the engine names things in
    std::function<std::wstring(const std::wstring&)> text_ = &TextOf;
    std::vector<std::wstring> sounds_;
    int starts_ = 0, stops_ = 0;
    bool visibleAtStop_ = true;
    bool closeWhileStarting_ = false;
    std::optional<bool> startResult_;
    std::unique_ptr<FrmRtp> form_;
};

struct TargetCase {
    const char* name;
    bool folder;
    bool threat;
};

// Every settings pair on a folder with the test file and a clean file, on the
// test file alone and on a clean file: the texts, and what happened to the file.
TEST_F(FrmRtpTest, EveryTextForEachCaseAndSettingsPair) {
    const struct {
        ActionSettings actions;
        const wchar_t* defaultAction;
        const wchar_t* infected;
        bool fileStays;
    } pairs[] = {
        {{1, 0}, L"CMENU_DEF_ACTION_REMOVE", L"CMENU_REMOVED", false},
        {{0, 1}, L"CMENU_DEF_ACTION_QUA", L"CMENU_QUARD", false},
        // Both on: the default-action line cannot name one, and the engine
        // quarantines; the outcome says what it did.
        {{1, 1}, L"CMENU_DEF_ACTION_TOBETAKEN", L"CMENU_QUARD", false},
        {{0, 0}, L"CMENU_DEF_ACTION_TOBETAKEN", L"CMENU_ADDED_TO_Q", true},
    };
    const TargetCase targets[] = {{"folder", true, true}, {"file", false, true}, {"clean", false, false}};
    int run = 0;
    for (const auto& pair : pairs) {
        for (const TargetCase& target : targets) {
            SCOPED_TRACE(::testing::Message() << target.name << " " << pair.actions.autoClean << "/"
                                            << pair.actions.quarantine);
            const std::wstring folder = L"run" + std::to_wstring(++run);
            data_.WriteFile(folder + L"\\clean.txt", "nothing here");
            if (target.threat) data_.WriteFile(folder + L"\\eicar.com", TestFileBytes());
            const std::filesystem::path base = data_.path() / folder;
            const std::wstring location = target.folder   ? base.wstring() + L"\\*.*"
                                          : target.threat ? (base / L"eicar.com").wstring()
                                                          : (base / L"clean.txt").wstring();
            ClearDetectionRows(program_.path(), L"MALQUEUE");
            Open(location, pair.actions);
            EXPECT_EQ(form_->State(), RtpState::Waiting);
            EXPECT_EQ(Caption(form_->StatusLabel()), Key(L"TEXT_DRR_PLEASE_WAIT"));
            EXPECT_EQ(form_->ButtonCaption(), Key(L"BUTTON_DRR_CANCEL"));
            EXPECT_EQ(Caption(form_->ActionLabel()), Key(pair.defaultAction));
            std::wstring shown = location;
            if (shown.size() >= 34) shown = shown.substr(0, 15) + L"..." + shown.substr(shown.size() - 15);
            if (target.folder) shown.resize(shown.size() - 3);
            EXPECT_EQ(Caption(form_->ObjectLabel()), L"<CMENU_OBJECT " + shown + L">");
            EXPECT_EQ(Caption(form_->OutcomeLabel()), L"");

            ASSERT_TRUE(WaitForOutcome());
            EXPECT_EQ(form_->ButtonCaption(), Key(L"BUTTON_CLOSE"));
            EXPECT_EQ(form_->ProgressValue(), 1000);
            if (target.threat) {
                EXPECT_EQ(form_->State(), RtpState::Infected);
                EXPECT_EQ(Caption(form_->StatusLabel()),
                          Key(target.folder ? L"TEXT_DRR_DIR_INFECTED" : L"TEXT_DRR_OBJ_INFECTED"));
                EXPECT_EQ(Caption(form_->OutcomeLabel()), Key(pair.infected));
                EXPECT_EQ(form_->StatusLabel()->ForeColor(), kStatusRed);
                EXPECT_EQ(form_->ProgressBarType(), 1);
                EXPECT_EQ(std::filesystem::exists(base / L"eicar.com"), pair.fileStays);
                const auto rows = ReadDetectionRows(program_.path(), L"MALQUEUE");
                ASSERT_EQ(rows.size(), 1u);
                EXPECT_EQ(rows[0].action, pair.fileStays                                      ? L"0"
                                          : pair.actions.autoClean && !pair.actions.quarantine ? L"1"
                                                                                               : L"2");
            } else {
                EXPECT_EQ(form_->State(), RtpState::Clean);
                EXPECT_EQ(Caption(form_->StatusLabel()), Key(L"TEXT_DRR_NO_DETECTIONS"));
                EXPECT_EQ(Caption(form_->OutcomeLabel()), Key(L"CMENU_NOTHINGTOCLEAN"));
                EXPECT_EQ(form_->StatusLabel()->ForeColor(), kStatusGreen);
                EXPECT_EQ(form_->ProgressBarType(), 0);
                EXPECT_TRUE(ReadDetectionRows(program_.path(), L"MALQUEUE").empty());
            }
            EXPECT_TRUE(std::filesystem::exists(base / L"clean.txt"));
            EXPECT_FALSE(engine_.Running());
            form_->Unload();
            EXPECT_FALSE(form_->Loaded());
        }
    }
    EXPECT_EQ(sounds_.front(), L"__load.wav");
}

// Auto-clean on, but the file is held open without delete sharing: the
// engine cannot remove it and files it as pending, and the window says so.
// The results a main window may have open meanwhile are not this scan's to
// touch: it files into the queue only.
TEST_F(FrmRtpTest, AFileTheEngineCouldNotActOnIsAddedToTheQueue) {
    data_.WriteFile(L"held\\eicar.com", TestFileBytes());
    const std::filesystem::path file = data_.path() / L"held" / L"eicar.com";
    const std::wstring openResult = (data_.path() / L"elsewhere.com").wstring();
    {
        db::DbAccess db;
        ASSERT_TRUE(db.OpenDatabase2((program_ / L"trtexp.sys").wstring(), L"", L"KWDvirlx4"));
        ASSERT_TRUE(db.AddRecord(L"AVSCAN", L"MALNAME,MALARCH,MALPATH,AVACTION",
                                 db::SqlValueList({L"EICAR.Test.File", L"0", openResult, L"0"})));
    }
    HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Open(file.wstring(), {1, 0});
    ASSERT_TRUE(WaitForOutcome());
    CloseHandle(held);
    EXPECT_EQ(form_->State(), RtpState::Infected);
    EXPECT_EQ(Caption(form_->OutcomeLabel()), Key(L"CMENU_ADDED_TO_Q"));
    EXPECT_TRUE(std::filesystem::exists(file));
    const auto rows = ReadDetectionRows(program_.path(), L"MALQUEUE");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].action, L"0");
    const auto results = ReadDetectionRows(program_.path(), L"AVSCAN");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].path, openResult);
}

// A plain file named "a.zip^^^m.com" beside the archive "a.zip" that holds
// the member "m.com": two detections of one path text. The scan counts two,
// the queue keeps a row for each, and each row's removal takes its own file
// and leaves the other row queued.
TEST_F(FrmRtpTest, APlainFileAndAMemberOfOnePathAreTwoQueuedThreats) {
    ZipWriter zip;
    zip.AddDeflated("m.com", TestFileBytes());  // deflated: the archive itself holds no test file
    const std::filesystem::path archive = data_.WriteFile(L"pair\\a.zip", zip.Build());
    const std::filesystem::path plain = data_.WriteFile(L"pair\\a.zip^^^m.com", TestFileBytes());
    Open((data_.path() / L"pair").wstring() + L"\\*.*", {0, 0});
    ASSERT_TRUE(WaitForOutcome());
    EXPECT_EQ(form_->State(), RtpState::Infected);
    EXPECT_EQ(CurrentScan().params.ThreatsDetected, 2);
    EXPECT_EQ(Caption(form_->OutcomeLabel()), Key(L"CMENU_ADDED_TO_Q"));
    const auto rows = ReadDetectionRows(program_.path(), L"MALQUEUE");
    ASSERT_EQ(rows.size(), 2u);
    std::set<std::wstring> kinds;
    for (const auto& row : rows) {
        EXPECT_EQ(row.path, plain.wstring());
        EXPECT_EQ(row.action, L"0");
        kinds.insert(row.archive);
    }
    EXPECT_EQ(kinds, (std::set<std::wstring>{L"0", L"1"}));
    form_->Unload();

    // Removal of each from the queue, the member's first: it takes the archive,
    // then the plain file's row takes the plain file.
    db::DbAccess db;
    ASSERT_TRUE(db.OpenDatabase2((program_ / L"trtexp.sys").wstring(), L"", L"KWDvirlx4"));
    classification::MalwareTypeTable types;
    types.LoadMalwareTypeTable([](std::wstring_view key) { return std::wstring(key); });
    ThreatActions actions(db, program_.path().wstring(), &TextOf, types);
    HiddenListWindow window;
    ListViewControl list(window.list());
    for (const wchar_t* kind : {L"1", L"0"}) {
        SCOPED_TRACE(::testing::Message() << "MALARCH " << (kind[0] == L'1' ? "1" : "0"));
        actions.FillThreatList(list, ThreatSource::Queue);
        int32_t index = 0;
        for (int32_t i = 1; i <= list.Count(); ++i)
            if (TagInArchive(list.Tag(i)) == (kind[0] == L'1')) index = i;
        ASSERT_NE(index, 0);
        EXPECT_EQ(actions.ApplySelectedAction(list, index, true, true), ThreatActions::SelectedAction::Done);
        EXPECT_EQ(std::filesystem::exists(archive), false);
        EXPECT_EQ(std::filesystem::exists(plain), kind[0] == L'1');
        const auto left = ReadDetectionRows(program_.path(), L"MALQUEUE");
        ASSERT_EQ(left.size(), kind[0] == L'1' ? 1u : 0u);
        if (!left.empty()) EXPECT_EQ(left[0].archive, L"0");
    }
}

// A scan that found no threat but named objects it could not fully scan is
// not known to be clean, and never looks it: a folder whose only content is
// a clean ZIP holding a ZIP (the inner archive is not unpacked), and one
// whose only file a writer holds without sharing, against a clean folder's
// look, with the shipped English and German texts.
TEST_F(FrmRtpTest, AScanThatLeftSomethingUnreadNeverLooksClean) {
    data_.WriteFile(L"clean\\clean.txt", "nothing here");
    data_.WriteFile(L"nested\\clean.zip",
                    ZipWriter().AddStored("inner.zip", ZipWriter().AddStored("a.txt", "nothing here").Build()).Build());
    const std::filesystem::path heldFile = data_.WriteFile(L"held\\report.doc", "nothing here");
    const win32::ScopedHandle writer(
        CreateFileW(heldFile.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(writer) << GetLastError();
    const auto folder = [this](const wchar_t* name) { return (data_.path() / name).wstring() + L"\\*.*"; };

    for (int language : {1, 2}) {
        SCOPED_TRACE(language == 1 ? "English" : "German");
        const auto texts = ShippedTexts(language);
        ASSERT_FALSE(texts.empty());
        text_ = [&texts](const std::wstring& key) {
            const auto found = texts.find(key);
            return found == texts.end() ? Key(key) : found->second;
        };
        const Look clean = ScanAndLook(folder(L"clean"));
        ASSERT_EQ(clean.state, RtpState::Clean);
        EXPECT_TRUE(clean.statusGreen);
        EXPECT_EQ(clean.shield, Shield::Green);
        EXPECT_EQ(clean.barType, 0);

        for (const wchar_t* name : {L"nested", L"held"}) {
            SCOPED_TRACE(::testing::PrintToString(std::wstring(name)));
            const Look look = ScanAndLook(folder(name));
            EXPECT_EQ(look.state, RtpState::NotFullyScanned);
            EXPECT_EQ(CurrentScan().params.NotScannedObjects.size(), 1u);
            // Its own status line in the warning colour, not the clean one's.
            EXPECT_EQ(look.status, texts.at(L"TEXT_DRR_NOT_FULLY_SCANNED"));
            EXPECT_NE(look.status, clean.status);
            EXPECT_FALSE(look.statusGreen);
            EXPECT_FALSE(look.statusRed);
            EXPECT_TRUE(look.statusOrange);
            // The amber notice shield, never the clean one; the paused scan's yellow bar.
            EXPECT_NE(look.shield, clean.shield);
            EXPECT_EQ(look.shield, Shield::Amber);
            EXPECT_EQ(look.barType, 2);
            // Where the objects are named, with their number.
            EXPECT_EQ(look.outcome, ReplacePlaceholder(texts.at(L"CMENU_NOT_FULLY_SCANNED"), L"1"));
        }
    }
    EXPECT_TRUE(ReadDetectionRows(program_.path(), L"MALQUEUE").empty());
}

// A detection whose row the threat database refused (a test fault) has no
// place in the queue: the window never says the threats were added, but
// that one could not be, and names it (path and threat), with the shipped
// English and German texts. The other detection's row is in the queue.
TEST_F(FrmRtpTest, ADetectionNotAddedToTheQueueIsNamed) {
    data_.WriteFile(L"two\\a.com", TestFileBytes());
    const std::wstring refused = data_.WriteFile(L"two\\b.com", TestFileBytes()).wstring();
    const ScopedEnvironmentValue fault(L"VELTRANE_TEST_FAULT", L"threat-row-refuse:" + refused);
    for (DWORD language : {1u, 2u}) {
        SCOPED_TRACE(language == 1 ? "English" : "German");
        const auto texts = ShippedTexts(static_cast<int>(language));
        ASSERT_FALSE(texts.empty());
        text_ = [&texts](const std::wstring& key) {
            const auto found = texts.find(key);
            return found == texts.end() ? Key(key) : found->second;
        };
        engineLanguage_ = language;
        ClearDetectionRows(program_.path(), L"MALQUEUE");
        const Look look = ScanAndLook((data_.path() / L"two").wstring() + L"\\*.*");
        EXPECT_EQ(look.state, RtpState::NotQueued);
        EXPECT_EQ(CurrentScan().params.ThreatsDetected, 2);
        EXPECT_EQ(look.status, texts.at(L"TEXT_DRR_DIR_INFECTED"));
        EXPECT_TRUE(look.statusRed);
        EXPECT_EQ(look.outcome, texts.at(L"CMENU_NOT_ADDED_TO_Q") + L"\r\n" + ShortenPath(refused) + L" (EICAR.Test.File)");
        EXPECT_NE(look.outcome, texts.at(L"CMENU_ADDED_TO_Q"));
        const auto rows = ReadDetectionRows(program_.path(), L"MALQUEUE");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_NE(rows[0].path.find(L"a.com"), std::wstring::npos);
    }
}

TEST_F(FrmRtpTest, NoEngineOrNoHandshakeIsThePlainFailure) {
    data_.WriteFile(L"x\\a.txt", "nothing here");
    const std::wstring file = (data_.path() / L"x" / L"a.txt").wstring();
    for (const char* mode : {"missing", "silent"}) {
        SCOPED_TRACE(mode);
        if (std::string(mode) == "missing") engineFolder_ = standIn_.wpath();  // no Engine.dll there
        else UseStandIn(mode);
        Open(file);
        const COLORREF before = form_->StatusLabel()->ForeColor();
        ASSERT_TRUE(WaitForOutcome(20000));
        EXPECT_EQ(form_->State(), RtpState::Failed);
        EXPECT_EQ(Caption(form_->StatusLabel()), Key(L"TEXT_DRR_FAILED"));
        EXPECT_EQ(Caption(form_->OutcomeLabel()), Key(L"CMENU_ERROR_SCAN"));
        EXPECT_EQ(form_->ButtonCaption(), Key(L"BUTTON_CLOSE"));
        // A failure never looks like success: the at-risk shield (59).
        EXPECT_EQ(ShieldIn(form_->StatusBox().Window()), Shield::Red);
        // No colour change, the bar untouched and hidden.
        EXPECT_EQ(form_->StatusLabel()->ForeColor(), before);
        forms::HostedControl* bar = form_->Control(L"ProgrLoad");
        ASSERT_NE(bar, nullptr);
        EXPECT_FALSE(bar->Visible());
        EXPECT_EQ(form_->ProgressBarType(), 0);
        form_->Unload();
    }
}

TEST_F(FrmRtpTest, AnEngineThatEndsWithoutTheFinalMessageIsTheRedFailure) {
    data_.WriteFile(L"x\\a.txt", "nothing here");
    UseStandIn("crash");
    Open((data_.path() / L"x" / L"a.txt").wstring());
    ASSERT_TRUE(WaitForOutcome(20000));
    EXPECT_EQ(form_->State(), RtpState::FailedRed);
    EXPECT_EQ(Caption(form_->StatusLabel()), Key(L"TEXT_DRR_FAILED"));
    EXPECT_EQ(Caption(form_->OutcomeLabel()), Key(L"CMENU_ERROR_SCAN"));
    EXPECT_EQ(form_->StatusLabel()->ForeColor(), kStatusRed);
    EXPECT_EQ(form_->ProgressValue(), 1000);
    EXPECT_EQ(form_->ProgressBarType(), 1);
    EXPECT_FALSE(form_->ThreatBox().Visible());
    EXPECT_EQ(ShieldIn(form_->StatusBox().Window()), Shield::Red);
}

// An engine that finishes a small scan within the hand-shake wait has
// scanned: the outcome, not a failure.
TEST_F(FrmRtpTest, AnEngineThatFinishesDuringTheHandshakeIsNoFailure) {
    data_.WriteFile(L"x\\a.txt", "nothing here");
    UseStandIn("quick");
    for (int run = 0; run < 3; ++run) {
        Open((data_.path() / L"x" / L"a.txt").wstring());
        ASSERT_TRUE(WaitForOutcome(20000));
        EXPECT_EQ(form_->State(), RtpState::Clean) << run;
        form_->Unload();
    }
}

TEST_F(FrmRtpTest, ClosingBeforeTimer1StartsNoEngine) {
    data_.WriteFile(L"x\\a.txt", "nothing here");
    Open((data_.path() / L"x" / L"a.txt").wstring());
    form_->Unload();
    EXPECT_FALSE(form_->Loaded());
    Pump(1500);
    EXPECT_EQ(starts_, 0);
    EXPECT_FALSE(engine_.Running());
    EXPECT_EQ(sounds_.back(), L"__unload.wav");
}

// Closed while StartEngineScan waits for the hand-shake inside Timer1's
// handler: the engine is terminated, the wait ends, and the handler touches
// nothing of the window that has gone.
TEST_F(FrmRtpTest, ClosingWhileInitialisingEndsTheEngineAndTheWait) {
    data_.WriteFile(L"x\\a.txt", "nothing here");
    UseStandIn("wait");  // never hand-shakes, never ends by itself
    closeWhileStarting_ = true;
    Open((data_.path() / L"x" / L"a.txt").wstring());
    ASSERT_TRUE(PumpUntil([this] { return !form_->Loaded(); }, 10000));
    EXPECT_EQ(starts_, 1);
    EXPECT_EQ(startResult_, std::optional<bool>(false));
    Pump(700);  // a Timer2 that was started by mistake would tick here
    EXPECT_FALSE(engine_.Running());
    EXPECT_EQ(form_->State(), RtpState::Initialising);
    EXPECT_EQ(stops_, 0);  // terminated, not asked
}

// Closed mid-scan: the window hides at once, the engine reads the stop word
// and ends by itself.
TEST_F(FrmRtpTest, ClosingWhileScanningHidesThenStopsTheEngine) {
    data_.WriteFile(L"x\\a.txt", "nothing here");
    UseStandIn("scan");
    Open((data_.path() / L"x" / L"a.txt").wstring());
    ASSERT_TRUE(PumpUntil([this] { return form_->State() == RtpState::Scanning; }, 10000));
    EXPECT_TRUE(form_->ThreatBox().Visible());
    EXPECT_EQ(Caption(form_->StatusLabel()), Key(L"TEXT_DRR_SCANNING"));
    const DWORD start = GetTickCount();
    HWND button = form_->Control(L"CmdMain", 1)->Window();
    ClickWindow(button);
    ASSERT_TRUE(PumpUntil([this] { return !form_->Loaded(); }, 15000));
    EXPECT_EQ(stops_, 1);
    EXPECT_FALSE(visibleAtStop_) << "the window must hide before the engine is waited for";
    EXPECT_FALSE(engine_.Running());
    EXPECT_LT(GetTickCount() - start, 8000u) << "the engine should have ended on the stop word";
    EXPECT_EQ(CurrentScan().params.ScanState, kScanStopped);
}

// The frame's lines, the status box, the button, the status text's colour
// and the bar, read back from each window's own surface.
TEST_F(FrmRtpTest, PixelsOfTheOutcome) {
    data_.WriteFile(L"p\\eicar.com", TestFileBytes());
    data_.WriteFile(L"p\\clean.txt", "nothing here");
    for (bool infected : {true, false}) {
        SCOPED_TRACE(infected ? "infected" : "clean");
        Open((data_.path() / L"p" / (infected ? L"eicar.com" : L"clean.txt")).wstring());
        ASSERT_TRUE(WaitForOutcome());
        form_->ObjectPaintEx(0);
        Pump(100);
        const int W = form_->ScaleWidth(), H = form_->ScaleHeight();
        const WindowPixels surface(form_->Window());
        ASSERT_EQ(surface.width(), W);
        // Lines of alpha 40, 20 and 5 over the grey: 240 x (1 - a / 255).
        const int shades[] = {202, 221, 235};
        for (int line = 0; line < 3; ++line) {
            const uint32_t pixel = surface.At(W / 2, H - 49 + line);
            EXPECT_NEAR(Red(pixel), shades[line], 2) << line;
            EXPECT_EQ(Red(pixel), Blue(pixel)) << line;
        }
        EXPECT_EQ(surface.At(W / 2, H - 50), Rgb(240, 240, 240));
        EXPECT_EQ(surface.At(W / 2, H - 46), Rgb(240, 240, 240));

        const RECT box = PlaceInParent(form_->StatusBox().Window());
        EXPECT_EQ(box.left, 10);
        EXPECT_EQ(box.top, 50);
        EXPECT_EQ(box.right - box.left, 80);
        EXPECT_EQ(box.bottom - box.top, 80);
        // The outcome picture: the amber shield (60) for threats, the green
        // one (61) when nothing was found.
        EXPECT_EQ(ShieldIn(form_->StatusBox().Window()), infected ? Shield::Amber : Shield::Green);

        const RECT button = PlaceInParent(form_->Control(L"CmdMain", 1)->Window());
        EXPECT_EQ(button.right, W - 8);
        EXPECT_EQ(button.top, H - 40);

        const uint32_t colour = infected ? Rgb(255, 16, 32) : Rgb(35, 163, 28);
        EXPECT_TRUE(HasPixel(surface, {110, 60, W, 84}, colour)) << "status text colour";

        const WindowPixels bar(form_->Control(L"ProgrLoad")->Window());
        const uint32_t middle = bar.At(bar.width() / 2, bar.height() / 2);
        if (infected) {
            EXPECT_GT(Red(middle), Green(middle) + 60) << std::hex << middle;
        } else {
            EXPECT_GT(Green(middle), Red(middle) + 60) << std::hex << middle;
        }

        // Topmost, in the work area's corner.
        EXPECT_TRUE(GetWindowLongW(form_->Window(), GWL_EXSTYLE) & WS_EX_TOPMOST);
        RECT area{}, window{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        GetWindowRect(form_->Window(), &window);
        EXPECT_EQ(area.right - window.right, 4);
        EXPECT_EQ(area.bottom - window.bottom, 8);
        form_->Unload();
    }
}

}  // namespace
