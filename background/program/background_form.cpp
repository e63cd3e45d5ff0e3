#include "background/program/background_form.h"

#include "background/program/background_timers.h"
#include "background/program/frm_pop.h"
#include "background/program/frm_vdt.h"
#include "outside/dbaccess/schema.h"

namespace veltrane::background {
namespace {

constexpr wchar_t kTrayTip[] = L"Veltrane - Malware Security Suite";

}  // namespace

BackgroundForm::BackgroundForm(BackgroundFormOptions options)
    : options_(std::move(options)),
      supervisor_(options_.programFolder, options_.windowsFolder, options_.drives),
      siteBlocker_(options_.windowsFolder, options_.resources, options_.flushCache),
      language_(options_.programFolder) {}

BackgroundForm::~BackgroundForm() {
    Unload();
    // The windows of the panel and the notice go before the form's state.
    panel_.reset();
    notice_.reset();
}

FrmPop* BackgroundForm::panel() const { return panel_ && panel_->Loaded() ? panel_.get() : nullptr; }

FrmVDT* BackgroundForm::notice() const { return notice_ && notice_->Loaded() ? notice_.get() : nullptr; }

bool BackgroundForm::Load() {
    if (!RegisterWindowClass(kWindowClass, 0, nullptr, LoadIconW(GetModuleHandleW(nullptr), L"APPICON")))
        return false;
    // Never shown: a top-level window (not message-only) so that it hears
    // the end of the session like every other program window.
    forms::WindowCreation creation;
    creation.className = kWindowClass;
    creation.caption = L"Drovask";
    creation.style = WS_POPUP;
    creation.exStyle = WS_EX_TOOLWINDOW;
    creation.left = creation.top = -32000;
    creation.width = creation.height = 1;
    if (!CreateBoundWindow(creation)) return false;
    if (FormLoad()) {
        loaded_ = true;
        return true;
    }
    Unload();
    return false;
}

void BackgroundForm::Unload() {
    // WM_DESTROY runs Form_Unload; the window base forgets the window.
    if (Window()) DestroyWindow(Window());
}

LRESULT BackgroundForm::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        if (wParam == kTimer1) Timer1Tick();
        else if (wParam == kTimer2) Timer2Tick();
        else if (wParam == kTimer3) Timer3Tick();
        else if (wParam == kTimerRunner) TimerRunnerTick();
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        // The session ends: engines must not outlive it unsupervised.
        if (wParam) FormUnload();
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        FormUnload();
        // Only a running form ends the loop: after a failed load the caller
        // still shows its error box, which a pending quit would close at once.
        if (options_.quitOnDestroy && loaded_) PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

void BackgroundForm::EnableTimer(UINT_PTR id, bool on) {
    if (!Window()) return;
    if (on)
        SetTimer(Window(), id, TimerInterval(options_.timings, id), nullptr);
    else
        KillTimer(Window(), id);
}

void BackgroundForm::ReadSettings() {
    if (options_.readSetting) background::ReadSettings(settings_, options_.readSetting);
}

bool BackgroundForm::FormLoad() {
    if (options_.endLeftoverEngines) options_.endLeftoverEngines();
    ReadSettings();
    applied_.Language = settings_.Language;
    language_.LoadLanguages(settings_.Language);  // runs on without texts when it fails
    if (!queueDb_.OpenDatabase2(options_.programFolder + L"\\" + db::schema::kThreatFile, L"",
                                db::schema::kThreatPassword))
        return false;
    tray_ = std::make_unique<SysTray>(
        SysTray::Handlers{[this](short&) { ShowPanel(); }, {}, {}, {}}, options_.trayNotify);
    if (tray_->Create()) tray_->MakeSysTrayON(true, kTrayTip, L"APPICON");
    if (settings_.RTProtection) StartShells();
    ApplySiteBlock(settings_.AdBlocker, settings_.ParentalControl);
    applied_.ScanAutoClean = settings_.ScanAutoClean;
    applied_.ScanQuarantine = settings_.ScanQuarantine;
    applied_.AppEffects = settings_.AppEffects;
    EnableTimer(kTimer3, settings_.AppAutoLaunch);
    EnableTimer(kTimer2, true);
    RunVersionCheck();  // at every start, whatever UpdateMode says
    EnableTimer(kTimerRunner, true);
    return true;
}

void BackgroundForm::FormUnload() {
    if (unloaded_) return;
    unloaded_ = true;
    language_.ReleaseLanguageObject();
    queueDb_.CloseDatabase();
    EnableTimer(kTimer2, false);
    EnableTimer(kTimer3, false);
    EnableTimer(kTimerRunner, false);
    TerminateShells();
    // The icon leaves the notification area with its control.
    tray_.reset();
}

void BackgroundForm::StartShells() {
    enginesStarted_ = true;
    supervisor_.CheckDriveEngines();
    EnableTimer(kTimer1, true);
}

void BackgroundForm::TerminateShells() {
    EnableTimer(kTimer1, false);
    supervisor_.TerminateAll();
    enginesStarted_ = false;
}

void BackgroundForm::ApplySiteBlock(bool adBlocker, bool parentalControl) {
    lastSiteBlock_ = siteBlocker_.ApplySiteBlock(adBlocker, parentalControl);
    // The settings watch applies the stored settings again when they differ
    // from these (the panel's click applies before its write is read).
    applied_.AdBlocker = adBlocker;
    applied_.ParentalControl = parentalControl;
}

void BackgroundForm::Timer1Tick() {
    EnableTimer(kTimer1, false);
    if (settings_.RTProtection) {
        supervisor_.CheckDriveEngines();
        EnableTimer(kTimer1, true);
    } else {
        TerminateShells();
    }
}

void BackgroundForm::Timer2Tick() {
    EnableTimer(kTimer2, false);
    ReadSettings();
    if (settings_.RTProtection && !enginesStarted_) StartShells();
    const SettingsChanges changes = CompareSettings(applied_, settings_);
    if (changes.siteBlock) ApplySiteBlock(settings_.AdBlocker, settings_.ParentalControl);
    if (changes.engines) {
        TerminateShells();
        applied_.ScanAutoClean = settings_.ScanAutoClean;
        applied_.ScanQuarantine = settings_.ScanQuarantine;
        applied_.AppEffects = settings_.AppEffects;
    }
    // The open panel follows the settings switched elsewhere.
    if (FrmPop* open = panel()) open->UpdateConfigs();
    if (!unloaded_) EnableTimer(kTimer2, true);
}

}  // namespace veltrane::background
