// FrmMain of the background process: a hidden top-level window that owns
// the periodic work. Timer1 keeps one engine per drive running while
// real-time protection is on; Timer2 rereads the settings every second and
// acts on changes (engines, site block). Everything runs on the thread that
// created the window, inside its message loop.
#pragma once

#include "background/core/background_settings.h"
#include "background/program/engine_supervisor.h"
#include "background/program/mod_lng.h"
#include "background/program/site_block.h"
#include "libs/forms/window_base.h"
#include "outside/dbaccess/db_access.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace veltrane::background {

struct BackgroundFormOptions {
    std::wstring programFolder;
    std::wstring windowsFolder;
    EngineSupervisor::DriveLister drives;     // the drives to protect
    SettingReader readSetting;                // one DWORD of the settings
    SiteBlocker::ResourceLoader resources;    // the block-list archives
    SiteBlocker::CacheFlusher flushCache;     // after each site-block application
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
    void ApplySiteBlock(bool adBlocker, bool parentalControl);

    bool enginesStarted() const { return enginesStarted_; }
    const BackgroundSettings& settings() const { return settings_; }
    const EngineSupervisor& engines() const { return supervisor_; }
    ModLng& language() { return language_; }
    std::optional<SiteBlockResult> lastSiteBlockResult() const { return lastSiteBlock_; }

    static constexpr wchar_t kWindowClass[] = L"Veltrane.Drovask.FrmMain";

private:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    bool FormLoad();
    void FormUnload();
    void Timer1Tick();
    void Timer2Tick();
    void ReadSettings();
    void EnableTimer(UINT_PTR id, bool on);

    BackgroundFormOptions options_;
    EngineSupervisor supervisor_;
    SiteBlocker siteBlocker_;
    ModLng language_;
    db::DbAccess queueDb_;
    BackgroundSettings settings_;
    BackgroundSettings applied_;
    bool enginesStarted_ = false;
    bool unloaded_ = false;
    bool loaded_ = false;
    std::optional<SiteBlockResult> lastSiteBlock_;
};

}  // namespace veltrane::background
