// Real-time protection of one drive (the engine's ClsRTP): the drive is
// handed to the RTProtect watcher, the files it reports are collected, and
// once a second a pass scans the collected files with the engine's per-file
// scan; a long pass goes on in slices whenever the watcher has nothing to
// read. Everything runs on the engine's one thread: the watcher's reports,
// the timer's ticks and the slices all arrive through the loop inside
// StartRTP.
#pragma once

#include "engine/realtime/realtime_queue.h"
#include "libs/comkit/thread_timer.h"
#include "outside/rtprotect/rt_protect.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace veltrane::engine::realtime {

class RealtimeProtection {
public:
    // Scans one file; true when it held a threat (the file is then not
    // scanned again in this run, whatever the watcher reports of it).
    using ScanFile = std::function<bool(const std::wstring& path)>;

    static constexpr UINT kScanIntervalMs = 1000;
    // A pass scans for at most this long at a time; the watcher reads the
    // drive's changes in between, and the rest follows as soon as nothing
    // is left to read.
    static constexpr DWORD kScanSliceMs = 100;
    static constexpr DWORD kWholePass = INFINITE;

    // ignoredFolders: files inside them are never collected (the engines'
    // archive work folders, see files::EngineWorkFolders, and the quarantine folder).
    RealtimeProtection(const std::vector<std::wstring>& ignoredFolders, ScanFile scanFile,
                       std::size_t watchBufferBytes = RTProtect::kDefaultBufferBytes);
    RealtimeProtection(const RealtimeProtection&) = delete;
    RealtimeProtection& operator=(const RealtimeProtection&) = delete;
    ~RealtimeProtection();

    // Watches the drive ("C:\") until StopRTP, WM_QUIT or the loss of the
    // drive; returns the watcher's result. The caller prepares its per-file
    // scan (read buffer, quiet mode) before.
    bool StartRTP(const std::wstring& drivePath);
    void StopRTP();
    // Scans the files of a pass (also called by the timer): those pending
    // when the pass begins, in the order they arrived; files reported
    // meanwhile wait for the next pass. With a budget the pass stops after
    // that many milliseconds and the next call goes on with it; true while
    // the pass is not done.
    bool ScanFileList(DWORD budgetMs = kWholePass);
    // Work of the caller's at each tick that leaves nothing to scan (no pass
    // goes on), on the engine's thread; scanning waits while it runs, so it
    // must be short.
    using TickWork = std::function<void()>;
    void OnIdleTick(TickWork work) { idleTick_ = std::move(work); }
    // The watcher's ActionTaken: collects a reported file.
    void OnActionTaken(const std::wstring& path, std::uint32_t action, std::int32_t reserved);

    size_t PendingCount() const { return queue_.PendingCount(); }
    RTProtect& watcher() { return watcher_; }

private:
    void OnTimer();
    // The watcher's idle work: the next slice of a running pass; true while
    // the pass goes on.
    bool OnIdle();

    RTProtect watcher_;
    comkit::ThreadTimer timer_;
    RealtimeQueue queue_;
    ScanFile scanFile_;
    TickWork idleTick_;
};

}  // namespace veltrane::engine::realtime
