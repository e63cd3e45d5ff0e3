// Files each detection as a row of the threat database "trtexp.sys":
// MALQUEUE for real-time, single-path and toast actions, AVSCAN for scans
// from the main window. A path has at most one MALQUEUE row: every write
// deletes that path's rows first, in the same transaction as the insert.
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
// they are as they were at its detection (WriteLateDetectionRow).
#pragma once

#include "engine/database/detection_rows.h"
#include "engine/main/engine_state.h"
#include "engine/windows/frm_vdt.h"
#include "engine/windows/frm_vdx.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>

namespace veltrane::engine {

class ThreatQueue {
public:
    using Wait = std::chrono::milliseconds;
    // A scan asks its window whether to stop at least this often while a
    // write waits: a stop or a close is seen well inside the window's bound
    // (app kEngineStopBoundMs, ten seconds), after which it ends the engine.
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

    ThreatQueue(EngineState& state, DBase& threatDb) : state_(state), db_(threatDb) {}

    // A detection whose row could not be written yet.
    struct UnfiledRow {
        std::wstring Name;
        int32_t ArchiveFlag = 0;
        std::wstring Path;  // as the row holds it
        int32_t Action = 0;
        // The path's MALQUEUE rows before the row's first write: the late
        // write replaces them only while they are still these.
        std::optional<DetectionRowStamps> RowsBefore;
    };

    // A new detection, filed by the engine's run mode. file: the file on
    // disk it was found in (the archive of a member).
    void QueueDetection(const std::wstring& name, int32_t archiveFlag, const std::wstring& path, int32_t action,
                        const std::wstring& file);
    // Tries the kept rows when the database was held and the pace allows;
    // cheap otherwise, so a scan calls it between objects.
    void RetryKeptRowsIfDue();
    // Tries the kept rows, oldest first, waiting a moment for the lock. A
    // row the database refuses for itself stays kept and the next is tried;
    // a held database ends the round (each row behind would wait for the
    // same lock). True when none is left.
    bool RetryKeptRows() { return WriteKeptRows(kMomentWait); }
    // The scan's last try of the kept rows (kLastTryWait; a stopping scan,
    // which has nothing more to ask the window, a slice). True when none is left.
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

    // Runs the write of the path's row until it gets the lock or `wait` has
    // passed; a scan asks its window between slices and gives up on a stop.
    RowOutcome WithinWait(const std::wstring& path, Wait wait, const std::function<RowOutcome()>& write);
    RowOutcome WriteNew(const wchar_t* table, const UnfiledRow& row, Wait wait);
    RowOutcome WriteLate(const UnfiledRow& row, Wait wait);
    bool WriteKeptRows(Wait wait);
    // How long the first write of a detection may wait.
    Wait FirstWait() const;
    bool Stopping() const;
    void SetBusyTime(Wait wait);
    // The table a detection of this run goes to.
    const wchar_t* DetectionTable() const;
    void Keep(UnfiledRow row);
    // Forgets a kept row of this detection: a newer row supersedes it.
    void DropUnfiled(int32_t archiveFlag, const std::wstring& path);
    std::list<UnfiledRow>::iterator Forget(std::list<UnfiledRow>::iterator row);
    // Test builds: a fault point refuses the rows of one path, as a held
    // database would.
    bool RefusedForTest(const std::wstring& path);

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
};

}  // namespace veltrane::engine
