// The update monitor bound to the main window and the program: LabDesc and
// ProgrLoad, TimSwitch, the animation object, the taskbar, the messages
// through the navigation's dialog port, the updater's registry values, the
// updater's runner and the program's configuration.
#pragma once

#include "app/core/config/mod_config.h"
#include "app/mainwindow/main_navigation.h"
#include "app/mainwindow/update_monitor_rules.h"

#include <functional>
#include <string>

namespace veltrane::app {

class MainUpdateMonitor final : public UpdateMonitorHost {
public:
    // What tests replace; empty members use the program's own.
    struct Seams {
        std::function<bool()> isConnected;
        std::function<bool(const std::wstring& commandLine)> startUpdater;
        std::function<bool()> updaterRunning;
        std::function<void()> closeProgram;
        std::function<void(int32_t seconds)> waitSeconds;
    };

    // The configuration gives the program folder, the installed versions and
    // the rows the updater rewrites (the program's own by default).
    MainUpdateMonitor(FrmMain& form, MainNavigation& navigation, Seams seams = {}, ModConfig& config = Config());
    // Starts the monitor when a slide reaches the updating screen and gives
    // it TimSwitch's ticks there (the scan monitor keeps the others).
    void Attach();

    UpdateMonitor& Monitor() { return monitor_; }

    // UpdateMonitorHost.
    PageState& Pages() override { return form_.pages; }
    std::wstring Text(const std::wstring& key) override { return navigation_.Text(key); }
    int32_t ShowMessage(const std::wstring& key, uint32_t colour, const std::wstring& button1,
                        const std::wstring& button2) override {
        return navigation_.ShowMessage(key, colour, button1, button2, L"");
    }
    void SetDesc(const std::wstring& text) override;
    std::optional<int32_t> ReadUpdateValue(const wchar_t* name) override;
    bool WriteStartValues(int32_t databaseVersion, int32_t programVersion) override;
    int32_t DatabaseVersion() override;
    int32_t ProgramVersion() override;
    void ReloadDatabaseVersion() override;
    void RecordLastUpdate() override;
    bool IsConnected() override;
    bool StartUpdater(const std::wstring& argument) override;
    bool UpdaterRunning() override;
    void SetPointer(int32_t pointer) override;
    void SetEnabled(bool enabled) override { form_.SetEnabled(enabled); }
    bool& TaskbarProgressOn() override { return form_.taskbarProgressOn; }
    void SetTaskbarState(int32_t state) override { navigation_.SetTaskbarState(state); }
    void SetTaskbarValue(int32_t value, int32_t maximum) override;
    void SetBarRange(int32_t maximum) override;
    int32_t BarValue() override;
    void SetBarValue(int32_t value) override { navigation_.SetBarValue(value); }
    void ShowBar() override;
    void StartRotation() override;
    void StopRotation() override;
    void StartBounce() override;
    void StopBounce() override;
    void SetPollTimer(bool enabled) override { form_.TimSwitch().SetEnabled(enabled); }
    void SetPollInterval(int32_t milliseconds) override { form_.TimSwitch().SetInterval(milliseconds); }
    void WaitSeconds(int32_t seconds) override;
    void PumpMessages() override;
    void PauseBeforeUpdate() override;
    void ShowUpdateClosing() override;
    void CloseProgram() override;
    void SetUpdateFromMain(bool fromMain) override { navigation_.SetUpdateFromMain(fromMain); }
    void StartSlide() override { navigation_.StartSlide(); }

private:
    FrmMain& form_;
    MainNavigation& navigation_;
    Seams seams_;
    ModConfig& config_;
    UpdateMonitor monitor_;
};

// The program's update monitor of MainWindow(), attached once after the
// navigation.
MainUpdateMonitor& AttachMainUpdateMonitor(FrmMain& form, MainNavigation& navigation);

}  // namespace veltrane::app
