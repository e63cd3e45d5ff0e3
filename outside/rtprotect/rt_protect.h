// RTProtect: the file-system watcher that real-time protection hands a drive
// to, in place of the maker's watcher library. It watches a drive root (or
// any folder) with all its subfolders and reports each change with the full
// path of the file and the platform's file-notify action code (1 added,
// 2 removed, 3 modified, 4 old name, 5 new name).
//
// StartWatch blocks for as long as the watch runs and keeps the calling
// thread's message loop going meanwhile, so that the caller's windows and
// timers keep working and every report arrives on that one thread.
//
// Whatever arrives is reported as modified, however it came: a file added
// without a write (moved in from another folder) besides its "added", and
// every file of a folder that appears (made, moved in or renamed), at any
// depth and whatever its times, for the platform reports nothing of what a
// folder held before it was watched.
//
// No change is lost to a burst: when the platform's change buffer overflows,
// the watcher walks the watched tree and reports (as modified) every file
// written or created since the last complete report and every file of a
// folder whose entries changed since then.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace veltrane {

class RTProtect {
public:
    // path: full path of the changed entry; action: the file-notify code;
    // the third value is reserved (always 0).
    using ActionHandler = std::function<void(const std::wstring& path, std::uint32_t action, std::int32_t reserved)>;

    // Large enough for thousands of changes between two reads.
    static constexpr std::size_t kDefaultBufferBytes = 1 << 20;

    explicit RTProtect(std::size_t bufferBytes = kDefaultBufferBytes);
    ~RTProtect();
    RTProtect(const RTProtect&) = delete;
    RTProtect& operator=(const RTProtect&) = delete;

    // The decimal character code of the lower-case drive letter ("99" for C:),
    // kept for the caller; the watch itself goes by the path given to StartWatch.
    void SetDriveCode(const std::wstring& code) { driveCode_ = code; }
    const std::wstring& DriveCode() const { return driveCode_; }

    void OnActionTaken(ActionHandler handler) { handler_ = std::move(handler); }

    // Work of the caller's that goes in slices beside the watch: once
    // ResumeIdleWork was called, the handler does a slice whenever the watch
    // has nothing else to do (no change to read, no message waiting), and at
    // least every 0.25 s while changes never stop coming, for as long as it
    // returns true (work is left).
    using IdleHandler = std::function<bool()>;
    void OnIdle(IdleHandler handler) { idle_ = std::move(handler); }
    void ResumeIdleWork() { idleWork_ = true; }

    // Called on the watching thread once StartWatch has armed the watch,
    // before it reports anything: every change from then on is reported.
    // Not called when the watch cannot start.
    using ArmedHandler = std::function<void()>;
    void OnArmed(ArmedHandler handler) { armed_ = std::move(handler); }

    // Watches until StopWatch is called or the thread receives WM_QUIT (which
    // is posted again for the caller's own loop). False when the folder
    // cannot be watched or the watch broke (the drive went away).
    bool StartWatch(const wchar_t* folder);
    // Makes a running StartWatch return; callable from any thread, also
    // before StartWatch (which then returns at once).
    bool StopWatch();
    bool Watching() const { return watching_; }

    // Overflows met so far (each followed by a rescan); for diagnostics.
    std::size_t Overflows() const { return overflows_; }
    // Why the last watch could not start or broke: the platform's error
    // code, 0 when it ran and was ended.
    DWORD LastError() const { return lastError_; }

private:
    void Report(const std::wstring& path, std::uint32_t action);
    // Reports the files under folder as modified: all of them, or those
    // changed since the given time (see rtprotect::ReportFiles).
    void ReportFiles(const std::wstring& folder, const std::optional<FILETIME>& since);
    // Changes since the last complete report were lost: the tree is walked for them.
    void Overflowed(const std::wstring& root, const FILETIME& since);

    std::size_t bufferBytes_;
    std::wstring driveCode_;
    ActionHandler handler_;
    IdleHandler idle_;
    ArmedHandler armed_;
    bool idleWork_ = false;
    HANDLE stopEvent_ = nullptr;
    bool watching_ = false;
    std::size_t overflows_ = 0;
    DWORD lastError_ = 0;
};

}  // namespace veltrane
