// The main window's scan monitor: the two-timer start on the initial-scan
// page, the progress tick, the status line, and the pause, resume and stop
// of the scanning screen. Portable: the window binds ScanMonitorHost to its
// controls, timers, the engine runner and the scan record.
//
// Three things differ from a plain reading of the monitor's steps, each a
// fault mended:
// - Stop asks the engine (stop word 3000) and lets it end by itself; the
//   progress tick terminates it only when it still runs 10 s after the
//   request. No click handler waits, so the results transition never runs
//   nested inside the stop.
// - Pause keeps the progress tick running (with the elapsed time still), so
//   an engine that dies while paused is seen: such an end is state 5.
// - Stop while paused restarts the clock first, so the elapsed time neither
//   counts the first running stretch twice nor adds the pause.
#pragma once

#include "app/core/scan/scan_params.h"

#include <cstdint>
#include <optional>
#include <string>

namespace veltrane::app {

// ProgrLoad's bar types and the taskbar's progress states used here.
namespace bar {
inline constexpr int32_t kGreen = 0, kRed = 1, kYellow = 2;
}
namespace taskbar {
inline constexpr int32_t kIndeterminate = 1, kNormal = 2, kError = 4, kPaused = 8;
}

class ScanMonitorHost {
public:
    virtual ScanParams& Params() = 0;
    virtual int32_t ProgressPermille() = 0;
    virtual void SetControlWord(int32_t word) = 0;
    virtual double Now() = 0;
    virtual int32_t ActiveFrame() = 0;
    virtual int32_t ActiveSubFrame() = 0;
    virtual std::wstring Text(const std::wstring& key) = 0;

    // The engine: its runner, the stop request (state 3, word 3000, the
    // bound's clock) and the finish step (terminates past the bound, settles
    // the stop once the engine has ended; true while the engine still runs).
    virtual bool EngineRunning() = 0;
    virtual void RequestEngineStop() = 0;
    [[nodiscard]] virtual bool FinishEngineStop() = 0;
    // StartEngineScan; true when the engine runs.
    virtual bool StartEngineScan() = 0;
    virtual void RecordLastScan() = 0;  // "LAST_SCAN" := now
    // The entries the results list would hold now (the scan's results rows
    // the list is filled from); 0 when they cannot be read.
    virtual int32_t ListedScanResults() = 0;

    // Controls and timers.
    virtual void SetBarValue(int32_t value) = 0;
    virtual void SetBarType(int32_t type) = 0;
    virtual void SetTaskbarState(int32_t state) = 0;
    virtual void SetStatus(const std::wstring& caption, uint32_t colour) = 0;  // LabScanStatus
    virtual void SetElapsed(double elapsed) = 0;  // UpdateElapsedTime and LabElapsed
    virtual void SetPauseCaption(const std::wstring& caption) = 0;  // CmdMain(1)
    virtual void SetScanningCaption(const std::wstring& caption) = 0;  // LabScanning
    virtual bool ProgressTimerEnabled() = 0;
    virtual void SetProgressTimer(bool enabled) = 0;  // TimScanUpdate
    virtual void StartSecondDelay() = 0;             // TimSwitch off, TimSwitch2 2000 ms on
    virtual void SetBusy(bool busy) = 0;             // window disabled and the hourglass, or back
    virtual void StopRotation() = 0;                 // EffectObj.StopRotation
    // The standard slide onto a screen (ActiveFrame := frame).
    virtual void SlideTo(int32_t frame) = 0;
    // Steps 7 to 9 of the end: the two-second settle, the results screen
    // (the way back recorded) and the flash of a window in the background.
    virtual void SettleAndShowResults() = 0;

protected:
    ~ScanMonitorHost() = default;
};

class ScanMonitor {
public:
    explicit ScanMonitor(ScanMonitorHost& host) : host_(host) {}

    // TimSwitch's tick on the initial-scan page; false on any other page
    // (the tick belongs to the update monitor there).
    bool SwitchTick();
    // TimSwitch2's tick: starts the engine when the page is still the
    // initial-scan page.
    void SecondDelayTick();
    // TimScanUpdate's tick.
    void ProgressTick();
    void ShowScanStatus();

    void Stop();
    void Pause();
    void Resume();

private:
    ScanMonitorHost& host_;
};

// The status line (LabScanStatus) of a scan's state: its text key and colour
// (0x00BBGGRR); nothing for a state that leaves the line as it is. A
// finished scan that found no threat but left objects not fully scanned has
// a line of its own in the warning colour. The scan monitor and the pages
// that show the line share it.
struct ScanStatusLine {
    const wchar_t* key;
    uint32_t colour;
};
std::optional<ScanStatusLine> StatusLineOf(const ScanParams& scan);

// The bar never shows 990 to 1000 while the engine runs.
constexpr int32_t RunningBarValue(int32_t permille) { return permille < 990 ? permille : 992; }

}  // namespace veltrane::app
