// FrmMain of the background process: a hidden top-level window that owns
// the periodic work. Timer1 keeps one engine per drive running while
// real-time protection is on; Timer2 rereads the settings every second and
// acts on changes (engines, site block, the open panel's switches); Timer3
// starts the main program once shortly after start; TimerRunner, the minute
// tick, runs the updater's version check every 15th tick, reloads a changed
// language and opens the update notice once. The notification icon opens
// the quick-settings panel.
// Everything runs on the thread that created the window, inside its message
// loop.
#pragma once

#include "background/core/background_settings.h"
#include "background/program/engine_supervisor.h"
#include "background/program/mod_lng.h"
#include "suite/siteblock/site_block.h"
#include "background/program/sys_tray.h"
#include "libs/forms/taskbar_placement.h"
#include "libs/forms/window_base.h"
#include "suite/exec/class_exec.h"
#include "outside/dbaccess/db_access.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace veltrane::background {

class FrmPop;
class FrmVDT;

// The timers' intervals; tests shorten them so that a minute passes in a
// second.
struct BackgroundTimings {
    UINT engineCheckMs = 1000;   // Timer1
    UINT settingsWatchMs = 1000; // Timer2
    UINT autoLaunchMs = 10000;   // Timer3
    UINT schedulerMs = 60000;    // TimerRunner
};

struct BackgroundFormOptions {
    std::wstring programFolder;
    std::wstring windowsFolder;
    EngineSupervisor::DriveLister drives;     // the drives to protect
    SettingReader readSetting;                // one DWORD of the settings
    SettingWriter writeSetting;               // the quick-settings panel's switches
    SettingReader readUpdateStatus;           // one DWORD of the updater's status key
    // A text of the configuration table (PROGCONFIG), empty when missing.
    std::function<std::wstring(const std::wstring& id)> getConfig;
    BackgroundTimings timings;
    // The shell entry of the notification icon (tests record it).
    SysTray::ShellNotify trayNotify;
    // Where the taskbar is, for the panel and the notice (the shell's by default).
    forms::TaskbarQuery taskbar;
    siteblock::SiteBlocker::ResourceLoader resources;  // the block-list archives
    siteblock::SiteBlocker::CacheFlusher flushCache;   // after each site-block application
    // Ends every engine of an earlier run before the first start.
    std::function<void()> endLeftoverEngines;
    // The window's WM_DESTROY ends the thread's message loop (the program);
    // an embedding test pumps messages itself.
    bool quitOnDestroy = true;
};

class BackgroundForm final : public forms::WindowBase {
public:
    explicit BackgroundForm(BackgroundFormOptions options);
    ~BackgroundForm() override;

    // Creates the hidden window and runs Form_Load. False when the queue
    // database does not open (the caller shows the one error box and ends).
    bool Load();
    // Destroys the window; Form_Unload runs once.
    void Unload();

    HWND window() const { return Window(); }

    void StartShells();
    void TerminateShells();
    // Kept for callers of the form; nothing to do.
    void UpdateConfigs() {}
    // Writes the hosts block of these lists; the settings watch takes them
    // as applied and applies the stored settings when they differ.
    void ApplySiteBlock(bool adBlocker, bool parentalControl);

    // The icon's Click: opens the quick-settings panel, or brings it
    // forward; either way it shows the stored settings.
    void ShowPanel();
    // The update notice's update-now: the updater's database update through
    // the one updater runner. An updater still running is never ended (it
    // may be installing); the update then starts at the first minute tick
    // that finds it gone.
    void StartDatabaseUpdate();
    bool databaseUpdateWaiting() const { return databaseUpdateWaiting_; }

    bool enginesStarted() const { return enginesStarted_; }
    const BackgroundSettings& settings() const { return settings_; }
    const EngineSupervisor& engines() const { return supervisor_; }
    ModLng& language() { return language_; }
    std::optional<siteblock::SiteBlockResult> lastSiteBlockResult() const { return lastSiteBlock_; }
    const SysTray* tray() const { return tray_.get(); }
    const app::ClassExec& updateProc() const { return updateProc_; }
    bool updateNoticeShown() const { return updateNoticeShown_; }
    int updateTickCount() const { return updateTickCount_; }
    // The open panel and notice, nullptr when not loaded.
    FrmPop* panel() const;
    FrmVDT* notice() const;

    static constexpr wchar_t kWindowClass[] = L"Veltrane.Drovask.FrmMain";

private:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    bool FormLoad();
    void FormUnload();
    void Timer1Tick();
    void Timer2Tick();
    void Timer3Tick();
    void TimerRunnerTick();
    void RunVersionCheck();
    void ShowUpdateNotice();
    void ReadSettings();
    void EnableTimer(UINT_PTR id, bool on);

    BackgroundFormOptions options_;
    EngineSupervisor supervisor_;
    siteblock::SiteBlocker siteBlocker_;
    ModLng language_;
    db::DbAccess queueDb_;
    std::unique_ptr<SysTray> tray_;
    // UpdateProc: the one runner of the updater, for the version checks and
    // the notice's database update.
    app::ClassExec updateProc_;
    std::unique_ptr<FrmPop> panel_;
    std::unique_ptr<FrmVDT> notice_;
    int updateTickCount_ = 0;
    bool updateNoticeShown_ = false;
    bool databaseUpdateWaiting_ = false;  // update-now came while the updater ran
    bool updateModeAutomatic_ = false;
    int32_t latestAppVersion_ = 0;
    int32_t latestDbVersion_ = 0;
    BackgroundSettings settings_;
    BackgroundSettings applied_;
    bool enginesStarted_ = false;
    bool unloaded_ = false;
    bool loaded_ = false;
    std::optional<siteblock::SiteBlockResult> lastSiteBlock_;
};

}  // namespace veltrane::background
