#include "background/program/background_form.h"

#include "outside/dbaccess/schema.h"

namespace veltrane::background {
namespace {

constexpr UINT_PTR kTimer1 = 1;  // engine check
constexpr UINT_PTR kTimer2 = 2;  // settings watch
constexpr UINT kTimerIntervalMs = 1000;

bool RegisterFormClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = BackgroundForm::kWindowClass;
    windowClass.hIcon = LoadIconW(instance, L"APPICON");
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

BackgroundForm::BackgroundForm(BackgroundFormOptions options)
    : options_(std::move(options)),
      supervisor_(options_.programFolder, options_.windowsFolder, options_.drives),
      siteBlocker_(options_.windowsFolder, options_.resources, options_.flushCache),
      language_(options_.programFolder) {}

BackgroundForm::~BackgroundForm() { Unload(); }

bool BackgroundForm::Load() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!RegisterFormClass(instance, WindowProc)) return false;
    // Never shown: a top-level window (not message-only) so that it hears
    // the end of the session like every other program window.
    window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, L"Drovask", WS_POPUP, -32000, -32000, 1, 1, nullptr,
                              nullptr, instance, this);
    if (!window_) return false;
    if (FormLoad()) {
        loaded_ = true;
        return true;
    }
    Unload();
    return false;
}

void BackgroundForm::Unload() {
    if (window_) DestroyWindow(window_);  // WM_DESTROY runs Form_Unload
    window_ = nullptr;
}

LRESULT CALLBACK BackgroundForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* form = reinterpret_cast<BackgroundForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        form->window_ = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (!form->window_) form->window_ = window;
    return form->HandleMessage(message, wParam, lParam);
}

LRESULT BackgroundForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        if (wParam == kTimer1) Timer1Tick();
        else if (wParam == kTimer2) Timer2Tick();
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        // The session ends: engines must not outlive it unsupervised.
        if (wParam) FormUnload();
        return 0;
    case WM_CLOSE:
        DestroyWindow(window_);
        return 0;
    case WM_DESTROY:
        FormUnload();
        // Only a running form ends the loop: after a failed load the caller
        // still shows its error box, which a pending quit would close at once.
        if (options_.quitOnDestroy && loaded_) PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window_, message, wParam, lParam);
    }
}

void BackgroundForm::EnableTimer(UINT_PTR id, bool on) {
    if (!window_) return;
    if (on)
        SetTimer(window_, id, kTimerIntervalMs, nullptr);
    else
        KillTimer(window_, id);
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
    if (settings_.RTProtection) StartShells();
    ApplySiteBlock(settings_.AdBlocker, settings_.ParentalControl);
    applied_.AdBlocker = settings_.AdBlocker;
    applied_.ParentalControl = settings_.ParentalControl;
    applied_.ScanAutoClean = settings_.ScanAutoClean;
    applied_.ScanQuarantine = settings_.ScanQuarantine;
    applied_.AppEffects = settings_.AppEffects;
    EnableTimer(kTimer2, true);
    return true;
}

void BackgroundForm::FormUnload() {
    if (unloaded_) return;
    unloaded_ = true;
    language_.ReleaseLanguageObject();
    queueDb_.CloseDatabase();
    EnableTimer(kTimer2, false);
    TerminateShells();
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
    if (changes.siteBlock) {
        ApplySiteBlock(settings_.AdBlocker, settings_.ParentalControl);
        applied_.AdBlocker = settings_.AdBlocker;
        applied_.ParentalControl = settings_.ParentalControl;
    }
    if (changes.engines) {
        TerminateShells();
        applied_.ScanAutoClean = settings_.ScanAutoClean;
        applied_.ScanQuarantine = settings_.ScanQuarantine;
        applied_.AppEffects = settings_.AppEffects;
    }
    if (!unloaded_) EnableTimer(kTimer2, true);
}

}  // namespace veltrane::background
