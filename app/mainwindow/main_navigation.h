// The navigation and the scan monitor bound to the main window: the handler
// tables and the monitor's steps act on FrmMain's controls, timers and
// animation objects, the program's settings, texts, dialogs (through the
// dimming overlay), scan record, engine runner and threat lists. Attaching
// routes the control arrays' clicks, the timers' ticks, the animation
// events (pending actions at the end of a slide, bounce and rotation frames)
// and the road's pages.
#pragma once

#include "app/core/shared/scan_location.h"
#include "app/mainwindow/frm_main.h"
#include "app/mainwindow/navigation_rules.h"
#include "app/mainwindow/scan_monitor_rules.h"

#include <functional>
#include <memory>
#include <string>

namespace veltrane::app {

// Flags of the dialogs the navigation opens (set by those dialogs).
bool& ActionsTaken();   // the take-action dialog carried out actions
bool& ActionAllOnly();  // the take-action dialog offers only its all-entries choices

class MainNavigation final : public NavigationHost, public ScanMonitorHost {
public:
    // What tests replace; empty members use the program's own.
    struct Seams {
        std::function<int32_t(int32_t dialogId)> showDialog;  // after PendingDialog and the answer are set
        std::function<std::wstring(const std::wstring& caption)> browseFolder;
        std::function<void(const std::wstring& name)> playSound;
        std::function<std::wstring(const std::wstring& key)> text;
        // The whole start of a scan: StartEngineScan of a given program folder.
        std::function<bool()> startEngine;
        std::function<std::wstring(const std::wstring& key)> configRow;  // a PROGCONFIG row
    };

    explicit MainNavigation(FrmMain& form, Seams seams = {});
    // Routes the window's events to the navigation and the monitor.
    void Attach();

    Navigation& Nav() { return navigation_; }
    ScanMonitor& Monitor() { return monitor_; }
    const std::wstring& ThreatListText() const { return threatListText_; }
    // The update monitor's start when a slide reaches the updating screen,
    // and its record of where the update was started from.
    std::function<void()> onUpdatingReached;
    void SetUpdateFromMain(bool fromMain) { updateFromMain_ = fromMain; }

    // NavigationHost.
    PageState& Pages() override { return form_.pages; }
    Settings& Cfg() override;
    std::wstring Text(const std::wstring& key) override;
    void PlaySound(const std::wstring& name) override;
    void StartSlide() override;
    bool WriteSetting(const wchar_t* name, int32_t value) override;
    void Repaint() override;
    int32_t ShowDialog(int32_t dialogId) override;
    int32_t ShowMessage(const std::wstring& key, uint32_t colour, const std::wstring& button1,
                        const std::wstring& button2, const std::wstring& button3) override;
    bool ActionsTaken() override;
    void SetActionAllOnly(bool allOnly) override;
    void SetLocListMode(bool prioritized) override;
    bool HasLastUpdate() override;
    void ResetScanParams() override;
    void SetupQuickScan(int32_t kind, const std::wstring& path) override;
    void SetupFullScan(int32_t kind, const std::wstring& path) override;
    void SetupAdvancedScan(const std::wstring& path) override;
    const std::wstring& ScanLocation() override { return app::ScanLocation(); }
    void SetScanLocation(std::wstring location) override { app::SetScanLocation(std::move(location)); }
    int32_t ScanState() override;
    void StopScan() override { monitor_.Stop(); }
    void PauseScan() override { monitor_.Pause(); }
    void ResumeScan() override { monitor_.Resume(); }
    int32_t ThreatsDetected() override;
    void LoadResults() override;
    [[nodiscard]] bool LeaveThreatsForLater() override;
    void BuildThreatListText() override;
    void ClearThreatListText() override { threatListText_.clear(); }
    void ReloadThreatList(int32_t source) override;
    void RefreshProcList() override;
    void ShowLastScanReport() override;
    void FillReportList() override;
    void CancelUpdate() override;
    bool UpdateFromMain() override { return updateFromMain_; }
    void LanguageReloaded() override;
    void OpenHelpPage(int32_t topic) override;
    void ShellOpen(const std::wstring& address) override;
    std::wstring WebSite() override { return L"https://www.veltrane.com"; }
    void OpenQuarantineFolder() override;
    void SetButton(ButtonRef button, const ButtonLook& look) override;
    std::wstring ButtonCaption(ButtonRef button) override;
    ControlBox ButtonPlace(ButtonRef button) override;
    bool CheckValue(int index) override;
    void SetCheckValue(int index, bool value) override;
    void SetLabBox(const std::wstring& caption) override;
    bool TabActive(int index) override;
    void SetTabActive(int index, bool active) override;
    void ForceDrawTab(int index) override;
    void SetCurrentTab(int16_t index) override { form_.currentTab = index; }
    int RadSettTop(int index) override;
    int PicHeadScaleWidth() override { return form_.PicHead().ScaleWidth(); }
    ControlBox TxtProcessesPlace() override;
    void SetSelectedCount(int32_t count) override { form_.selectedCount = count; }
    std::wstring BrowseFolder(const std::wstring& caption) override;
    void SetScanPath(const std::wstring& path) override;

    // ScanMonitorHost.
    ScanParams& Params() override;
    int32_t ProgressPermille() override;
    void SetControlWord(int32_t word) override;
    double Now() override;
    int32_t ActiveFrame() override { return form_.pages.activeFrame; }
    int32_t ActiveSubFrame() override { return form_.pages.activeSubFrame; }
    bool EngineRunning() override;
    void RequestEngineStop() override;
    bool FinishEngineStop() override;
    bool StartEngineScan() override;
    void RecordLastScan() override;
    int32_t ListedScanResults() override;
    void SetBarValue(int32_t value) override;
    void SetBarType(int32_t type) override;
    void SetTaskbarState(int32_t state) override;
    void SetStatus(const std::wstring& caption, uint32_t colour) override;
    void SetElapsed(double elapsed) override;
    void SetPauseCaption(const std::wstring& caption) override;
    void SetScanningCaption(const std::wstring& caption) override;
    bool ProgressTimerEnabled() override { return form_.TimScanUpdate().Enabled(); }
    void SetProgressTimer(bool enabled) override { form_.TimScanUpdate().SetEnabled(enabled); }
    void StartSecondDelay() override;
    void SetBusy(bool busy) override;
    void StopRotation() override;
    void SlideTo(int32_t frame) override;
    void SettleAndShowResults() override;

private:
    void EffectEvent(int which, DISPID event, DISPPARAMS& arguments);
    void PendingAction();
    void ProgressValueChanged(LONG value, const std::wstring& percent);
    void DrawFrame(forms::PictureBox& box, int pictureSlot, LONG x, LONG y, LONG width, LONG height, BYTE alpha,
                   LONG angle);
    void PaintRoadPage(int32_t frame, int32_t subFrame);
    forms::HostedControl* Button(ButtonRef button) const { return form_.Ctl(button.array, button.index); }

    FrmMain& form_;
    Seams seams_;
    Navigation navigation_;
    ScanMonitor monitor_;
    std::wstring threatListText_;
    bool updateFromMain_ = false;
};

// The program's navigation of MainWindow(), attached once. It sets the scan
// road's stand-in page painters; the real pages attach after it and replace
// them (their scanning and results screens call Monitor().ShowScanStatus()).
MainNavigation& AttachMainNavigation(FrmMain& form);

}  // namespace veltrane::app
