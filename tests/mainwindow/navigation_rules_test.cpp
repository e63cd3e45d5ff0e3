// The main window's navigation tables on a recording host: where each click
// goes, what it records as the way back, when it writes "LScreen", and the
// handlers' own steps (toggles, language change, location-list captions,
// the scope check boxes and the folder browse, leaving the results).
#include "app/mainwindow/navigation_rules.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace veltrane::app {
namespace {

using namespace screen;
namespace sub = subscreen;

// Hands the handlers live references to its pages and settings, so a test sees every change by
// reading the fields afterwards. Calls with an effect mostly leave a text entry in one shared log,
// which lets tests check order as well as occurrence. Plain queries such as ScanState or
// ThreatsDetected leave no entry, and a new one here would break the test that counts log entries
// exactly.
class FakeHost final : public NavigationHost {
public:
    PageState pages;
    Settings cfg;
    std::vector<std::wstring> log;  // what the handlers did, in order
    // Holds the last value per name, so a count of zero is the proof that a setting was not
    // written at all.
    std::map<std::wstring, int32_t> written;
    int slides = 0;
    std::vector<int32_t> dialogs;
    std::deque<int32_t> answers;       // next dialog answers (4 when none left)
    std::function<void(int32_t)> onDialog;  // what the dialog changes while open
    bool actionsTaken = false, hasLastUpdate = true, updateFromMain = false, resultsSaved = true;
    int32_t scanState = 1, threats = 0;
    std::wstring scanLocation;
    std::deque<std::wstring> browseResults;
    // Keyed by array name plus index. The looks of several calls are merged into one entry; see
    // SetButton.
    std::map<std::wstring, ButtonLook> buttons;  // "CmdMain1" -> last look
    // Kept apart from the looks so that ButtonCaption can answer with the caption last set, which
    // a handler may read back on its next click.
    std::map<std::wstring, std::wstring> captions;
    bool checks[3] = {false, false, false};
    // Starts as a non-empty marker, so a label that was never set cannot pass for one that was
    // cleared.
    std::wstring labBox = L"unset";
    // The first tab is active from the start, which the tab tests rely on.
    bool tabs[4] = {true, false, false, false};
    int16_t currentTab = 0;

    PageState& Pages() override { return pages; }
    Settings& Cfg() override { return cfg; }
    // Wraps the key in angle brackets, so an expected caption names its key and no language file
    // is needed. BUTTON_LOCATIONS alone gets a text with the /RPL1/ placeholder, because the test
    // of the location lists must see the count put in: with 3 entries it becomes "3 locations".
    std::wstring Text(const std::wstring& key) override {
        if (key == L"BUTTON_LOCATIONS") return L"/RPL1/ locations";
        return L"<" + key + L">";
    }
    void PlaySound(const std::wstring& name) override { log.push_back(L"sound " + name); }
    // The counter answers how many transitions ran; the log entry places the transition among the
    // other steps, for instance as the last one.
    void StartSlide() override {
        ++slides;
        log.push_back(L"slide");
    }
    // Records the write without touching cfg. A toggle therefore has to change both the settings
    // member and the stored value, and the tests check the two separately.
    bool WriteSetting(const wchar_t* name, int32_t value) override {
        written[name] = value;
        return true;
    }
    void Repaint() override { log.push_back(L"repaint"); }
    // The order matters: the id is recorded, then onDialog plays what the user changes while the
    // dialog is open, and only then is the answer taken. Each call uses up one answer; an empty
    // queue means the dialog was closed without a choice.
    int32_t ShowDialog(int32_t id) override {
        dialogs.push_back(id);
        if (onDialog) onDialog(id);
        const int32_t answer = answers.empty() ? kAnswerClosed : answers.front();
        if (!answers.empty()) answers.pop_front();
        return answer;
    }
    // Goes through ShowDialog, so messages and dialogs draw on the same answer queue in the order
    // they appear, and a message also adds kMessageBox to dialogs. With answers {1, 1}, two
    // messages in a row each get 1.
    int32_t ShowMessage(const std::wstring& key, uint32_t, const std::wstring&, const std::wstring&,
                        const std::wstring&) override {
        log.push_back(L"message " + key);
        return ShowDialog(dialog::kMessageBox);
    }
    bool ActionsTaken() override { return actionsTaken; }
    void SetActionAllOnly(bool all) override { log.push_back(all ? L"all only" : L"all only off"); }
    void SetLocListMode(bool prio) override { log.push_back(prio ? L"prio list" : L"excl list"); }
    bool HasLastUpdate() override { return hasLastUpdate; }
    void ResetScanParams() override { log.push_back(L"reset"); }
    // The space before the path stays even when the path is empty, so a preset without a folder
    // reads "quick 2 " and expected strings need that trailing space.
    void SetupQuickScan(int32_t kind, const std::wstring& path) override {
        log.push_back(L"quick " + std::to_wstring(kind) + L" " + path);
    }
    void SetupFullScan(int32_t kind, const std::wstring& path) override {
        log.push_back(L"full " + std::to_wstring(kind) + L" " + path);
    }
    void SetupAdvancedScan(const std::wstring& path) override { log.push_back(L"custom " + path); }
    const std::wstring& ScanLocation() override { return scanLocation; }
    // Not logged; tests compare the field itself.
    void SetScanLocation(std::wstring location) override { scanLocation = std::move(location); }
    int32_t ScanState() override { return scanState; }
    void StopScan() override { log.push_back(L"stop"); }
    void PauseScan() override { log.push_back(L"pause"); }
    void ResumeScan() override { log.push_back(L"resume"); }
    int32_t ThreatsDetected() override { return threats; }
    void LoadResults() override { log.push_back(L"load results"); }
    // The entry is written before the result is known, so a refused move is logged just like an
    // accepted one. Only resultsSaved tells them apart.
    bool LeaveThreatsForLater() override {
        log.push_back(L"leave for later");
        return resultsSaved;
    }
    void BuildThreatListText() override { log.push_back(L"build text"); }
    void ClearThreatListText() override { log.push_back(L"clear text"); }
    void ReloadThreatList(int32_t source) override { log.push_back(L"reload " + std::to_wstring(source)); }
    void RefreshProcList() override { log.push_back(L"processes"); }
    void ShowLastScanReport() override { log.push_back(L"last scan"); }
    void FillReportList() override { log.push_back(L"report list"); }
    void CancelUpdate() override { log.push_back(L"cancel update"); }
    bool UpdateFromMain() override { return updateFromMain; }
    void LanguageReloaded() override { log.push_back(L"texts reloaded"); }
    void OpenHelpPage(int32_t topic) override { log.push_back(L"help " + std::to_wstring(topic)); }
    void ShellOpen(const std::wstring& address) override { log.push_back(L"open " + address); }
    std::wstring WebSite() override { return L"https://site"; }
    void OpenQuarantineFolder() override { log.push_back(L"quarantine folder"); }
    // Copies only the fields the caller filled in and keeps the earlier ones. A field that is
    // still empty thus proves that no call so far has set it, while a filled one may come from an
    // earlier click. autoSize stays true once any call has asked for it.
    void SetButton(ButtonRef b, const ButtonLook& look) override {
        ButtonLook& kept = buttons[b.array + std::to_wstring(b.index)];
        if (look.backColor) kept.backColor = look.backColor;
        if (look.caption) {
            kept.caption = look.caption;
            captions[b.array + std::to_wstring(b.index)] = *look.caption;
        }
        if (look.captionAlign) kept.captionAlign = look.captionAlign;
        if (look.left) kept.left = look.left;
        if (look.top) kept.top = look.top;
        kept.autoSize = kept.autoSize || look.autoSize;
    }
    // A button whose caption was never set gives an empty string.
    std::wstring ButtonCaption(ButtonRef b) override { return captions[b.array + std::to_wstring(b.index)]; }
    // Every button is 100 wide and 20 high, whatever its caption. The expected positions in the
    // tests are worked out from these two numbers.
    ControlBox ButtonPlace(ButtonRef) override { return {0, 0, 100, 20}; }
    bool CheckValue(int i) override { return checks[i]; }
    void SetCheckValue(int i, bool v) override { checks[i] = v; }
    void SetLabBox(const std::wstring& caption) override { labBox = caption; }
    bool TabActive(int i) override { return tabs[i]; }
    void SetTabActive(int i, bool v) override { tabs[i] = v; }
    void ForceDrawTab(int) override {}
    void SetCurrentTab(int16_t i) override { currentTab = i; }
    // Gives 40 for row 0 and 90 for row 1, the two tops expected for the buttons of the location
    // lists.
    int RadSettTop(int i) override { return 40 + 50 * i; }
    int PicHeadScaleWidth() override { return 600; }
    ControlBox TxtProcessesPlace() override { return {20, 100, 500, 300}; }
    void SetSelectedCount(int32_t n) override { log.push_back(L"selected " + std::to_wstring(n)); }
    // Each call takes the next prepared folder. An empty result stands for a cancelled browse,
    // which is also what an unprepared test gets.
    std::wstring BrowseFolder(const std::wstring&) override {
        log.push_back(L"browse");
        if (browseResults.empty()) return {};
        std::wstring r = browseResults.front();
        browseResults.pop_front();
        return r;
    }
    void SetScanPath(const std::wstring& path) override { log.push_back(L"scan path " + path); }

    // Compares whole entries, not beginnings, so "quick 0 " does not match an entry that carries a
    // path.
    bool Did(const std::wstring& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
};

// Lets a table row name the button array, and so the handler, as plain data.
enum class Array { CmdMain, OptBtnSet, BtnOptional };

void Click(Navigation& nav, Array array, int index) {
    switch (array) {
    case Array::CmdMain: nav.CmdMainClick(index); break;
    case Array::OptBtnSet: nav.OptBtnSetClick(index); break;
    case Array::BtnOptional: nav.BtnOptionalClick(index); break;
    }
}

// One click from a page with a way back, and where it lands.
struct MoveCase {
    const char* name;
    Array array;
    // In the order active frame, active subframe, previous frame, previous subframe. The previous
    // pair is part of the input because several buttons choose their target by it.
    PageState at;  // active and previous pair at the click
    int index;
    bool slides;
    int32_t frame, subFrame;  // the pair afterwards
    int lscreen;              // the "LScreen" written, -1 none
};

// Every row of kMoves runs as a test of its own with a new host, so no state passes from one row
// to the next.
class NavigationMoves : public ::testing::TestWithParam<MoveCase> {};

// Everything outside the row has the fake's defaults: an update is present, no threats were found,
// no actions were taken and dialogs are closed without a choice. Moves that depend on other
// conditions have their own tests further down.
TEST_P(NavigationMoves, LandsAndRecordsTheWayBack) {
    const MoveCase& c = GetParam();
    FakeHost host;
    host.pages = c.at;
    Navigation nav(host);
    Click(nav, c.array, c.index);
    EXPECT_EQ(host.pages.activeFrame, c.frame);
    EXPECT_EQ(host.pages.activeSubFrame, c.subFrame);
    EXPECT_EQ(host.slides, c.slides ? 1 : 0);
    if (c.slides) {
        // The way back is the pair found at the click.
        EXPECT_EQ(host.pages.prevFrame, c.at.activeFrame);
        EXPECT_EQ(host.pages.prevSubFrame, c.at.activeSubFrame);
    } else {
        // Without a slide the old way back must survive, or a later Back would lead to the wrong
        // page.
        EXPECT_EQ(host.pages.prevFrame, c.at.prevFrame);
        EXPECT_EQ(host.pages.prevSubFrame, c.at.prevSubFrame);
    }
    // Absence is checked with count, since indexing the map would itself create an entry with the
    // value 0.
    if (c.lscreen < 0)
        EXPECT_EQ(host.written.count(L"LScreen"), 0u);
    else
        EXPECT_EQ(host.written[L"LScreen"], c.lscreen);
}

// Rows that share a page and button but differ in the previous frame show that the way in decides
// the target. RtpInWizard and RtpFromMainGoesHome both press button 0 on kRtpStep: with previous
// frame 4 it goes on to kPushMsgsStep, with kMain it goes to kHomeEntry. A replay counts as a real
// transition, so the page becomes its own way back. The inert rows carry the odd previous pair 7,
// 7 so that any overwrite would show. Menu and home links write no "LScreen" even when they leave
// kMain, as in SettingsReports.
const MoveCase kMoves[] = {
    // Wizard: forward, with "LScreen" following every step.
    {"WelcomeNext", Array::CmdMain, {kWelcome, 0, 0, 0}, 0, true, kSetup, 0, kSetup},
    {"SetupNext", Array::CmdMain, {kSetup, 0, 0, 0}, 0, true, kUpdateOffer, 0, kUpdateOffer},
    {"OfferUpdate", Array::CmdMain, {kUpdateOffer, 0, 1, 0}, 0, true, kUpdating, 0, kUpdating},
    {"OfferSkip", Array::CmdMain, {kUpdateOffer, 0, 1, 0}, 1, true, kRtpStep, 0, kRtpStep},
    {"RtpInWizard", Array::CmdMain, {kRtpStep, 0, 4, 0}, 0, true, kPushMsgsStep, 0, kPushMsgsStep},
    {"RtpFromMainGoesHome", Array::CmdMain, {kRtpStep, 7, kMain, 1}, 0, true, kMain, sub::kHomeEntry, kMain},
    {"ReadySkip", Array::CmdMain, {kReady, 0, 8, 0}, 1, true, kMain, sub::kHomeEntry, kMain},
    {"ReadyScanNow", Array::CmdMain, {kReady, 0, 8, 0}, 0, true, kMain, sub::kInitScan, kMain},
    // Re-enter: an unused button replays the page; on Main without "LScreen".
    {"UnusedButtonOnWelcome", Array::CmdMain, {kWelcome, 0, 0, 0}, 5, true, kWelcome, 0, kWelcome},
    {"UnusedButtonOnMain", Array::CmdMain, {kMain, sub::kHome, kMain, 0}, 8, true, kMain, sub::kHome, -1},
    {"UnusedOptOnHome", Array::OptBtnSet, {kMain, sub::kHome, kMain, 0}, 2, true, kMain, sub::kHome, -1},
    // Screens 11 to 15 take no clicks.
    {"InertQuickScope", Array::CmdMain, {kQuickScanScope, 2, 7, 7}, 0, false, kQuickScanScope, 2, -1},
    {"InertFullScope", Array::CmdMain, {kFullScanScope, 2, 7, 7}, 3, false, kFullScanScope, 2, -1},
    {"InertEmpty", Array::CmdMain, {kEmpty, 2, 7, 7}, 1, false, kEmpty, 2, -1},
    {"InertBeforeScan", Array::CmdMain, {kBeforeScan, 2, 7, 7}, 2, false, kBeforeScan, 2, -1},
    {"InertInitScan", Array::CmdMain, {kInitScan, 2, 7, 7}, 8, false, kInitScan, 2, -1},
    // The scan road on Main.
    {"HomeGoAhead", Array::CmdMain, {kMain, sub::kHomeEntry, 9, 0}, 3, true, kMain, sub::kScanType, -1},
    {"ScanTypeBack", Array::CmdMain, {kMain, sub::kScanType, kMain, 1}, 3, true, kMain, sub::kHome, -1},
    {"QuickChoice", Array::OptBtnSet, {kMain, sub::kScanType, kMain, 1}, 0, true, kMain, sub::kQuickScanScope, -1},
    {"FullChoice", Array::OptBtnSet, {kMain, sub::kScanType, kMain, 1}, 1, true, kMain, sub::kFullScanScope, -1},
    {"ScopeGoAhead", Array::CmdMain, {kMain, sub::kQuickScanScope, kMain, 2}, 3, true, kMain, sub::kBeforeScan, -1},
    {"ScopeBackToType", Array::CmdMain, {kMain, sub::kFullScanScope, kMain, 2}, 4, true, kMain, sub::kScanType, -1},
    {"ScopeBackHome", Array::CmdMain, {kMain, sub::kQuickScanScope, kMain, 2}, 5, true, kMain, sub::kHome, -1},
    {"BeforeScanGo", Array::CmdMain, {kMain, sub::kBeforeScan, kMain, 3}, 3, true, kMain, sub::kInitScan, -1},
    {"BeforeScanBack", Array::CmdMain, {kMain, sub::kBeforeScan, kMain, 3}, 4, true, kMain, sub::kScanType, -1},
    // Go-back targets.
    {"SettingsPageBack", Array::CmdMain, {kMain, sub::kScanSettings, kMain, 8}, 3, true, kMain, sub::kSettingsMenu, -1},
    {"ExtrasPageBack", Array::CmdMain, {kMain, sub::kAdBlocker, kMain, 9}, 3, true, kMain, sub::kExtrasMenu, -1},
    {"ScanFailedBack", Array::CmdMain, {kScanFailed, 7, kScanning, 7}, 0, true, kMain, sub::kHomeEntry, kMain},
    {"SkippedGoesOn", Array::CmdMain, {kUpdateSkipped, 0, 5, 0}, 0, true, kRtpStep, 0, kRtpStep},
    {"UpdateCancelInWizard", Array::CmdMain, {kUpdating, 0, 4, 0}, 0, true, kUpdateFailed, 0, kUpdateFailed},
    {"UpdateCancelFromMain", Array::CmdMain, {kUpdating, 12, kMain, 1}, 0, true, kMain, 12, kMain},
    {"UpdateFailedRetry", Array::CmdMain, {kUpdateFailed, 0, 5, 0}, 0, true, kUpdating, 0, kUpdating},
    {"UpdateFailedOnInWizard", Array::CmdMain, {kUpdateFailed, 0, 5, 0}, 1, true, kRtpStep, 0, kRtpStep},
    {"QueueBackToResults", Array::CmdMain, {kActionQueue, 7, kScanDone, 7}, 0, true, kScanDone, 7, kScanDone},
    {"QueueBackToResultsFromRaw", Array::CmdMain, {kActionQueue, 7, kRawData, 7}, 0, true, kScanDone, 7, kScanDone},
    {"QueueBackToMain", Array::CmdMain, {kActionQueue, 1, kMain, 1}, 0, true, kMain, 1, kMain},
    {"QueueRawFromMainReplays", Array::CmdMain, {kActionQueue, 1, kMain, 1}, 1, true, kActionQueue, 1, kActionQueue},
    {"QueueRawFromResults", Array::CmdMain, {kActionQueue, 7, kScanDone, 7}, 1, true, kRawData, 7, kRawData},
    {"ProcessesBack", Array::CmdMain, {kProcesses, 9, kMain, 9}, 0, true, kMain, sub::kExtrasMenu, kMain},
    {"RawBackToResults", Array::CmdMain, {kRawData, 7, kScanDone, 7}, 0, true, kScanDone, 7, kScanDone},
    {"RawToQueue", Array::CmdMain, {kRawData, 7, kScanDone, 7}, 1, true, kActionQueue, 7, kActionQueue},
    {"ReportsBackToSettings", Array::CmdMain, {kReports, 8, kMain, 8}, 0, true, kMain, sub::kSettingsMenu, kMain},
    {"ReportsBackHome", Array::CmdMain, {kReports, 1, kMain, 1}, 0, true, kMain, sub::kHomeEntry, kMain},
    {"ResultsNoThreatsRaw", Array::CmdMain, {kScanDone, 7, kScanning, 7}, 1, true, kRawData, 7, kRawData},
    // Menus.
    {"SettingsApp", Array::OptBtnSet, {kMain, 8, kMain, 1}, 0, true, kMain, sub::kAppSettings, -1},
    {"SettingsUpdate", Array::OptBtnSet, {kMain, 8, kMain, 1}, 2, true, kMain, sub::kUpdateSettings, -1},
    {"SettingsReports", Array::OptBtnSet, {kMain, 8, kMain, 1}, 3, true, kReports, 8, -1},
    {"ExtrasProcesses", Array::OptBtnSet, {kMain, 9, kMain, 1}, 0, true, kProcesses, 9, -1},
    {"ExtrasAdBlocker", Array::OptBtnSet, {kMain, 9, kMain, 1}, 2, true, kMain, sub::kAdBlocker, -1},
    {"MoreAbout", Array::OptBtnSet, {kMain, 10, kMain, 1}, 1, false, kMain, 10, -1},
    // Home links: no "LScreen".
    {"HomeLinkUpdate", Array::BtnOptional, {kMain, 0, 9, 0}, 3, true, kUpdating, 0, -1},
    {"HomeLinkRtp", Array::BtnOptional, {kMain, 1, kMain, 8}, 4, true, kRtpStep, 1, -1},
    {"HomeLinkReports", Array::BtnOptional, {kMain, 1, kMain, 8}, 5, true, kReports, 1, -1},
    {"HomeLinkQueue", Array::BtnOptional, {kMain, 0, kMain, 8}, 6, true, kActionQueue, 0, -1},
    {"HomeLinkOtherReplays", Array::BtnOptional, {kMain, 1, kMain, 8}, 1, true, kMain, 1, -1},
    {"HelpLinkStays", Array::BtnOptional, {kWelcome, 0, 3, 3}, 0, false, kWelcome, 0, -1},
    {"UnusedOptionalDoesNothing", Array::BtnOptional, {kRawData, 7, kScanDone, 7}, 0, false, kRawData, 7, -1},
};

// The row name becomes part of the test name. GoogleTest accepts only unique names of letters,
// digits and underscores there, so a new row must not repeat a name or contain spaces.
INSTANTIATE_TEST_SUITE_P(Table, NavigationMoves, ::testing::ValuesIn(kMoves),
                         [](const auto& info) { return std::string(info.param.name); });

// A help link opens its topic over the page and makes no transition. The button is index 0 on
// these pages except on kScanType, where it is 3.
TEST(Navigation, HelpTopicsOfTheBtnOptionalTable) {
    const struct {
        int32_t frame, subFrame;
        int index, topic;
    } cases[] = {{kWelcome, 0, 0, 2},    {kSetup, 0, 0, 3},      {kUpdateOffer, 0, 0, 6},
                 {kUpdating, 0, 0, 12},  {kRtpStep, 0, 0, 7},    {kPushMsgsStep, 0, 0, 8},
                 {kImproveStep, 0, 0, 9}, {kScanDone, 0, 0, 11}, {kMain, sub::kScanType, 3, 10},
                 {kUpdateFailed, 0, 0, 12}};
    for (const auto& c : cases) {
        FakeHost host;
        host.pages = {c.frame, c.subFrame, 0, 0};
        Navigation(host).BtnOptionalClick(c.index);
        // The frame is printed on failure because all the cases run within one test.
        EXPECT_TRUE(host.Did(L"help " + std::to_wstring(c.topic))) << c.frame;
        EXPECT_EQ(host.slides, 0);
    }
}

TEST(Navigation, ClickOnTheActiveTabDoesNothing) {
    FakeHost host;
    host.pages = {kMain, sub::kHome, 9, 0};
    Navigation(host).TabExClick(0);
    EXPECT_EQ(host.slides, 0);
    // The start value 9 differs from the active frame, so a replay of the page, which would store
    // kMain here, could not go unnoticed.
    EXPECT_EQ(host.pages.prevFrame, 9);
}

TEST(Navigation, TabClickMarksTheTabAndSlidesToItsMenu) {
    // Indexed by tab number. Entry 0 is there only to keep the positions aligned; the loop starts
    // at 1 because tab 0 is already active and a click on it does nothing.
    const int32_t menus[] = {sub::kHome, sub::kSettingsMenu, sub::kExtrasMenu, sub::kMoreMenu};
    for (int tab = 1; tab <= 3; ++tab) {
        FakeHost host;
        host.pages = {kMain, sub::kHome, 9, 0};
        Navigation(host).TabExClick(tab);
        EXPECT_EQ(host.pages.activeSubFrame, menus[tab]);
        EXPECT_EQ(host.pages.prevSubFrame, sub::kHome);
        EXPECT_EQ(host.currentTab, tab);
        // The old tab has to be switched off as well, so exactly one is left active.
        for (int i = 0; i <= 3; ++i) EXPECT_EQ(host.tabs[i], i == tab);
        EXPECT_EQ(host.slides, 1);
        // All four menus belong to kMain, and moves inside that frame do not write "LScreen".
        EXPECT_EQ(host.written.count(L"LScreen"), 0u);
    }
}

// The three wizard steps share one rule: the value 1 turns to 0, and anything else turns to 1.
// Starting from 5, the first click gives 1 and the second gives 0, each time in cfg and in the
// stored setting.
TEST(Navigation, WizardTogglesFlipBetweenOneAndZero) {
    const struct {
        int32_t frame;
        // A pointer to member, so the same loop can read and set a different setting in each case.
        int32_t Settings::*member;
        const wchar_t* value;
        const wchar_t *onKey, *offKey;
        // Which optional look fields the step fills in: the protection step sets the caption
        // alignment, the other two set the left position instead.
        bool aligned, moved;
    } cases[] = {
        {kRtpStep, &Settings::CfgRTProtection, L"RTProtection", L"<BUTTON_TURN_OFF_RTP>", L"<BUTTON_TURN_ON_RTP>", true, false},
        {kPushMsgsStep, &Settings::CfgPushMsgs, L"PushMsgs", L"<BUTTON_OFF_PUSHMSG>", L"<BUTTON_ON_PUSHMSG>", false, true},
        {kImproveStep, &Settings::CfgHTIProgram, L"HTIProgram", L"<BUTTON_OFF_IMRPOVE>", L"<BUTTON_ON_IMRPOVE>", false, true},
    };
    for (const auto& c : cases) {
        FakeHost host;
        host.pages = {c.frame, 0, 4, 0};
        host.cfg.*c.member = 5;  // anything but 1 turns on
        Navigation nav(host);
        nav.CmdMainClick(1);
        EXPECT_EQ(host.cfg.*c.member, 1);
        EXPECT_EQ(host.written[c.value], 1);
        const ButtonLook& look = host.buttons[L"CmdMain1"];
        EXPECT_EQ(look.backColor, kToggleOnColour);
        EXPECT_EQ(look.caption, std::wstring(c.onKey));
        EXPECT_TRUE(look.autoSize);
        // Checked after the first click, when the merged look holds only what that click set, so
        // an empty field really means the handler left it alone.
        EXPECT_EQ(look.captionAlign.has_value(), c.aligned);
        EXPECT_EQ(look.left.has_value(), c.moved);
        if (c.moved) {
            EXPECT_EQ(*look.left, 290);
        }
        EXPECT_TRUE(host.Did(L"repaint"));
        // Same button and same host, so this click starts from the value 1 that the first one
        // left.
        nav.CmdMainClick(1);
        EXPECT_EQ(host.cfg.*c.member, 0);
        EXPECT_EQ(host.written[c.value], 0);
        EXPECT_EQ(host.buttons[L"CmdMain1"].backColor, kToggleOffColour);
        EXPECT_EQ(host.buttons[L"CmdMain1"].caption, std::wstring(c.offKey));
        // No transition: the page and its way back stay.
        EXPECT_EQ(host.slides, 0);
        EXPECT_EQ(host.pages.prevFrame, 4);
        EXPECT_EQ(host.written.count(L"LScreen"), 0u);
    }
}

// A changed language replays the settings page with kReady, 0 recorded as the way back instead of
// the page clicked from, and it writes "LScreen" although the page stays within kMain. Both differ
// from an ordinary move inside kMain.
TEST(Navigation, LanguageChangeLandsOnAppSettingsAsFromTheWizardEnd) {
    FakeHost host;
    host.pages = {kMain, sub::kAppSettings, kMain, sub::kSettingsMenu};
    host.cfg.CfgLanguage = 2;
    // The handler can notice a change only by comparing the setting before and after the dialog,
    // so the switch from 2 to 3 has to happen while the dialog is open.
    host.onDialog = [&](int32_t id) {
        if (id == dialog::kLang) host.cfg.CfgLanguage = 3;
    };
    Navigation(host).CmdMainClick(6);
    EXPECT_EQ(host.dialogs, std::vector<int32_t>{dialog::kLang});
    EXPECT_TRUE(host.Did(L"texts reloaded"));
    EXPECT_EQ(host.pages.activeFrame, kMain);
    EXPECT_EQ(host.pages.activeSubFrame, sub::kAppSettings);
    EXPECT_EQ(host.pages.prevFrame, kReady);
    EXPECT_EQ(host.pages.prevSubFrame, 0);
    EXPECT_EQ(host.written[L"LScreen"], kMain);
    EXPECT_EQ(host.slides, 1);
}

TEST(Navigation, UnchangedLanguageMakesNoTransition) {
    FakeHost host;
    host.pages = {kMain, sub::kAppSettings, kMain, sub::kSettingsMenu};
    // No onDialog is set, so the language is the same after the dialog and the way back must stay
    // kSettingsMenu.
    Navigation(host).CmdMainClick(6);
    EXPECT_FALSE(host.Did(L"texts reloaded"));
    EXPECT_EQ(host.slides, 0);
    EXPECT_EQ(host.pages.prevSubFrame, sub::kSettingsMenu);
    EXPECT_EQ(host.written.count(L"LScreen"), 0u);
}

// Button 6 edits the priority list and button 7 the exclusion list. Both open the same dialog, so
// the mode set through SetLocListMode is what tells it which list to show. Afterwards the button
// is captioned and placed again, because its text may have a new width.
TEST(Navigation, LocationListCaptionsAndPlaces) {
    const struct {
        int index, count;
        std::wstring caption;
        int top;
    } cases[] = {{6, 0, L"<BUTTON_NO_LOCATIONS>", 40}, {6, 3, L"3 locations", 40},
                 {7, 0, L"<BUTTON_NO_LOCATIONS>", 90}, {7, 3, L"3 locations", 90}};
    for (const auto& c : cases) {
        FakeHost host;
        host.pages = {kMain, sub::kScanSettings, kMain, 8};
        (c.index == 6 ? host.cfg.PrioLocList : host.cfg.ExclLocList).count = c.count;
        Navigation(host).CmdMainClick(c.index);
        EXPECT_TRUE(host.Did(c.index == 6 ? L"prio list" : L"excl list"));
        EXPECT_EQ(host.dialogs, std::vector<int32_t>{dialog::kPrioExec});
        const ButtonLook& look = host.buttons[L"CmdMain" + std::to_wstring(c.index)];
        EXPECT_EQ(look.caption, c.caption);
        EXPECT_TRUE(look.autoSize);
        // Right-aligned in the header: width 600 less the button's 100 and a margin of 16 gives
        // 484.
        EXPECT_EQ(look.left, 600 - 100 - 16);
        EXPECT_EQ(look.top, c.top);
        EXPECT_EQ(host.slides, 0);
    }
}

// The boxes are tried from index 0 upwards and the first ticked one decides. Box 0 gives kind 2,
// box 1 gives kind 0 and box 2 gives kind 1 with the chosen folder. With boxes 1 and 2 both
// ticked, box 1 wins and the result is "full 0 ". With none ticked no preset is made, yet the page
// still moves on.
TEST(Navigation, ScopeGoAheadPresetsByTheFirstTickedBox) {
    const struct {
        int32_t subFrame;
        bool checks[3];
        const wchar_t* preset;
    } cases[] = {{sub::kQuickScanScope, {true, false, false}, L"quick 2 "},
                 {sub::kQuickScanScope, {false, true, false}, L"quick 0 "},
                 {sub::kQuickScanScope, {false, false, true}, L"quick 1 C:\\data"},
                 {sub::kFullScanScope, {false, true, true}, L"full 0 "},
                 {sub::kFullScanScope, {false, false, false}, nullptr}};
    for (const auto& c : cases) {
        FakeHost host;
        host.pages = {kMain, c.subFrame, kMain, 2};
        std::copy(std::begin(c.checks), std::end(c.checks), host.checks);
        // Set in every case, so an entry without a path shows that the folder is passed on for box
        // 2 only.
        host.scanLocation = L"C:\\data";
        Navigation(host).CmdMainClick(3);
        EXPECT_TRUE(host.Did(L"reset"));
        if (c.preset) {
            EXPECT_TRUE(host.Did(c.preset)) << c.preset;
        }
        // The exact count rules out a second preset or any other logged step.
        EXPECT_EQ(host.log.size(), c.preset ? 4u : 3u);  // sound, reset, [preset], slide
        EXPECT_EQ(host.pages.activeSubFrame, sub::kBeforeScan);
    }
}

// Both ways into a scan are covered: button 0 on kReady and button 3 on the home page. The check
// comes before ResetScanParams, so a refused start leaves the scan parameters as they were. The
// message is answered with closed here, since the queue is empty.
TEST(Navigation, GoAheadWithoutAnUpdateAsksForOne) {
    for (int32_t frame : {kReady, kMain}) {
        FakeHost host;
        host.hasLastUpdate = false;
        host.pages = {frame, sub::kHome, 8, 0};
        Navigation(host).CmdMainClick(frame == kReady ? 0 : 3);
        EXPECT_TRUE(host.Did(L"message TDESC_UPDATE_REQ"));
        EXPECT_FALSE(host.Did(L"reset"));
        EXPECT_EQ(host.slides, 0);
        EXPECT_EQ(host.pages.activeFrame, frame);
    }
}

// Answer 1 sets up the custom scan and goes on to kBeforeScan, 3 goes home without a setup, and 2
// or 4 leave the page as it is.
TEST(Navigation, CustomScanAnswers) {
    const struct {
        int32_t answer;
        bool slides;
        int32_t subFrame;
    } cases[] = {{1, true, sub::kBeforeScan}, {3, true, sub::kHome}, {2, false, sub::kScanType}, {4, false, sub::kScanType}};
    for (const auto& c : cases) {
        FakeHost host;
        host.pages = {kMain, sub::kScanType, kMain, 1};
        host.answers = {c.answer};
        host.scanLocation = L"D:\\pick";
        Navigation(host).OptBtnSetClick(2);
        EXPECT_EQ(host.dialogs, std::vector<int32_t>{dialog::kAdvScan});
        EXPECT_EQ(host.Did(L"custom D:\\pick"), c.answer == 1);
        EXPECT_EQ(host.slides, c.slides ? 1 : 0);
        EXPECT_EQ(host.pages.activeSubFrame, c.subFrame);
    }
}

// Button 1 pauses in state 1 and resumes in state 2, while button 0 stops. The test sets the state
// by hand between clicks because the fake's PauseScan only logs.
TEST(Navigation, ScanControlByState) {
    FakeHost host;
    host.pages = {kScanning, 7, kMain, 7};
    Navigation nav(host);
    host.scanState = 1;
    nav.CmdMainClick(1);
    host.scanState = 2;
    nav.CmdMainClick(1);
    nav.CmdMainClick(0);
    EXPECT_TRUE(host.Did(L"pause"));
    EXPECT_TRUE(host.Did(L"resume"));
    EXPECT_TRUE(host.Did(L"stop"));
    EXPECT_EQ(host.slides, 0);
    EXPECT_EQ(host.pages.activeFrame, kScanning);
    EXPECT_EQ(host.written.count(L"LScreen"), 0u);
}

// Threats lead to a question only when neither auto clean nor quarantine is on. For "asked yes"
// the first 1 accepts leaving, the move is saved and the second 1 answers the closing note. With a
// refused move the second message is TDESC_RESULTS_NOT_SAVED instead, and kScanDone stays active.
// Auto clean skips the question but not that notice.
TEST(Navigation, LeavingTheResults) {
    const struct {
        const char* name;
        int32_t threats, autoClean, quarantine;
        std::deque<int32_t> answers;
        bool leaves;
        std::vector<std::wstring> messages;
        // Defaults to an accepted move, so only the refusal cases at the end spell it out.
        bool saved = true;  // the database takes the move
    } cases[] = {
        {"no threats", 0, 0, 0, {}, true, {}},
        {"auto clean", 2, 1, 0, {}, true, {}},
        {"quarantine", 2, 0, 1, {}, true, {}},
        {"asked yes", 2, 0, 0, {1, 1}, true, {L"message TDESC_SKIP_THREATS2", L"message TDESC_SKIP_THREATS"}},
        {"asked no", 2, 0, 0, {2}, false, {L"message TDESC_SKIP_THREATS2"}},
        {"asked closed", 2, 0, 0, {}, false, {L"message TDESC_SKIP_THREATS2"}},
        // A refused move is told, never called kept, and the results stay open.
        {"asked yes, refused", 2, 0, 0, {1, 1}, false,
         {L"message TDESC_SKIP_THREATS2", L"message TDESC_RESULTS_NOT_SAVED"}, false},
        {"auto clean, refused", 2, 1, 0, {1}, false, {L"message TDESC_RESULTS_NOT_SAVED"}, false},
    };
    for (const auto& c : cases) {
        FakeHost host;
        host.pages = {kScanDone, 7, kScanning, 7};
        host.threats = c.threats;
        host.cfg.CfgScanAutoClean = c.autoClean;
        host.cfg.CfgScanQuarantine = c.quarantine;
        host.answers = c.answers;
        host.resultsSaved = c.saved;
        Navigation(host).CmdMainClick(0);
        // Only the messages are compared, in order, so sounds and other steps in the log do not
        // matter here.
        std::vector<std::wstring> messages;
        for (const auto& e : host.log)
            if (e.rfind(L"message", 0) == 0) messages.push_back(e);
        EXPECT_EQ(messages, c.messages) << c.name;
        // The move is tried when the page is left and also when it is refused. It must not be
        // tried when the user declines or closes the question.
        EXPECT_EQ(host.Did(L"leave for later"), c.leaves || !c.saved) << c.name;
        EXPECT_EQ(host.pages.activeFrame, c.leaves ? kMain : kScanDone) << c.name;
        if (c.leaves) {
            EXPECT_EQ(host.pages.activeSubFrame, sub::kHomeEntry);
        }
    }
}

// Button 2 opens the action dialog limited to acting on all threats at once. If nothing was done
// there, the limit has to be lifted again as the last step and the results stay open; if actions
// were taken, the click ends with the slide to kMain.
TEST(Navigation, ActionPopFromTheResultsOnlyWhenItCanAct) {
    for (bool taken : {false, true}) {
        FakeHost host;
        host.pages = {kScanDone, 7, kScanning, 7};
        host.threats = 1;
        host.actionsTaken = taken;
        Navigation(host).CmdMainClick(2);
        EXPECT_EQ(host.dialogs, std::vector<int32_t>{dialog::kActionPop});
        EXPECT_TRUE(host.Did(L"all only"));
        EXPECT_EQ(host.log.back(), taken ? L"slide" : L"all only off");
        EXPECT_EQ(host.pages.activeFrame, taken ? kMain : kScanDone);
    }
    // With quarantine switched on the click must not open the dialog at all, even though a threat
    // is present.
    FakeHost host;
    host.pages = {kScanDone, 7, kScanning, 7};
    host.threats = 1;
    host.cfg.CfgScanQuarantine = 1;
    Navigation(host).CmdMainClick(2);
    EXPECT_TRUE(host.dialogs.empty());
}

TEST(Navigation, ScopeBoxesAndTheFolderBrowse) {
    // Cancelled browse: back to the essential locations.
    FakeHost host;
    host.pages = {kMain, sub::kQuickScanScope, kMain, 2};
    Navigation nav(host);
    // No folder is prepared, so the browse counts as cancelled. Box 2 must not stay ticked without
    // a folder, and box 0 takes over.
    nav.ChBoxClick(2);
    EXPECT_TRUE(host.checks[0]);
    EXPECT_FALSE(host.checks[2]);
    // A too short folder asks; Yes browses again and takes the next.
    host.log.clear();
    // Both folders have outer spaces to show the trimming. " C " shrinks to one character and is
    // rejected as too short; the answer 1 then opens the browse again, which takes the second
    // folder.
    host.browseResults = {L" C ", L"  D:\\A very long folder name\\that is shortened\\in the box  "};
    host.answers = {1};
    nav.ChBoxClick(2);
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), L"browse"), 2);
    EXPECT_TRUE(host.Did(L"message TDESC_SELECTED_LOC_INVALID"));
    EXPECT_EQ(host.scanLocation, L"D:\\A very long folder name\\that is shortened\\in the box");
    EXPECT_TRUE(host.checks[2]);
    EXPECT_FALSE(host.checks[0]);
    // Only the label is shortened; scanLocation keeps the full path. The 55 characters become the
    // first 15, three dots and the last 15.
    EXPECT_EQ(host.labBox, L"D:\\A very long ...ened\\in the box");
    // The entire computer stays chosen and clears the location.
    nav.ChBoxClick(1);
    EXPECT_TRUE(host.checks[1]);
    EXPECT_FALSE(host.checks[0]);
    EXPECT_FALSE(host.checks[2]);
    EXPECT_TRUE(host.scanLocation.empty());
    EXPECT_TRUE(host.labBox.empty());
}

// The caption names what the next click will show, so it changes along with the content: the first
// click shows the last scan and offers the reports, the second fills the report list and offers
// the last scan.
TEST(Navigation, ReportsToggleAlternates) {
    FakeHost host;
    host.pages = {kReports, 8, kMain, 8};
    Navigation nav(host);
    nav.BtnOptionalClick(0);
    EXPECT_TRUE(host.Did(L"last scan"));
    EXPECT_EQ(host.captions[L"BtnOptional0"], L"<BUTTON_LOAD_REPORTS>");
    // The right edges line up: the text box ends at 20 + 500 = 520, less the button's width of 100
    // gives 420.
    EXPECT_EQ(host.buttons[L"BtnOptional0"].left, 20 + 500 - 100);
    // Sits just above the text box: its top of 100 less the button height of 20 and a gap of 4
    // gives 76.
    EXPECT_EQ(host.buttons[L"BtnOptional0"].top, 100 - 20 - 4);
    nav.BtnOptionalClick(0);
    EXPECT_TRUE(host.Did(L"report list"));
    EXPECT_EQ(host.captions[L"BtnOptional0"], L"<BUTTON_LAST_SCAN>");
}

// The queue can be opened from kMain or from the results, and the previous frame tells which list
// to reload: source 0 for kMain, 1 for kScanDone. The selected count goes back to 0 either way,
// since a reloaded list has nothing selected.
TEST(Navigation, QueueReloadSourceFollowsTheWayIn) {
    for (int32_t prev : {kMain, kScanDone}) {
        FakeHost host;
        host.pages = {kActionQueue, 1, prev, 1};
        Navigation(host).BtnOptionalClick(0);
        EXPECT_TRUE(host.Did(L"selected 0"));
        EXPECT_TRUE(host.Did(prev == kMain ? L"reload 0" : L"reload 1"));
    }
}

}  // namespace
}  // namespace veltrane::app
