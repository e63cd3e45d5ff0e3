/*
 * Starts the external updater and follows it by polling the status values it leaves behind,
 * reaching the window and the system through host_. Start repeats the connection check on request,
 * clears the old values, launches the updater and turns on the poll timer; SwitchTick then runs
 * one PollUpdateStatus per tick. flags_ carries the state between ticks, and its installing flag
 * separates the search and download from the install. Once a poll sets finished, SwitchTick stops
 * the effects, calls FinishUpdate if an install was reported done, and slides to the next screen.
 */
#include "app/mainwindow/update_monitor_rules.h"

#include "suite/text/list_text.h"

#include <algorithm>

namespace veltrane::app {

namespace {

constexpr int32_t kTaskbarOff = 0, kTaskbarIndeterminate = 1, kTaskbarNormal = 2;
// The poll interval in milliseconds: the first from the updater's start, the second once a
// database install is under way.
constexpr int32_t kPollMs = 1000, kInstallPollMs = 2000;
const uint32_t kRed = Rgb(255, 0, 0), kGreen = Rgb(0, 255, 0), kYellow = Rgb(255, 255, 0),
               kPaleYellow = Rgb(255, 255, 128);

// Back from an update that did not start: the home page when it was
// started from there, else the wizard's next step.
void LeaveUpdate(UpdateMonitorHost& host) {
    PageState& p = host.Pages();
    // Must be worked out before the next lines overwrite prevFrame and prevSubFrame with the
    // screen being left.
    const bool fromHome = p.prevFrame == screen::kMain &&
                          (p.prevSubFrame == subscreen::kHomeEntry || p.prevSubFrame == subscreen::kHome);
    p.prevFrame = p.activeFrame;
    p.prevSubFrame = p.activeSubFrame;
    p.activeFrame = fromHome ? screen::kMain : screen::kRtpStep;
    if (fromHome) p.activeSubFrame = subscreen::kHomeEntry;
    host.StartSlide();
}

}  // namespace

// Any version below 1 selects the second form, so 0 gives " --execdb" and 1 gives " --execupdb".
// The leading space is the separator, since UpdaterCommandLine joins the argument on directly.
std::wstring UpdaterArgument(int32_t databaseVersion) {
    return databaseVersion >= 1 ? L" --execupdb" : L" --execdb";
}

// The quotes keep a folder with spaces in one piece: C:\App Dir with " --execdb" becomes "C:\App
// Dir\Update.exe" --execdb.
std::wstring UpdaterCommandLine(const std::wstring& programFolder, const std::wstring& argument) {
    return L"\"" + programFolder + L"\\Update.exe\"" + argument;
}

// Whole percent, rounded down, with at least two digits: 50 of 1000 gives "05", 1000 of 1000 gives
// "100", and a size of 0 or less gives "00".
std::wstring DownloadPercentText(int32_t barValue, int32_t size) {
    int64_t percent = 0;
    // Widened before the multiplication, because a bar value above 21,474,836 times 100 no longer
    // fits in 32 bits.
    if (size > 0) percent = static_cast<int64_t>(barValue) * 100 / size;
    percent = std::clamp<int64_t>(percent, 0, 100);
    std::wstring text = std::to_wstring(percent);
    return text.size() < 2 ? L"0" + text : text;
}

void UpdateMonitor::Start() {
    for (;;) {
        host_.TaskbarProgressOn() = true;
        host_.SetTaskbarState(kTaskbarIndeterminate);
        host_.SetDesc(host_.Text(L"TEXT_CHECKING_FOR_UPDATES"));
        if (host_.IsConnected()) break;
        host_.SetDesc(host_.Text(L"TEXT_NOT_CONNECTED_TO_INTERNET"));
        host_.TaskbarProgressOn() = false;
        host_.SetTaskbarState(kTaskbarOff);
        host_.StopRotation();
        // Only the first button, answer 1, goes round the loop again; any other answer leaves the
        // screen. The updater and the poll timer have not been started at this point, so there is
        // nothing to undo but the effects stopped above.
        if (host_.ShowMessage(L"TDESC_NO_INTERNET", kPaleYellow, L"BUTTON_UPDATE_TRY_AGAIN", L"BUTTON_CANCEL") != 1) {
            LeaveUpdate(host_);
            return;
        }
        host_.StartRotation();
    }

    // The updater reads the versions and the cleared values as it starts.
    WriteUpdateStartValues();
    if (host_.StartUpdater(UpdaterArgument(host_.DatabaseVersion()))) {
        // Set on each start, because an earlier database install leaves the timer at the longer
        // install interval.
        host_.SetPollInterval(kPollMs);
        host_.SetPollTimer(true);
        return;
    }
    // Undoes the pointer that WriteUpdateStartValues set. The poll timer was never turned on along
    // this path, so no tick follows and the screen has to be left from here.
    host_.SetPointer(pointer::kDefault);
    host_.TaskbarProgressOn() = false;
    host_.SetTaskbarState(kTaskbarOff);
    host_.SetDesc(host_.Text(L"TEXT_UNEXPECTED_ERROR"));
    host_.StopRotation();
    (void)host_.ShowMessage(L"TDESC_UNEXPECTED_ERROR", kRed, L"BUTTON_OK", L"");
    LeaveUpdate(host_);
}

void UpdateMonitor::WriteUpdateStartValues() {
    host_.SetPointer(pointer::kArrowHourglass);
    // Reset as a whole, so that finished, installing or the download size of an earlier run cannot
    // steer this one.
    flags_ = UpdateFlags{};
    (void)host_.WriteStartValues(host_.DatabaseVersion(), host_.ProgramVersion());
}

// Returns true when the tick was used here and false when another screen is showing, in which case
// neither the timer nor any state is touched.
bool UpdateMonitor::SwitchTick() {
    PageState& p = host_.Pages();
    if (p.activeFrame != screen::kUpdating) return false;
    // Off before the poll, which may wait or show a message, so that a tick falling due meanwhile
    // does not start a second poll inside the first.
    host_.SetPollTimer(false);
    PollUpdateStatus();
    if (!flags_.finished) {
        host_.SetPollTimer(true);
        return true;
    }
    host_.TaskbarProgressOn() = false;
    host_.SetTaskbarState(kTaskbarOff);
    host_.StopRotation();
    host_.StopBounce();
    // Has to be read before prevFrame is overwritten two lines further down. Unlike LeaveUpdate,
    // it looks at the frame alone and not at the subscreen.
    flags_.fromMain = p.prevFrame == screen::kMain;
    host_.SetUpdateFromMain(flags_.fromMain);
    p.prevFrame = p.activeFrame;
    p.prevSubFrame = p.activeSubFrame;
    // FinishUpdate runs whenever the install was reported done, whichever
    // screen follows.
    bool installed = false;
    if (flags_.installDone) installed = FinishUpdate();
    // An update started from the main screen returns to the home page whatever its outcome.
    // Otherwise a reported install is judged by FinishUpdate's result, and a run without one goes
    // on to the next step only if everything was up to date.
    if (flags_.fromMain) {
        p.activeFrame = screen::kMain;
        p.activeSubFrame = subscreen::kHomeEntry;
    } else if (flags_.installDone) {
        p.activeFrame = installed ? screen::kRtpStep : screen::kUpdateFailed;
    } else {
        p.activeFrame = flags_.upToDate ? screen::kRtpStep : screen::kUpdateFailed;
    }
    host_.StartSlide();
    return true;
}

// The common end of a failed search or download. It leaves upToDate alone, so SwitchTick can tell
// the failure from a run that found nothing new.
void UpdateMonitor::Fail(const wchar_t* descKey, const wchar_t* messageKey, uint32_t colour) {
    host_.SetPointer(pointer::kDefault);
    host_.SetDesc(host_.Text(descKey));
    (void)host_.ShowMessage(messageKey, colour, L"BUTTON_OK", L"");
    flags_.finished = true;
}

void UpdateMonitor::PollUpdateStatus() {
    // A value the updater has not written (yet) reads as 0, which the tick
    // treats as any other unfinished state.
    flags_.status = host_.ReadUpdateValue(L"Status").value_or(0);
    const int32_t status = flags_.status;

    // While installing, the status is read against a separate set of values; the download cases
    // further down no longer apply.
    if (flags_.installing) {
        switch (status) {
        case updstatus::kProcessing: host_.SetDesc(host_.Text(L"TEXT_PROCESSING")); break;
        case updstatus::kUpdating: host_.SetDesc(host_.Text(L"TEXT_UPDATING")); break;
        case updstatus::kCleaning: host_.SetDesc(host_.Text(L"TEXT_CLEANING_TEMP")); break;
        case updstatus::kFinished:
            host_.SetDesc(host_.Text(L"TEXT_VALIDATING"));
            flags_.installDone = true;
            flags_.finished = true;
            // Returns before the check of the process, so an updater that has reported success and
            // then exited is not taken for a failure.
            return;
        default: break;
        }
        if (host_.UpdaterRunning()) return;
        // The updater ended during the install: the monitoring ends quietly
        // and goes on as a failure.
        host_.SetPointer(pointer::kDefault);
        // Undoes the disabling in OnDownloaded. FinishUpdate, which otherwise enables the window,
        // does not run here because installDone is still false.
        host_.SetEnabled(true);
        flags_.finished = true;
        return;
    }

    // Cases that return have settled the tick. Those that break go on to CheckUpdaterEnded, so an
    // updater that dies in the middle of a download is noticed even though its last status still
    // says an update was found.
    switch (status) {
    case updstatus::kAuthFailed:
    case updstatus::kRequestFailed:
    case updstatus::kNoConnection:
    case updstatus::kUnknownResponse:
        Fail(L"TEXT_FAILED_TO_UPDATE", L"TDESC_UPDATE_ERROR", kRed);
        return;
    case updstatus::kDbUpToDate:
    case updstatus::kProgramUpToDate: {
        const bool database = status == updstatus::kDbUpToDate;
        host_.SetPointer(pointer::kDefault);
        host_.SetDesc(host_.Text(database ? L"TEXT_UP_TO_DATE_DB" : L"TEXT_UP_TO_DATE_PROGRAM"));
        (void)host_.ShowMessage(database ? L"TDESC_UP_TO_DATE_DB" : L"TDESC_UP_TO_DATE_PROGRAM", kGreen, L"BUTTON_OK",
                                L"");
        // Only the database answer counts as an update check worth recording; an up-to-date
        // program leaves LAST_UPDATE unchanged.
        if (database) host_.RecordLastUpdate();
        flags_.upToDate = true;
        flags_.finished = true;
        return;
    }
    case updstatus::kDbUpdateFound:
    case updstatus::kAppUpdateFound:
        // Runs on the first such tick only, since ShowProgress sets progressShown. Later ticks
        // therefore neither overwrite the download caption nor change the kind of package.
        if (!flags_.progressShown) {
            const bool app = status == updstatus::kAppUpdateFound;
            host_.SetDesc(host_.Text(app ? L"TEXT_NEW_APP_UPDATE_AVAILABLE" : L"TEXT_NEW_DB_UPDATE_AVAILABLE"));
            flags_.appPackage = app;
        }
        ShowProgress();
        break;
    case updstatus::kUnzipFailed:
    case updstatus::kMemberMissing:
        // 16 is a package without its member: nothing was installed.
        Fail(L"TEXT_DOWNLOAD_ERROR", L"TDESC_DOWNLOAD_ERROR", kRed);
        return;
    case updstatus::kDownloaded:
        OnDownloaded();
        return;
    default: break;
    }
    CheckUpdaterEnded();
}

void UpdateMonitor::ShowProgress() {
    // A missing or negative progress counts as 0.
    const int32_t progress = std::max<int32_t>(0, host_.ReadUpdateValue(L"Progress").value_or(0));
    if (!flags_.progressShown) {
        flags_.progressShown = true;
        // A provisional maximum, so that the bar has a range before the updater has announced the
        // real size in DSize.
        flags_.size = kUpdateSizePlaceholder;
        host_.SetBarRange(flags_.size);
        host_.SetBarValue(0);
        host_.ShowBar();
    }
    // Read before this tick moves the bar. With a size of 1000, a tick at progress 300 finds the
    // bar at 0 and shows "00"; the next, at 500, finds 300 and shows "30".
    const int32_t barValue = host_.BarValue();
    if (progress == flags_.size) {
        host_.SetDesc(ReplacePlaceholder(host_.Text(L"TEXT_DOWNLOADING_UPDATE"), L"100"));
    } else if (progress > barValue) {
        if (!flags_.sizeRead) {
            // Until the updater has announced the size, the placeholder
            // stays the maximum.
            const int32_t size = host_.ReadUpdateValue(L"DSize").value_or(0);
            if (size > 0) {
                flags_.sizeRead = true;
                flags_.size = size;
                host_.SetBarRange(size);
                // The bar may have run past the real size while the provisional maximum was in
                // force, so it is brought back inside the new range.
                if (barValue > size) host_.SetBarValue(size);
                if (!host_.TaskbarProgressOn()) {
                    host_.TaskbarProgressOn() = true;
                    host_.SetTaskbarState(kTaskbarNormal);
                    host_.SetTaskbarValue(0, size);
                }
                // The rotation stands for an unknown length and gives way to the bounce once the
                // size is known. This happens once per run, guarded by sizeRead.
                host_.StopRotation();
                host_.StartBounce();
            }
        }
        // The bar's value is the previous tick's: the percentage lags one
        // tick behind the bar.
        host_.SetDesc(ReplacePlaceholder(host_.Text(L"TEXT_DOWNLOADING_UPDATE"),
                                         DownloadPercentText(std::min(barValue, flags_.size), flags_.size)));
    }
    // Progress beyond the announced size is held at the maximum, so the bar and the taskbar are
    // never given a value outside their range.
    const int32_t value = std::min(progress, flags_.size);
    host_.SetBarValue(value);
    // A progress of 0 is not passed on, so the taskbar keeps the indeterminate state from Start
    // until the first data arrives.
    if (progress > 0) host_.SetTaskbarValue(value, flags_.size);
}

void UpdateMonitor::OnDownloaded() {
    host_.SetPointer(pointer::kHourglass);
    // Keeps the user from operating the window from here on; the paths that end the install enable
    // it again.
    host_.SetEnabled(false);
    host_.WaitSeconds(1);
    host_.SetDesc(host_.Text(L"TEXT_DOWNLOADING_COMPLETE"));
    if (flags_.appPackage) {
        flags_.installDone = true;
        return;
    }
    host_.SetPollInterval(kInstallPollMs);
    host_.SetPollTimer(true);
    host_.TaskbarProgressOn() = true;
    host_.SetTaskbarState(kTaskbarIndeterminate);
    // Either effect may be running, depending on whether a size was ever announced. Both are
    // stopped so that the rotation starts afresh.
    host_.StopBounce();
    host_.StopRotation();
    host_.StartRotation();
    // FinishUpdate relies on this to tell a database install that really began from one that did
    // not.
    flags_.installStarted = true;
    host_.PumpMessages();
    // The window stays disabled until the monitoring ends.
    flags_.installing = true;
}

void UpdateMonitor::CheckUpdaterEnded() {
    if (host_.UpdaterRunning()) {
        flags_.finished = false;
        return;
    }
    // The first tick that finds the updater gone only sets grace. The next tick reads Status
    // again: a final value is then handled by its own case, and only a status that still settles
    // nothing ends in the timeout message.
    if (!flags_.grace) {
        // One quiet tick: the updater may have written its last value just
        // before it ended.
        flags_.grace = true;
        return;
    }
    flags_.grace = false;
    host_.SetPointer(pointer::kDefault);
    if (flags_.installStarted) host_.PauseBeforeUpdate();
    flags_.installStarted = false;
    host_.SetDesc(host_.Text(L"TEXT_PROCESS_TIMED_OUT"));
    (void)host_.ShowMessage(L"TDESC_UPDATE_TIMED_OUT", kYellow, L"BUTTON_OK", L"");
    flags_.finished = true;
}

// Completes a reported install; the result tells SwitchTick whether the next step or the failure
// screen follows, unless the update came from the main screen.
bool UpdateMonitor::FinishUpdate() {
    flags_.grace = false;
    host_.WaitSeconds(1);
    bool ok = false;
    if (!flags_.appPackage) {
        if (flags_.installStarted) {
            flags_.installStarted = false;
            host_.PauseBeforeUpdate();
            host_.SetPointer(pointer::kDefault);
            host_.SetDesc(host_.Text(L"TEXT_DB_UPDATE_DONE"));
            // The updater has rewritten the version in the configuration, so the copy in memory is
            // refreshed before success is announced.
            host_.ReloadDatabaseVersion();
            (void)host_.ShowMessage(L"TDESC_DONE_UPDATING", kGreen, L"BUTTON_OK", L"");
            ok = true;
        } else {
            host_.SetPointer(pointer::kDefault);
            host_.SetDesc(host_.Text(L"TEXT_FAILED_TO_UPDATE"));
            (void)host_.ShowMessage(L"TDESC_UPDATE_PROCESS_ERROR", kYellow, L"BUTTON_OK", L"");
        }
    } else {
        host_.ShowUpdateClosing();
        host_.SetPointer(pointer::kDefault);
        // Pointer and window are restored before the close is requested, because this branch
        // returns without reaching the common enabling at the end.
        host_.SetEnabled(true);
        host_.CloseProgram();
        return true;
    }
    host_.SetEnabled(true);
    return ok;
}

}  // namespace veltrane::app
