// The scan monitor's steps (see scan_monitor_rules.h for the three mended
// faults).
#include "app/mainwindow/scan_monitor_rules.h"

#include "app/mainwindow/page_state.h"
#include "suite/protocol/engine_messages.h"

namespace veltrane::app {

namespace {

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

struct StatusRow {
    int32_t state;
    const wchar_t* key;
    uint32_t colour;
};

constexpr StatusRow kStatusRows[] = {
    {kScanRunning, L"TEXT_SCANNING_RUNNING", Rgb(35, 163, 28)},
    {kScanPaused, L"TEXT_SCANNING_PAUSED", Rgb(255, 128, 0)},
    {kScanStopped, L"TEXT_SCAN_TERMINATED", Rgb(255, 16, 32)},
    {kScanFinished, L"TEXT_SCAN_COMPLETE", Rgb(35, 163, 28)},
    {kScanEndedUnfinished, L"TEXT_SCAN_TERMINATED", Rgb(255, 16, 32)},
};
constexpr ScanStatusLine kNotFullyScannedLine{L"TEXT_SCAN_NOT_FULLY_SCANNED", Rgb(255, 128, 0)};

}  // namespace

bool ScanMonitor::SwitchTick() {
    if (host_.ActiveFrame() != screen::kMain || host_.ActiveSubFrame() != subscreen::kInitScan) return false;
    host_.StartSecondDelay();
    return true;
}

void ScanMonitor::SecondDelayTick() {
    if (host_.ActiveFrame() != screen::kMain || host_.ActiveSubFrame() != subscreen::kInitScan) return;
    const bool started = host_.StartEngineScan();
    host_.SetBusy(false);
    if (started) {
        host_.SlideTo(screen::kScanning);
        ScanParams& p = host_.Params();
        p.ScanRunTime = 0;
        p.ScanBeginTime = host_.Now();
        p.ScanResumeTime = p.ScanBeginTime;
        p.ScanElapsedText.clear();
        host_.RecordLastScan();
    } else {
        host_.SlideTo(screen::kScanFailed);
    }
    host_.StopRotation();
}

void ScanMonitor::ProgressTick() {
    if (host_.ActiveFrame() != screen::kScanning) return;
    ScanParams& p = host_.Params();
    host_.SetBarValue(RunningBarValue(host_.ProgressPermille()));
    // While paused the clock stands at the running time so far.
    p.ScanElapsedTime = p.ScanState == kScanPaused ? p.ScanRunTime : (host_.Now() - p.ScanResumeTime) + p.ScanRunTime;
    host_.SetElapsed(p.ScanElapsedTime);
    // A stopped scan's engine is read once, by the step that settles the
    // stop: read twice, an engine that ended between the two readings left
    // its stop pending, as if it had yet to be ended.
    const bool running = p.ScanState == kScanStopped ? host_.FinishEngineStop() : host_.EngineRunning();
    if (running) return;

    host_.SetProgressTimer(false);
    p.ScanEndTime = host_.Now();
    // No engine writes the results any more: an end without the final
    // message compares them with the threats it told of.
    p.DetectionsListed = host_.ListedScanResults();
    if (p.ScanState == kScanFinished) {
        host_.SetBarValue(1000);
        // Nothing found but not everything read, or a detection missing
        // from the list: the warning look (the paused scan's yellow).
        if (NotFullyScanned(p)) {
            host_.SetBarType(bar::kYellow);
            host_.SetTaskbarState(taskbar::kPaused);
        }
    } else if (p.ScanState != kScanStopped) {
        p.ScanState = kScanEndedUnfinished;
        host_.SetTaskbarState(taskbar::kError);
        host_.SetBarType(bar::kRed);
    }
    ShowScanStatus();
    host_.SettleAndShowResults();
}

void ScanMonitor::ShowScanStatus() {
    if (const std::optional<ScanStatusLine> line = StatusLineOf(host_.Params()))
        host_.SetStatus(host_.Text(line->key), line->colour);
}

std::optional<ScanStatusLine> StatusLineOf(const ScanParams& scan) {
    if (scan.ScanState == kScanFinished && NotFullyScanned(scan)) return kNotFullyScannedLine;
    for (const StatusRow& row : kStatusRows)
        if (row.state == scan.ScanState) return ScanStatusLine{row.key, row.colour};
    return std::nullopt;
}

void ScanMonitor::Stop() {
    ScanParams& p = host_.Params();
    host_.SetBusy(true);
    host_.SetTaskbarState(taskbar::kError);
    host_.SetBarType(bar::kRed);
    if (p.ScanState == kScanPaused) p.ScanResumeTime = host_.Now();
    host_.RequestEngineStop();
    ShowScanStatus();
    host_.SetScanningCaption(L"...");
    if (!host_.ProgressTimerEnabled()) host_.SetProgressTimer(true);
}

void ScanMonitor::Pause() {
    ProgressTick();
    ScanParams& p = host_.Params();
    // The tick may have found the engine gone and shown the results.
    if (host_.ActiveFrame() != screen::kScanning || p.ScanState != kScanRunning) return;
    const double now = host_.Now();
    p.ScanPauseTime = now;
    p.ScanRunTime += now - p.ScanResumeTime;
    host_.SetTaskbarState(taskbar::kPaused);
    host_.SetBarType(bar::kYellow);
    host_.SetControlWord(protocol::ScanCmdPause);
    host_.SetPauseCaption(host_.Text(L"BUTTON_RESUME_SCAN"));
    p.ScanState = kScanPaused;
    ShowScanStatus();
}

void ScanMonitor::Resume() {
    ScanParams& p = host_.Params();
    p.ScanResumeTime = host_.Now();
    host_.SetProgressTimer(true);
    host_.SetTaskbarState(taskbar::kNormal);
    host_.SetBarType(bar::kGreen);
    host_.SetControlWord(protocol::ScanCmdResume);
    host_.SetPauseCaption(host_.Text(L"BUTTON_PAUSE_SCAN"));
    p.ScanState = kScanRunning;
    ShowScanStatus();
}

}  // namespace veltrane::app
