// The scan road's pages for tools/screenshot --layered: page_gallery.exe
// <state> shows the real main window (806 x 600, through the program's host
// VfxMain) on one page state with a canned state (settings, configuration
// rows, queue count, scan record), the pictures of the program's picture
// store and the texts of the shipped English table (German with a second
// argument "de"); when the state is reached it tells the script its windows
// and holds the state.
//
// States: home-protected, home-infected, home-at-risk, scan-type,
// quick-scope, full-scope-folder, before-scan, initial-scan,
// scanning-running, scanning-paused, scan-failed (the engine did not
// answer), scan-failed-location (none of the targets was found),
// scan-failed-results (an earlier scan's results could not be written to the
// queue), scan-failed-database (the results database took no write, with no
// earlier results), done-clean,
// done-threats-left, done-quarantined, done-not-fully-scanned (no threat
// found, two objects not fully scanned), done-not-stored (two threats found,
// one of which could not be written to the list), done-all-not-stored (two
// threats found, neither of which could be written to the list, both named),
// done-not-recorded (a stop that had to end the engine after it told of two
// threats), done-ended-not-recorded (an engine that ended without its final
// message after it told of two threats, neither listed nor named); the list
// screens: queue (the action
// queue with queued threats), detected (the detected list after a scan),
// processes (this session's processes), reports-home and reports-settings
// (as the slide's end leaves them: the last scan's report, or the stored
// reports with one chosen), raw-data-results and raw-data-summary (the
// back-to-results button enabled and disabled).
// The wizard's and the update's screens: welcome, setup, update-offer,
// rtp-on, rtp-off, pushmsgs-on, pushmsgs-off, improve-on, improve-off,
// ready, update-failed; the updating page while checking, downloading and
// installing (updating-checking, updating-downloading, updating-installing)
// and as each outcome leaves it under its message (updating-done,
// updating-up-to-date, updating-failed, updating-timed-out).
#include "app/core/reports/mod_reports.h"
#include "app/core/reports/scan_report.h"
#include "app/core/shared/app_resource_bag.h"
#include "app/core/startup/form_hosts.h"
#include "app/mainpages/page_surface_adapter.h"
#include "app/mainwindow/frm_main.h"
#include "app/mainwindow/frm_pops.h"
#include "app/mainwindow/main_list.h"
#include "app/mainwindow/scan_monitor_rules.h"
#include "libs/comkit/bstr.h"
#include "libs/comkit/late_binding.h"
#include "libs/win32/message_pump.h"
#include "suite/text/date_value.h"
#include "tests/common/com_test_support.h"
#include "tests/mainwindow/window_test_helpers.h"
#include "tests/support/program_folder.h"
#include "tests/vfxform/layered_info.h"
#include "tests/vfxform/modal_script.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

using namespace veltrane;
namespace vt = veltrane::testing;

namespace {

class QuietListPart final : public app::MainListPart {
public:
    void LoadListIcons(int32_t) override {}
    void SetListColumns(int32_t) override {}
    void ForceStopRefreshClean() override {}
};

// The window's list on the English texts: the process list is this
// session's own; detections and reports are filled by the state.
class GalleryListPart final : public app::MainListPart, public app::MainListForm {
public:
    using TextLookup = std::function<std::wstring(const std::wstring&)>;
    GalleryListPart(app::FrmMain& form, TextLookup text) : form_(form), text_(std::move(text)) {}
    ~GalleryListPart() override { DetachListHelper(); }

    void InitFormControls() override {
        app::MainListServices services;
        services.text = text_;
        list_.emplace(app::MainListControls{form_.LVProcesses().Window(), form_.ListModel(), form_.TimerClean(),
                                            form_.TimerRefresh(), form_.selectedCount},
                      *this, pops_, std::move(services));
        (void)list_->InitListControls();  // without the companion the list shows no icons
    }
    void DetachListHelper() override {
        if (list_) list_->DetachListHelper();
    }
    void LoadListIcons(int32_t mode) override {
        if (list_) (void)list_->LoadListIcons(mode);
    }
    void SetListColumns(int32_t mode) override {
        if (list_) list_->SetListColumns(mode);
    }
    void SetColumnWidths(int32_t mode) override {
        if (list_) list_->SetColumnWidths(mode);
    }
    void RefreshProcList() override {
        if (list_) list_->RefreshProcList();
    }

    Page CurrentPage() const override {
        return {form_.pages.activeFrame, form_.pages.activeSubFrame, form_.pages.prevFrame};
    }
    void SetFormEnabled(bool enabled) override { form_.SetEnabled(enabled); }
    void SetHourglass(bool) override {}
    void SetProcessCountCaption(const std::wstring& caption) override {
        if (forms::Label* label = form_.Lab(L"LabProcessCount")) label->SetCaption(caption);
    }
    void SetReportText(const std::wstring& text) override { form_.TxtProcesses().SetText(text); }
    HWND ReportTextWindow() const override { return form_.TxtProcesses().Window(); }
    void RepaintPage() override { form_.ObjectPaintEx(0); }

private:
    app::FrmMain& form_;
    TextLookup text_;
    app::FrmPops pops_;
    std::optional<app::MainList> list_;
};

// Detections as the threat lists fill them: name, type, risk, object, tag
// ("0" and the path while pending, "X" removed, "Y" quarantined), image.
struct Detection {
    const wchar_t *name, *type, *risk, *object, *tag;
    int32_t image;
};
constexpr Detection kQueued[] = {
    {L"EICAR-Test-File", L"Test file", L"Low", L"C:\\Users\\Public\\Downloads\\eicar.com",
     L"0C:\\Users\\Public\\Downloads\\eicar.com", 0},
    {L"Trojan.Agent.Sorvex", L"Trojan", L"High", L"C:\\Users\\Public\\Documents\\invoice.pdf.exe",
     L"0C:\\Users\\Public\\Documents\\invoice.pdf.exe", 0},
    {L"Adware.Toolbar.Mellik", L"Adware", L"Medium", L"D:\\Setup\\tools.zip | mellik\\setup.exe",
     L"0D:\\Setup\\tools.zip", 0},
};
constexpr Detection kDetected[] = {
    {L"EICAR-Test-File", L"Test file", L"Low", L"C:\\Users\\Public\\Downloads\\eicar.com",
     L"0C:\\Users\\Public\\Downloads\\eicar.com", 0},
    {L"Worm.Brakka.B", L"Worm", L"High", L"C:\\Users\\Public\\Music\\track01.scr",
     L"2C:\\Users\\Public\\Music\\track01.scr", 2},
};

void FillDetections(app::ListViewControl& list, std::span<const Detection> rows) {
    list.Clear();
    for (const Detection& d : rows) {
        const int32_t i = list.AddItem(d.name, d.image);
        list.SetSubItem(i, 1, d.type);
        list.SetSubItem(i, 2, d.risk);
        list.SetSubItem(i, 3, d.object);
        list.SetTag(i, d.tag);
    }
}

comkit::ComPtr<IUnknown> Picture(LONG id) {
    comkit::ComPtr<IUnknown> picture;
    if (FAILED(app::GetAppPicture(id, picture))) return comkit::ComPtr<IUnknown>();
    return picture;
}

// The canned state of one page state.
struct Canned {
    app::PageState pages;
    std::optional<int32_t> pending = 0;
    app::pages::PageSettings settings{1, 1, 1, 0, 1};
    double updateDaysAgo = 1, scanDaysAgo = 3;  // negative: none stored
    app::ScanParams scan;
};

// The wizard's and the update's screens by name, each switch step with its
// setting on and off.
void WizardState(const std::wstring& state, Canned& c) {
    using Settings = app::pages::PageSettings;
    static const struct {
        const wchar_t* name;
        int32_t frame;
        int32_t Settings::*setting;
        int32_t value;
    } kScreens[] = {{L"welcome", app::screen::kWelcome, nullptr, 0},
                    {L"setup", app::screen::kSetup, nullptr, 0},
                    {L"update-offer", app::screen::kUpdateOffer, nullptr, 0},
                    {L"rtp-on", app::screen::kRtpStep, &Settings::rtProtection, 1},
                    {L"rtp-off", app::screen::kRtpStep, &Settings::rtProtection, 0},
                    {L"pushmsgs-on", app::screen::kPushMsgsStep, &Settings::pushMsgs, 1},
                    {L"pushmsgs-off", app::screen::kPushMsgsStep, &Settings::pushMsgs, 0},
                    {L"improve-on", app::screen::kImproveStep, &Settings::htiProgram, 1},
                    {L"improve-off", app::screen::kImproveStep, &Settings::htiProgram, 0},
                    {L"ready", app::screen::kReady, nullptr, 0},
                    {L"update-failed", app::screen::kUpdateFailed, nullptr, 0}};
    int32_t frame = state.rfind(L"updating-", 0) == 0 ? app::screen::kUpdating : -1;
    for (const auto& screen : kScreens) {
        if (state != screen.name) continue;
        frame = screen.frame;
        if (screen.setting) c.settings.*screen.setting = screen.value;
    }
    if (frame < 0) return;
    c.pages.activeFrame = frame;
    c.pages.prevFrame = app::screen::kUpdateOffer;  // in the wizard, not from the main screen
}

Canned CannedFor(const std::wstring& state, double now) {
    Canned c;
    c.scan.ScanBeginTime = now - 0.02;
    c.scan.ScanEndTime = now;
    c.scan.ScanElapsedText = L"0h 28m 48s";
    c.scan.ObjectsScanned = 48213;
    const auto main = [&](int32_t subFrame) { c.pages.activeSubFrame = subFrame; };
    if (state == L"home-infected") c.pending = 2;
    if (state == L"home-at-risk") c.updateDaysAgo = c.scanDaysAgo = -1;
    if (state == L"home-protected" || state == L"home-infected" || state == L"home-at-risk") main(app::subscreen::kHome);
    if (state == L"scan-type") main(app::subscreen::kScanType);
    if (state == L"quick-scope") main(app::subscreen::kQuickScanScope);
    if (state == L"full-scope-folder") main(app::subscreen::kFullScanScope);
    if (state == L"before-scan") main(app::subscreen::kBeforeScan);
    if (state == L"initial-scan") main(app::subscreen::kInitScan);
    // The menus and settings pages: settings-menu, extras-menu, more-menu,
    // app-settings, scanner-settings, scanner-settings-locations, parental-on,
    // adblocker-off, update-auto, update-ask, update-off.
    const struct {
        const wchar_t* name;
        int32_t subFrame;
    } kSettingsStates[] = {{L"settings-menu", app::subscreen::kSettingsMenu},
                           {L"extras-menu", app::subscreen::kExtrasMenu},
                           {L"more-menu", app::subscreen::kMoreMenu},
                           {L"app-settings", app::subscreen::kAppSettings},
                           {L"scanner-settings", app::subscreen::kScanSettings},
                           {L"scanner-settings-locations", app::subscreen::kScanSettings},
                           {L"parental-on", app::subscreen::kParentalControl},
                           {L"adblocker-off", app::subscreen::kAdBlocker},
                           {L"update-auto", app::subscreen::kUpdateSettings},
                           {L"update-ask", app::subscreen::kUpdateSettings},
                           {L"update-off", app::subscreen::kUpdateSettings}};
    for (const auto& settingsState : kSettingsStates)
        if (state == settingsState.name) main(settingsState.subFrame);
    c.settings.appAutoLaunch = c.settings.appSounds = 1;
    c.settings.language = 1;
    c.settings.parentalControl = state == L"parental-on" ? 1 : 0;
    c.settings.updateMode = state == L"update-auto" ? 1 : state == L"update-ask" ? 2 : 0;
    if (state == L"scanner-settings-locations") c.settings.prioLocations = 3, c.settings.exclLocations = 1;
    if (state.rfind(L"scanning", 0) == 0) {
        c.pages.activeFrame = app::screen::kScanning;
        c.scan.ScanState = state == L"scanning-paused" ? 2 : 1;
        c.scan.ScanType = 1;
        c.scan.LocationKind = 2;
    }
    if (state == L"scan-failed" || state == L"scan-failed-location" || state == L"scan-failed-results" ||
        state == L"scan-failed-database")
        c.pages.activeFrame = app::screen::kScanFailed;
    if (state == L"scan-failed-location") c.scan.TargetsNotFound = true;
    if (state == L"scan-failed-results") c.scan.EarlierResultsNotWritten = true;
    if (state == L"scan-failed-database") c.scan.ResultsDatabaseNotWritten = true;
    WizardState(state, c);
    if (state == L"queue") {
        c.pages.activeFrame = app::screen::kActionQueue;
        c.pages.prevFrame = app::screen::kMain;
        c.pending = 3;
    }
    if (state == L"detected") {
        c.pages.activeFrame = app::screen::kActionQueue;
        c.pages.prevFrame = app::screen::kScanDone;
    }
    if (state == L"processes") {
        c.pages.activeFrame = app::screen::kProcesses;
        c.pages.prevFrame = app::screen::kMain;
        c.pages.prevSubFrame = app::subscreen::kExtrasMenu;
    }
    if (state == L"reports-home" || state == L"reports-settings") {
        c.pages.activeFrame = app::screen::kReports;
        c.pages.prevFrame = app::screen::kMain;
        c.pages.prevSubFrame = state == L"reports-home" ? app::subscreen::kHome : app::subscreen::kSettingsMenu;
        c.scan.ScanState = 4;
    }
    if (state.rfind(L"raw-data", 0) == 0) {
        c.pages.activeFrame = app::screen::kRawData;
        c.pages.prevFrame = app::screen::kScanDone;
        c.scan.ScanState = 4;
        c.scan.ScanType = 0;
        c.scan.LocationKind = 2;
        c.scan.ThreatsDetected = state == L"raw-data-results" ? 1 : 0;
        if (state == L"raw-data-results") c.settings.scanAutoClean = c.settings.scanQuarantine = 0;
    }
    if (state == L"detected" || state == L"raw-data-results") {
        c.scan.ScanState = 4;
        c.scan.ThreatsDetected = 2;
        c.settings.scanAutoClean = c.settings.scanQuarantine = 0;
    }
    if (state.rfind(L"done", 0) == 0) {
        c.pages.activeFrame = app::screen::kScanDone;
        c.scan.ScanState = state == L"done-threats-left" || state == L"done-not-recorded" ? 3
                           : state == L"done-ended-not-recorded"                             ? 5
                                                                                             : 4;
        c.scan.ThreatsDetected = state == L"done-clean" || state == L"done-not-fully-scanned" ? 0 : 1;
        if (state == L"done-threats-left") c.settings.scanAutoClean = c.settings.scanQuarantine = 0;
        if (state == L"done-not-fully-scanned")
            c.scan.NotScannedObjects = {L"C:\\Users\\Public\\Downloads\\backup.zip",
                                        L"C:\\Users\\Public\\Documents\\mail.pst"};
        if (state == L"done-not-recorded") {
            c.scan.ThreatsDetected = 2;
            c.settings.scanAutoClean = c.settings.scanQuarantine = 0;
            c.scan.EngineEndedByForce = true;
        }
        if (state == L"done-not-stored") {
            c.scan.ThreatsDetected = 2;
            c.settings.scanAutoClean = c.settings.scanQuarantine = 0;
            c.scan.DetectionsNotStored = 1;
            c.scan.NotStoredDetections = {
                L"Threat found, but not added to the list (its result could not be written): "
                L"C:\\Users\\Public\\Downloads\\setup.com (EICAR-Test-File)"};
        }
        if (state == L"done-all-not-stored") {
            c.scan.ThreatsDetected = 2;
            c.settings.scanAutoClean = c.settings.scanQuarantine = 0;
            c.scan.DetectionsNotStored = 2;
            c.scan.NotStoredDetections = {
                L"Threat found, but not added to the list (its result could not be written): "
                L"C:\\Users\\Public\\Downloads\\setup.com (EICAR-Test-File)",
                L"Threat found, but not added to the list (its result could not be written): "
                L"C:\\Users\\Public\\Downloads\\tools.zip^^^run.com (EICAR-Test-File)"};
        }
        if (state == L"done-ended-not-recorded") {
            c.scan.ThreatsDetected = 2;
            c.settings.scanAutoClean = c.settings.scanQuarantine = 0;
            c.scan.DetectionsListed = 0;  // the engine ended before it wrote or named either
        }
    }
    return c;
}

std::wstring Piece(const std::wstring& text, int32_t piece) {
    std::wstring rest = text;
    for (int32_t i = 0; i < piece; ++i) {
        const size_t at = rest.find(L"<#>");
        if (at == std::wstring::npos) return {};
        rest = rest.substr(at + 3);
    }
    return rest.substr(0, rest.find(L"<#>"));
}

void SetLabel(app::FrmMain& form, const wchar_t* name, const std::wstring& caption) {
    if (forms::Label* label = form.Lab(name)) label->SetCaption(caption);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::wstring state = argc > 1 ? argv[1] : L"home-protected";
    vt::WindowLibraries libraries;
    if (FAILED(libraries.registration())) return 2;

    // A second argument "de" takes the shipped German texts.
    const bool german = argc > 2 && std::wstring(argv[2]) == L"de";
    const std::map<std::wstring, std::wstring> texts = vt::ShippedTexts(german ? 2 : 1);
    const auto text = [&texts](const std::wstring& key) {
        const auto found = texts.find(key);
        return found == texts.end() ? std::wstring() : found->second;
    };
    const double now = app::ToDateValue({2026, 12, 12, 15, 30, 0});
    Canned canned = CannedFor(state, now);
    if (german) canned.settings.language = 2;

    app::FrmMain::Services services;
    services.text = text;
    services.picture = Picture;
    services.startPages = [&canned] { return canned.pages; };
    app::FrmMain form(services);
    const bool listScreen = app::pages::ListScreens::Paints(canned.pages.activeFrame);
    if (listScreen)
        form.SetListPart(std::make_unique<GalleryListPart>(form, text));
    else
        form.SetListPart(std::make_unique<QuietListPart>());

    // The scan's report as the program builds it, over the canned scan.
    std::vector<app::ListedThreat> listed;
    if (canned.scan.ThreatsDetected > 0)
        for (const Detection& d : kDetected) listed.push_back({d.name, d.type, d.risk, d.object, L"0"});
    const auto scanReport = [&] {
        app::ScanReportInputs inputs;
        inputs.scan = canned.scan;
        inputs.powerScan = canned.settings.scanPowerScan;
        inputs.autoClean = canned.settings.scanAutoClean;
        inputs.quarantine = canned.settings.scanQuarantine;
        inputs.engineVerStr = L"4.2.0";
        inputs.databaseVerStr = L"2026.12.10";
        inputs.threatListText = app::BuildThreatListText(listed, text);
        return app::BuildScanReport(inputs, text, &app::SystemMonthAbbreviation).text;
    };

    app::pages::PageSources sources;
    sources.scanReport = scanReport;
    sources.text = text;
    sources.textPart = [&text](const std::wstring& key, int32_t piece) { return Piece(text(key), piece); };
    sources.monthAbbreviation = [](int32_t month) { return app::SystemMonthAbbreviation(month); };
    sources.configRow = [&](const std::wstring& key) {
        const auto stored = [&](double daysAgo) {
            return daysAgo < 0 ? std::wstring() : app::FormatDateText(app::FromDateValue(now - daysAgo));
        };
        if (key == L"LAST_UPDATE") return stored(canned.updateDaysAgo);
        if (key == L"LAST_SCAN") return stored(canned.scanDaysAgo);
        if (key == L"DATABASE_VERSTR") return std::wstring(L"2026.12.10");
        return std::wstring();
    };
    sources.pendingThreats = [&] { return canned.pending; };
    sources.settings = [&] { return canned.settings; };
    sources.languageName = [](int32_t n) {
        constexpr const wchar_t* kNames[] = {L"English", L"Deutsch", L"Fran\u00E7ais"};
        return n >= 1 && n <= 3 ? std::wstring(kNames[n - 1]) : std::wstring();
    };
    sources.languageCount = [] { return 3; };
    sources.scan = [&]() -> const app::ScanParams& { return canned.scan; };
    sources.now = [now] { return now; };
    sources.picture = Picture;
    sources.showScanStatus = [&] {
        if (const auto line = app::StatusLineOf(canned.scan)) {
            SetLabel(form, L"LabScanStatus", text(line->key));
            if (forms::Label* label = form.Lab(L"LabScanStatus")) label->SetForeColor(line->colour);
        }
    };
    app::pages::MainWindowPages pages(form, sources);
    pages.Install();

    app::FormHosts hosts;
    hosts.SetContentForm(app::FormHost::Main, &form);
    vfx::VFXForm& host = hosts.Host(app::FormHost::Main);
    HWND contentWindow = nullptr;
    const auto shown = [&] { return form.Loaded() && !form.Sliding() && !host.TimerRunning() && host.Closing(); };
    // What the handlers and the engine's messages would have done by now.
    const auto liveValues = [&] {
        if (listScreen) {
            // Loading forgets the way back; the screen is entered again from the canned one.
            form.pages.prevFrame = canned.pages.prevFrame;
            form.pages.prevSubFrame = canned.pages.prevSubFrame;
            form.HidePageControls();
            form.ObjectPaintEx(0);
        }
        if (state == L"queue") FillDetections(form.ListModel(), kQueued);
        if (state == L"detected") FillDetections(form.ListModel(), kDetected);
        // The reports' toggle as the slide's end leaves it: it has been clicked once.
        const auto toggled = [&](const wchar_t* key) {
            if (forms::HostedControl* toggle = form.Ctl(L"BtnOptional", 0)) {
                (void)toggle->Put(L"Caption", comkit::TextValue(comkit::Bstr(text(key)).Get()));
                (void)toggle->Put(L"AutoSize", comkit::BoolValue(true));
            }
        };
        if (state == L"reports-home") {
            toggled(L"BUTTON_LOAD_REPORTS");
            form.ListModel().Clear();
            form.ListModel().SetSelected(form.ListModel().AddItem(text(L"TEXT_LV_LAST_SCAN")), true);
            form.TxtProcesses().SetText(scanReport());
        }
        if (state == L"reports-settings") {
            toggled(L"BUTTON_LAST_SCAN");
            app::ListViewControl& list = form.ListModel();
            list.Clear();
            const std::pair<const wchar_t*, int32_t> reports[] = {{L"20261212-153000", 1},   {L"20261210-091512", 1},
                                                                  {L"20261209-220104(RTP)", 2}, {L"20261201-180000", 1},
                                                                  {L"20261128-120933(EXP)", 3}};
            for (const auto& [name, kind] : reports) list.SetTag(list.AddItem(name, kind - 1), std::to_wstring(kind));
            for (int32_t i = 1; i <= list.Count(); ++i)
                if (list.Text(i) == L"20261210-091512") list.SetSelected(i, true);
            form.TxtProcesses().SetText(L"\r\n" + scanReport());
        }
        if (state == L"full-scope-folder") {
            for (int i = 0; i < 3; ++i)
                if (forms::HostedControl* box = form.Ctl(L"ChBox", i)) (void)box->Put(L"Value", comkit::BoolValue(i == 2));
            SetLabel(form, L"LabBox", L"D:\\Projects\\R&D Reports");
        }
        if (state.rfind(L"scanning", 0) == 0) {
            SetLabel(form, L"LabScanned", L"48213");
            SetLabel(form, L"LabDetected", L"0");
            SetLabel(form, L"LabElapsed", L"0h 12m 5s");
            form.SetScanningObject(L"C:\\Users\\Public\\Documents\\Tom & Jerry\\notes.txt");
            if (forms::HostedControl* bar = form.Ctl(L"ProgrLoad")) (void)bar->Put(L"Value", comkit::LongValue(420));
            SetLabel(form, L"Lab2B", L"42%");
            if (state == L"scanning-paused")
                if (forms::HostedControl* pause = form.Ctl(L"CmdMain", 1))
                    (void)pause->Put(L"Caption", comkit::TextValue(comkit::Bstr(text(L"BUTTON_RESUME_SCAN")).Get()));
            form.TimScanUpdate().SetEnabled(false);  // no engine behind the gallery
        }
        if (state == L"initial-scan") {
            // One frame of the turning picture, as the rotation draws it.
            form.EffectObj()->StopRotation();
            form.PicInDraw().Cls();
            LONG drawn = 0;
            form.Canvas()->DrawPicture(Picture(75).Get(),
                                       static_cast<LONG>(reinterpret_cast<INT_PTR>(form.PicInDraw().Dc())), 0, 0, 150,
                                       150, 255, 30, &drawn);
            form.PicInDraw().Refresh();
        }
    };
    // What the update monitor shows on the updating page at each stage.
    const auto updatingValues = [&] {
        if (state.rfind(L"updating-", 0) != 0) return;
        static const struct {
            const wchar_t *state, *desc;
            int32_t picture;  // 64 turning (checking, installing), 65 pulsing (downloading)
            int32_t percent;  // the bar's value in percent; -1: the bar stays hidden
        } kStages[] = {{L"updating-checking", L"TEXT_CHECKING_FOR_UPDATES", 64, -1},
                       {L"updating-downloading", L"TEXT_DOWNLOADING_UPDATE", 65, 42},
                       {L"updating-installing", L"TEXT_UPDATING", 64, 100},
                       {L"updating-done", L"TEXT_DB_UPDATE_DONE", 64, 100},
                       {L"updating-up-to-date", L"TEXT_UP_TO_DATE_DB", 64, -1},
                       {L"updating-failed", L"TEXT_FAILED_TO_UPDATE", 64, 100},
                       {L"updating-timed-out", L"TEXT_PROCESS_TIMED_OUT", 65, 42}};
        for (const auto& stage : kStages) {
            if (state != stage.state) continue;
            std::wstring desc = text(stage.desc);
            if (const size_t at = desc.find(L"/RPL1/"); at != std::wstring::npos)
                desc.replace(at, 6, std::to_wstring(stage.percent));
            SetLabel(form, L"LabDesc", desc);
            form.EffectObj()->StopRotation();
            forms::PictureBox& box = form.PicBox(0);
            box.Cls();
            LONG drawn = 0;
            const LONG dc = static_cast<LONG>(reinterpret_cast<INT_PTR>(box.Dc()));
            // One frame of the turning picture, or of the pulse (at 15, its value down).
            if (stage.picture == 64)
                form.Canvas()->DrawPicture(Picture(64).Get(), dc, 0, 0, 150, 150, 255, 40, &drawn);
            else
                form.Canvas()->DrawPicture(Picture(65).Get(), dc, 15, 12, 120, 120, 100, 0, &drawn);
            box.Refresh();
            if (stage.percent >= 0)
                if (forms::HostedControl* bar = form.Ctl(L"ProgrLoad")) {
                    (void)bar->Put(L"Min", comkit::LongValue(0));
                    (void)bar->Put(L"Max", comkit::LongValue(100));
                    (void)bar->Put(L"Value", comkit::LongValue(stage.percent));
                    bar->SetVisible(true);
                }
        }
    };
    std::vector<vt::Script::Step> steps;
    steps.push_back([&] {
        contentWindow = form.Window();
        if (!shown()) return false;
        form.ObjectPaintEx(0);  // the screens draw their texts from the second paint on
        liveValues();
        form.ObjectPaintEx(0);
        updatingValues();
        if (state == L"initial-scan") liveValues();
        win32::WaitWithMessages(400);
        // A paint that stopped early says why (the picture would be missing parts).
        const std::string failure = pages.TabArea().LastFailure() + pages.Screens().LastFailure() + pages.Wizard().LastFailure() +
                                    pages.Lists().LastFailure();
        if (!failure.empty()) {
            fprintf(stderr, "page_gallery: the paint stopped: %s\n", failure.c_str());
            fflush(stderr);
            ExitProcess(3);
        }
        vt::AnnounceLayered(host, form);
        vt::HoldPicture();
        return true;
    });
    vt::Script script(steps, &contentWindow, 60000);
    hosts.ShowMainWindow(L"Veltrane", 806, 600);
    hosts.DestroyHosts();
    return 0;
}
