// Files each detection as a row of the threat database "trtexp.sys":
// MALQUEUE for real-time, single-path and toast actions, AVSCAN for scans
// from the main window. A path has at most one MALQUEUE row: every write
// deletes that path's rows first, in the same transaction as the insert.
// Detections found together (the members of an archive) are written in one
// transaction and announced after it.
//
// Another program may hold the database's write lock for as long as it
// likes, so no write waits the connection's busy time. A scan's write waits
// at most kFirstWriteWait, in slices between which it asks the window
// whether to stop; real time waits kMomentWait. A row that cannot be
// written is kept. Once a write found the database held, later rows are
// kept without a wait, and the kept rows are tried again at most once every
// kRetryPace, each try waiting a moment, and after the next row the
// database takes; the run mode tries them too (real time at its idle ticks
// and its end, a scan at its end, LastTry) and names what is still not
// written. Written late, a row replaces the path's MALQUEUE rows only when
// they are as they were at its detection (DetectionRowWriter::WriteLate).
#pragma once

#include "engine/database/detection_rows.h"
#include "engine/main/engine_state.h"
#include "engine/windows/frm_vdt.h"
#include "engine/windows/frm_vdx.h"
#include "libs/win32/scoped_handles.h"
#include "outside/dbaccess/connection.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace veltrane::engine {

class ThreatQueue {
public:
    using Wait = std::chrono::milliseconds;
    // A scan asks its window whether to stop at least this often while a
    // write waits and while its flashes show: a stop or a close is seen well
    // inside the window's bound (app kEngineStopBoundMs, ten seconds), after
    // which it ends the engine. Real time writes many rows in chunks of this
    // long.
    static constexpr Wait kWaitSlice{250};
    // A scan's write while the database is not known to be held: a write of
    // the main program or of another engine takes far less.
    static constexpr Wait kFirstWriteWait{2000};
    // A try of the kept rows, and every write of real time, which has no
    // window to ask and must go on scanning: a lock held longer is tried
    // again later.
    static constexpr Wait kMomentWait{50};
    // While the database is held, the kept rows are tried at most this often.
    static constexpr Wait kRetryPace{1000};
    // The scan's last try: short enough that a stop meanwhile still leaves
    // the engine time to name what it kept before the window's bound.
    static constexpr Wait kLastTryWait{2000};
    // The last try of a scan whose window is gone: nothing ends the engine
    // from outside then, and nobody is left to name a row to, so the kept
    // rows wait for the lock as long as a write of the database would.
    static constexpr Wait kGoneWindowWait{db::kBusyTimeoutMs};
    // How long real time's end writes its kept rows before it names the
    // rest: the background program ends an engine three seconds after it
    // asked, and the report of those rows must be written before then.
    static constexpr Wait kRealtimeEndWrite{1500};

    ThreatQueue(EngineState& state, DBase& threatDb) : state_(state), db_(threatDb) {}

    // A detection whose row could not be written yet.
    struct UnfiledRow : DetectionRecord {
        // The path's MALQUEUE rows before the row's first write: the late
        // write replaces them only while they are still these.
        std::optional<DetectionRowStamps> RowsBefore;
    };

    // A new detection: its row, and the file on disk it was found in (the
    // archive of a member).
    struct Detection {
        DetectionRecord Row;
        std::wstring File;
    };

    // Files detections found together (one file, or an archive's members),
    // by the engine's run mode: their rows in one write, then each one's
    // notice. A scan asks its window while a flash shows, so a stop is
    // heard at once, and shows no flash once it is stopping.
    void QueueDetections(std::vector<Detection> detections);
    // Tries the kept rows when the database was held and the pace allows;
    // cheap otherwise, so a scan calls it between objects.
    void RetryKeptRowsIfDue();
    // Tries the kept rows, oldest first, waiting a moment for the lock. A
    // row the database refuses for itself stays kept and the others are
    // written; a held database leaves them all for the next round. Real
    // time gives way between chunks to a request to end, which tries them
    // again. True when none is left.
    bool RetryKeptRows();
    // The run's last try of the kept rows: a scan's waits kLastTryWait (a
    // stopping scan, which has nothing more to ask the window, a slice; one
    // whose window is gone, kGoneWindowWait), real time's end a moment for
    // the lock and writes for kRealtimeEndWrite at most.
    // True when none is left.
    bool LastTry();
    // The kept rows, oldest first.
    const std::list<UnfiledRow>& UnfiledRows() const { return unfiled_; }
    // True while a row of this detection is kept, not written.
    bool IsUnfiled(int32_t archiveFlag, const std::wstring& path) const;
    // The action taken from the threat toast; always into MALQUEUE, waiting
    // a moment. It takes the place of a kept row of the same detection,
    // which would undo it: a refused one is kept in its stead.
    bool RecordToastAction(const std::wstring& name, int32_t archiveFlag, const std::wstring& path, int32_t action);

    std::wstring ToastThreatName;
    std::wstring ToastThreatPath;
    // The threat toast of real-time protection: shown for a detection when
    // none is open.
    std::function<void(windows::ToastDetection)> ShowThreatToast;

private:
    using Clock = std::chrono::steady_clock;
    using RowList = std::vector<const UnfiledRow*>;
    // What a scan does when a stop comes while a write waits for the lock;
    // for real time, whether its writes give way to a request to end
    // (GiveUp) or are that end's own (WaitOn).
    enum class OnStop { GiveUp, WaitOn };

    // Runs `write` until it had the lock or `wait` has passed; true when it
    // had it. A scan asks its window between slices and, OnStop::GiveUp,
    // gives up on a stop.
    bool WithinWait(bool refusedForTest, Wait wait, OnStop onStop, const std::function<bool()>& write);
    // Writes the rows into table (late: as rows kept since their detection)
    // in one transaction; real time in chunks of a slice each, giving way
    // between them to a request to end (at its end: writing until
    // kRealtimeEndWrite has passed). The outcome of each row; Held for a row
    // not tried (the lock not had, real time asked to end or out of time).
    std::vector<RowOutcome> WriteRows(const RowList& rows, const wchar_t* table, bool late, Wait wait,
                                      OnStop onStop);
    bool WriteKeptRows(Wait wait, OnStop onStop);
    // The new rows of these detections, each with its path's rows as they stand.
    std::vector<UnfiledRow> RowsWithTheirBefore(const std::vector<Detection>& detections);
    void FileNewRows(std::vector<UnfiledRow> rows);
    void ShowNotices(const std::vector<Detection>& detections);
    // How long the first write of a detection may wait.
    Wait FirstWait() const;
    bool Stopping() const;
    // True once a stop is known, asking the window at most once a slice.
    bool StopHeard(Clock::time_point& asked);
    void SetBusyTime(Wait wait);
    // The table a detection of this run goes to.
    const wchar_t* DetectionTable() const;
    void Keep(UnfiledRow row);
    // Forgets a kept row of this detection: a newer row supersedes it.
    void DropUnfiled(int32_t archiveFlag, const std::wstring& path);
    std::list<UnfiledRow>::iterator Forget(std::list<UnfiledRow>::iterator row);
    // Test builds: a fault point refuses the rows of one path, as a held
    // database would.
    bool RefusedForTest(const RowList& rows);

    EngineState& state_;
    DBase& db_;
    windows::FrmVDX flash_;
    // Kept rows oldest first, and found by detection (archive flag and the
    // path as the database compares it).
    std::list<UnfiledRow> unfiled_;
    std::unordered_map<std::wstring, std::list<UnfiledRow>::iterator> unfiledByDetection_;
    // The last write could not have the lock, and when it gave up.
    bool databaseHeld_ = false;
    Clock::time_point lastTry_;
    std::optional<Wait> busyTime_;
    bool refusedOnce_ = false;
    // Test builds: set each time the last try finds the database held.
    win32::ScopedHandle heldForTests_;
};

}  // namespace veltrane::engine
