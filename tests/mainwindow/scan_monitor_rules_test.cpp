// The scan monitor's steps on a fake clock and engine: the bar's cap, the
// elapsed time across a pause, the end states (finished, stopped, killed,
// killed while paused), the results counted at the end, the stop that lets
// the engine end by itself, and the start that only runs from the
// initial-scan page.
#include "app/mainwindow/scan_monitor_rules.h"

#include "app/mainwindow/page_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace veltrane::app {
namespace {

constexpr double kSecond = 1.0 / 86400.0;

class FakeMonitorHost final : public ScanMonitorHost {
public:
    ScanParams params;
    int32_t permille = 0, controlWord = 0;
    double now = 45000.0;
    int32_t frame = screen::kScanning, subFrame = subscreen::kInitScan;
    bool running = true, startSucceeds = true, timer = true;
    bool stopPending = false, endsRightAfterFinishLooks = false;
    std::function<void()> onSettle;
    int stopRequests = 0, finishCalls = 0, settles = 0, lastScanRecords = 0;
    int32_t listed = 0;  // the entries the results list would hold
    int listedReads = 0;
    int32_t barValue = -1, barType = 0, taskbarState = 0;
    std::wstring status, pauseCaption, scanningCaption;
    uint32_t statusColour = 0;
    double elapsed = -1;
    std::vector<std::wstring> log;

    ScanParams& Params() override { return params; }
    int32_t ProgressPermille() override { return permille; }
    void SetControlWord(int32_t word) override { controlWord = word; }
    double Now() override { return now; }
    int32_t ActiveFrame() override { return frame; }
    int32_t ActiveSubFrame() override { return subFrame; }
    std::wstring Text(const std::wstring& key) override { return key; }
    bool EngineRunning() override { return running; }
    void RequestEngineStop() override {
        ++stopRequests;
        params.ScanState = kScanStopped;
        controlWord = 3000;
    }
    // The engine may end just after the finish step has looked at it.
    bool FinishEngineStop() override {
        ++finishCalls;
        stopPending = running;
        const bool seenRunning = running;
        if (endsRightAfterFinishLooks) running = false;
        return seenRunning;
    }
    bool StartEngineScan() override {
        log.push_back(L"start engine");
        return startSucceeds;
    }
    void RecordLastScan() override { ++lastScanRecords; }
    int32_t ListedScanResults() override {
        ++listedReads;
        return listed;
    }
    void SetBarValue(int32_t v) override { barValue = v; }
    void SetBarType(int32_t t) override { barType = t; }
    void SetTaskbarState(int32_t s) override { taskbarState = s; }
    void SetStatus(const std::wstring& caption, uint32_t colour) override {
        status = caption;
        statusColour = colour;
    }
    void SetElapsed(double e) override { elapsed = e; }
    void SetPauseCaption(const std::wstring& c) override { pauseCaption = c; }
    void SetScanningCaption(const std::wstring& c) override { scanningCaption = c; }
    bool ProgressTimerEnabled() override { return timer; }
    void SetProgressTimer(bool on) override { timer = on; }
    void StartSecondDelay() override { log.push_back(L"second delay"); }
    void SetBusy(bool busy) override { log.push_back(busy ? L"busy" : L"not busy"); }
    void StopRotation() override { log.push_back(L"stop rotation"); }
    void SlideTo(int32_t to) override {
        frame = to;
        log.push_back(L"slide " + std::to_wstring(to));
    }
    void SettleAndShowResults() override {
        ++settles;
        if (onSettle) onSettle();
        frame = screen::kScanDone;
    }
};

FakeMonitorHost Running() {
    FakeMonitorHost host;
    host.params.ScanState = kScanRunning;
    host.params.ScanBeginTime = host.params.ScanResumeTime = host.now;
    return host;
}

TEST(ScanMonitor, BarStaysBelow990WhileTheEngineRuns) {
    const struct {
        int32_t permille, shown;
    } cases[] = {{0, 0}, {500, 500}, {989, 989}, {990, 992}, {995, 992}, {1000, 992}};
    for (const auto& c : cases) {
        FakeMonitorHost host = Running();
        host.permille = c.permille;
        ScanMonitor(host).ProgressTick();
        EXPECT_EQ(host.barValue, c.shown) << c.permille;
        EXPECT_EQ(host.settles, 0);
    }
}

TEST(ScanMonitor, TheTickDoesNothingOffTheScanningScreen) {
    FakeMonitorHost host = Running();
    host.frame = screen::kScanDone;
    host.running = false;
    ScanMonitor(host).ProgressTick();
    EXPECT_EQ(host.barValue, -1);
    EXPECT_EQ(host.settles, 0);
}

TEST(ScanMonitor, EndStates) {
    constexpr uint32_t kGreen = 0x1CA323, kOrange = 0x80FF, kRed = 0x2010FF;
    const struct {
        const char* name;
        int32_t state, threats;
        bool leftUnread;  // the engine named an object it could not fully scan
        int32_t endState, bar, barType, taskbar;
        const wchar_t* status;
        uint32_t colour;
        bool notStored = false;  // of those, a detection the engine could not write
    } cases[] = {
        {"finished", kScanFinished, 0, false, kScanFinished, 1000, 0, 0, L"TEXT_SCAN_COMPLETE", kGreen},
        // Nothing found but not everything read: the warning look, never the clean one.
        {"finished, not fully scanned", kScanFinished, 0, true, kScanFinished, 1000, bar::kYellow, taskbar::kPaused,
         L"TEXT_SCAN_NOT_FULLY_SCANNED", kOrange},
        // Threats found keep their state.
        {"finished with threats, not fully scanned", kScanFinished, 2, true, kScanFinished, 1000, 0, 0,
         L"TEXT_SCAN_COMPLETE", kGreen},
        // A detection missing from the list: never "completed".
        {"finished with threats, one not stored", kScanFinished, 2, true, kScanFinished, 1000, bar::kYellow,
         taskbar::kPaused, L"TEXT_SCAN_NOT_FULLY_SCANNED", kOrange, true},
        {"stopped", kScanStopped, 0, false, kScanStopped, 400, 0, 0, L"TEXT_SCAN_TERMINATED", kRed},
        {"stopped, not fully scanned", kScanStopped, 0, true, kScanStopped, 400, 0, 0, L"TEXT_SCAN_TERMINATED", kRed},
        {"killed running", kScanRunning, 0, false, kScanEndedUnfinished, 400, bar::kRed, taskbar::kError,
         L"TEXT_SCAN_TERMINATED", kRed},
        {"killed paused", kScanPaused, 0, true, kScanEndedUnfinished, 400, bar::kRed, taskbar::kError,
         L"TEXT_SCAN_TERMINATED", kRed},
    };
    for (const auto& c : cases) {
        FakeMonitorHost host = Running();
        host.params.ScanState = c.state;
        host.params.ThreatsDetected = c.threats;
        if (c.leftUnread) host.params.NotScannedObjects = {L"C:\\data\\nested.zip"};
        host.params.DetectionsNotStored = c.notStored ? 1 : 0;
        host.permille = 400;
        host.running = false;
        host.now += 30 * kSecond;
        ScanMonitor(host).ProgressTick();
        EXPECT_EQ(host.params.ScanState, c.endState) << c.name;
        EXPECT_EQ(host.barValue, c.bar) << c.name;
        EXPECT_EQ(host.barType, c.barType) << c.name;
        EXPECT_EQ(host.taskbarState, c.taskbar) << c.name;
        EXPECT_EQ(host.status, c.status) << c.name;
        EXPECT_EQ(host.statusColour, c.colour) << c.name;
        EXPECT_FALSE(host.timer) << c.name;
        EXPECT_DOUBLE_EQ(host.params.ScanEndTime, host.now) << c.name;
        EXPECT_EQ(host.settles, 1) << c.name;
    }
}

// The results list is counted once the engine has ended, never while it
// may still write: an engine that ended without its final message after
// telling of more threats than were listed or named left detections
// nothing named; one whose every threat is listed or named did not.
TEST(ScanMonitor, TheEndCountsTheListedResultsForTheThreatsToldOf) {
    const struct {
        const char* name;
        int32_t state, threats, listed, notStored;
        bool notEveryRecorded;
        int32_t notNamed;
    } cases[] = {
        {"killed after two threats, none listed", kScanRunning, 2, 0, 0, true, 2},
        {"killed after two threats, one listed", kScanRunning, 2, 1, 0, true, 1},
        {"killed paused after two threats, one listed, one named", kScanPaused, 2, 1, 1, false, 0},
        {"killed after two threats, both listed", kScanRunning, 2, 2, 0, false, 0},
        {"finished, a threat listed", kScanFinished, 1, 1, 0, false, 0},
        {"finished, a threat named", kScanFinished, 1, 0, 1, false, 0},
    };
    for (const auto& c : cases) {
        FakeMonitorHost host = Running();
        host.params.ScanState = c.state;
        host.params.ThreatsDetected = c.threats;
        host.params.DetectionsNotStored = c.notStored;
        host.listed = c.listed;
        ScanMonitor monitor(host);
        monitor.ProgressTick();
        EXPECT_EQ(host.listedReads, 0) << c.name << ": counted while the engine ran";
        host.running = false;
        monitor.ProgressTick();
        EXPECT_EQ(host.listedReads, 1) << c.name;
        EXPECT_EQ(host.params.DetectionsListed, c.listed) << c.name;
        EXPECT_EQ(NotEveryDetectionRecorded(host.params), c.notEveryRecorded) << c.name;
        EXPECT_EQ(DetectionsNotNamed(host.params), c.notNamed) << c.name;
    }
}

TEST(ScanMonitor, PauseKeepsWatchingTheEngineWithTheClockStill) {
    FakeMonitorHost host = Running();
    ScanMonitor monitor(host);
    host.now += 20 * kSecond;
    monitor.Pause();
    EXPECT_EQ(host.controlWord, 2000);
    EXPECT_EQ(host.barType, bar::kYellow);
    EXPECT_EQ(host.taskbarState, taskbar::kPaused);
    EXPECT_EQ(host.params.ScanState, kScanPaused);
    EXPECT_EQ(host.pauseCaption, L"BUTTON_RESUME_SCAN");
    EXPECT_EQ(host.status, L"TEXT_SCANNING_PAUSED");
    EXPECT_TRUE(host.timer);  // the engine is still watched
    host.now += 10 * kSecond;
    monitor.ProgressTick();
    EXPECT_NEAR(host.elapsed / kSecond, 20, 1e-3);
    // Resume: the 10 s of the pause are not counted.
    monitor.Resume();
    EXPECT_EQ(host.controlWord, 1000);
    EXPECT_EQ(host.barType, bar::kGreen);
    EXPECT_EQ(host.taskbarState, taskbar::kNormal);
    EXPECT_EQ(host.pauseCaption, L"BUTTON_PAUSE_SCAN");
    EXPECT_EQ(host.status, L"TEXT_SCANNING_RUNNING");
    host.now += 5 * kSecond;
    monitor.ProgressTick();
    EXPECT_NEAR(host.elapsed / kSecond, 25, 1e-3);
    // Killed while paused again: state 5.
    monitor.Pause();
    host.running = false;
    monitor.ProgressTick();
    EXPECT_EQ(host.params.ScanState, kScanEndedUnfinished);
    EXPECT_EQ(host.settles, 1);
}

TEST(ScanMonitor, StopAsksAndTheTickSeesTheEnd) {
    FakeMonitorHost host = Running();
    host.timer = false;
    ScanMonitor monitor(host);
    host.permille = 300;
    monitor.Stop();
    EXPECT_EQ(host.stopRequests, 1);
    EXPECT_EQ(host.controlWord, 3000);
    EXPECT_EQ(host.params.ScanState, kScanStopped);
    EXPECT_EQ(host.barType, bar::kRed);
    EXPECT_EQ(host.taskbarState, taskbar::kError);
    EXPECT_EQ(host.scanningCaption, L"...");
    EXPECT_EQ(host.status, L"TEXT_SCAN_TERMINATED");
    EXPECT_TRUE(host.timer);
    EXPECT_EQ(host.settles, 0);  // nothing waits in the click
    monitor.ProgressTick();      // still running: the finish step is asked
    EXPECT_EQ(host.finishCalls, 1);
    EXPECT_EQ(host.settles, 0);
    host.running = false;
    monitor.ProgressTick();
    EXPECT_EQ(host.settles, 1);
    EXPECT_EQ(host.params.ScanState, kScanStopped);
    EXPECT_EQ(host.barValue, 300);
}

// An engine that ends just after the finish step looked at it is settled by
// that step on the next tick: the results never come with the stop still
// pending, as a second reading of the engine in one tick would leave it.
TEST(ScanMonitor, AnEngineEndingJustAfterItsStopIsLookedAtIsSettledByTheStop) {
    FakeMonitorHost host = Running();
    ScanMonitor monitor(host);
    monitor.Stop();
    host.endsRightAfterFinishLooks = true;
    bool pendingAtResults = true;
    host.onSettle = [&] { pendingAtResults = host.stopPending; };
    monitor.ProgressTick();
    EXPECT_EQ(host.settles, 0) << "the tick read the engine as running";
    monitor.ProgressTick();
    EXPECT_EQ(host.settles, 1);
    EXPECT_FALSE(pendingAtResults);
}

TEST(ScanMonitor, StopWhilePausedCountsTheRunningTimeOnce) {
    FakeMonitorHost host = Running();
    ScanMonitor monitor(host);
    host.now += 20 * kSecond;
    monitor.Pause();
    host.now += 60 * kSecond;
    monitor.Stop();
    host.now += 1 * kSecond;
    host.running = false;
    monitor.ProgressTick();
    EXPECT_NEAR(host.elapsed / kSecond, 21, 1e-3);
}

TEST(ScanMonitor, StartOnlyFromTheInitialScanPage) {
    {
        FakeMonitorHost host;
        host.frame = screen::kMain;
        ScanMonitor monitor(host);
        EXPECT_TRUE(monitor.SwitchTick());
        monitor.SecondDelayTick();
        EXPECT_EQ(host.log, (std::vector<std::wstring>{L"second delay", L"start engine", L"not busy", L"slide 16",
                                                        L"stop rotation"}));
        EXPECT_EQ(host.lastScanRecords, 1);
        EXPECT_DOUBLE_EQ(host.params.ScanBeginTime, host.now);
        EXPECT_DOUBLE_EQ(host.params.ScanResumeTime, host.now);
    }
    {
        FakeMonitorHost host;
        host.frame = screen::kMain;
        host.startSucceeds = false;
        ScanMonitor(host).SecondDelayTick();
        EXPECT_EQ(host.frame, screen::kScanFailed);
        EXPECT_EQ(host.lastScanRecords, 0);
        EXPECT_DOUBLE_EQ(host.params.ScanBeginTime, 0);
    }
    {
        // Left early: no engine.
        FakeMonitorHost host;
        host.frame = screen::kMain;
        host.subFrame = subscreen::kHome;
        ScanMonitor monitor(host);
        EXPECT_FALSE(monitor.SwitchTick());
        monitor.SecondDelayTick();
        EXPECT_TRUE(host.log.empty());
    }
}

}  // namespace
}  // namespace veltrane::app
