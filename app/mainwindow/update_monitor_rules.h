// The main window's update monitor: the start of the updater when a slide
// reaches the updating screen, the poll of the updater's registry values on
// TimSwitch's tick, the progress display, and the outcome's message and
// slide. Portable: the window binds UpdateMonitorHost to its controls,
// timers, animation objects, the overlay, the registry and the updater's
// runner.
//
// Three things differ from a plain reading of the monitor's steps, each a
// fault mended:
// - The versions ("DBVar", "ProgVar") and the cleared status values are
//   written before the updater starts: written after it, the updater could
//   read stale versions and its first status (or a quick 8 or 30) would be
//   overwritten with 0, so a check that worked would end as timed out.
// - "DSize" is read again on each growing tick until it is above 0; the
//   placeholder stays the bar's maximum meanwhile, so the percentage never
//   divides by zero. The percentage stays within 0 to 100 and the bar's value
//   within its maximum.
// - An application package closes the main window normally, so that the
//   shut-down chain (databases, scan request file, children) runs, instead of
//   ending the program at once.
#pragma once

#include "app/mainwindow/page_state.h"

#include <cstdint>
#include <optional>
#include <string>

namespace veltrane::app {

// The updater's status codes as the monitor reads them (40 and 41 are read
// although no updater writes them).
namespace updstatus {
inline constexpr int32_t kStarted = 1, kAuthFailed = 6, kRequestFailed = 7, kNoConnection = 8, kUnknownResponse = 9,
                         kUnzipFailed = 15, kMemberMissing = 16, kDownloaded = 25, kDbUpToDate = 30,
                         kDbUpdateFound = 31, kProgramUpToDate = 40, kAppUpdateFound = 41, kProcessing = 90,
                         kUpdating = 91, kCleaning = 92, kFinished = 99;
}

// The bar's maximum until "DSize" is known.
inline constexpr int32_t kUpdateSizePlaceholder = 104857600;

// Mouse pointers the monitor sets (the form's MousePointer values).
namespace pointer {
inline constexpr int32_t kDefault = 0, kHourglass = 11, kArrowHourglass = 13;
}

// Message colours (0x00BBGGRR).
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

class UpdateMonitorHost {
public:
    virtual PageState& Pages() = 0;
    virtual std::wstring Text(const std::wstring& key) = 0;
    // A message: title and text from the key's two pieces, the accent colour,
    // the buttons' captions from their keys (empty: no button); the answer
    // (1 for the first button).
    virtual int32_t ShowMessage(const std::wstring& key, uint32_t colour, const std::wstring& button1,
                                const std::wstring& button2) = 0;
    virtual void SetDesc(const std::wstring& text) = 0;  // LabDesc

    // The updater's values: "Status", "Progress", "DSize" under its key;
    // nothing when a value cannot be read.
    virtual std::optional<int32_t> ReadUpdateValue(const wchar_t* name) = 0;
    // "DBVar" and "ProgVar" under the suite's key, the status values cleared.
    virtual bool WriteStartValues(int32_t databaseVersion, int32_t programVersion) = 0;
    virtual int32_t DatabaseVersion() = 0;
    virtual int32_t ProgramVersion() = 0;
    // DatabaseVersion and DatabaseVerStr read back from the configuration.
    virtual void ReloadDatabaseVersion() = 0;
    virtual void RecordLastUpdate() = 0;  // "LAST_UPDATE" := now

    virtual bool IsConnected() = 0;
    // Starts the updater with the argument (" --execdb" or " --execupdb").
    virtual bool StartUpdater(const std::wstring& argument) = 0;
    virtual bool UpdaterRunning() = 0;

    virtual void SetPointer(int32_t pointer) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool& TaskbarProgressOn() = 0;
    virtual void SetTaskbarState(int32_t state) = 0;
    virtual void SetTaskbarValue(int32_t value, int32_t maximum) = 0;

    // ProgrLoad.
    virtual void SetBarRange(int32_t maximum) = 0;  // Min 0
    virtual int32_t BarValue() = 0;
    virtual void SetBarValue(int32_t value) = 0;
    virtual void ShowBar() = 0;

    // EffectObj's animations of the updating picture.
    virtual void StartRotation() = 0;  // 20 ms, step 1, from 0, increasing
    virtual void StopRotation() = 0;
    virtual void StartBounce() = 0;  // 20 ms, step 1, maximum 20, wait 3, from 0
    virtual void StopBounce() = 0;

    // TimSwitch.
    virtual void SetPollTimer(bool enabled) = 0;
    virtual void SetPollInterval(int32_t milliseconds) = 0;

    virtual void WaitSeconds(int32_t seconds) = 0;  // pumps messages
    virtual void PumpMessages() = 0;
    virtual void PauseBeforeUpdate() = 0;  // 4 seconds
    virtual void ShowUpdateClosing() = 0;  // LabDesc's two closing texts
    // Closes the main window normally (its shut-down chain runs) and ends
    // the program; the updater, which installs the application package once
    // the program has ended, is left running.
    virtual void CloseProgram() = 0;

    virtual void SetUpdateFromMain(bool fromMain) = 0;
    // The standard slide onto Pages().activeFrame.
    virtual void StartSlide() = 0;

protected:
    ~UpdateMonitorHost() = default;
};

// The monitor's flags (all false after the start step).
struct UpdateFlags {
    int32_t status = 0;                        // UpdateStatus
    int32_t size = kUpdateSizePlaceholder;     // UpdateSize
    bool progressShown = false;                // UpdateProgressShown
    bool sizeRead = false;                     // UpdateSizeRead
    bool appPackage = false;                   // UpdateAppPackage
    bool installing = false;                   // UpdateInstalling
    bool installStarted = false;               // UpdateInstallStarted
    bool installDone = false;                  // UpdateInstallDone
    bool upToDate = false;                     // UpdateUpToDate
    bool grace = false;                        // UpdateGrace
    bool finished = false;                     // UpdateFinished
    bool fromMain = false;                     // UpdateFromMain
};

class UpdateMonitor {
public:
    explicit UpdateMonitor(UpdateMonitorHost& host) : host_(host) {}

    // The start step when a slide has reached the updating screen.
    void Start();
    // TimSwitch's tick; false on any screen but the updating screen.
    bool SwitchTick();
    void PollUpdateStatus();
    [[nodiscard]] bool FinishUpdate();
    void WriteUpdateStartValues();

    const UpdateFlags& Flags() const { return flags_; }
    UpdateFlags& MutableFlags() { return flags_; }

private:
    void ShowProgress();
    void OnDownloaded();
    void CheckUpdaterEnded();
    void Fail(const wchar_t* descKey, const wchar_t* messageKey, uint32_t colour);

    UpdateMonitorHost& host_;
    UpdateFlags flags_;
};

// The updater's argument: a full database package when none is installed.
std::wstring UpdaterArgument(int32_t databaseVersion);
// The command line that starts the updater of a program folder: its path
// quoted (the folder may hold blanks), then the argument.
std::wstring UpdaterCommandLine(const std::wstring& programFolder, const std::wstring& argument);
// The percentage of the bar ("#00"), within 0 to 100; "00" without a size.
std::wstring DownloadPercentText(int32_t barValue, int32_t size);

}  // namespace veltrane::app
