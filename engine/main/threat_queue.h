// Files each detection as a row of the threat database "trtexp.sys":
// MALQUEUE for real-time, single-path and toast actions, AVSCAN for scans
// from the main window. A path has at most one MALQUEUE row: every write
// deletes that path's rows first, in the same transaction as the insert.
// A row that cannot be written (the database held by another program, a
// full disk) is kept: it is tried again after the next row the database
// takes, and whenever the run mode calls WriteUnfiledRows; a scan names what
// is still not written when it ends. Written late, it never replaces a row of
// its detection written since (WriteLateDetectionRow).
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
    ThreatQueue(EngineState& state, DBase& threatDb) : state_(state), db_(threatDb) {}

    // A detection whose row could not be written yet.
    struct UnfiledRow {
        std::wstring Name;
        int32_t ArchiveFlag = 0;
        std::wstring Path;  // as the row holds it
        int32_t Action = 0;
        // The path's MALQUEUE rows when the row was refused: a row there
        // later and not then is newer, and the late write leaves it.
        std::optional<DetectionRowStamps> RowsAtRefusal;
    };

    // A new detection, filed by the engine's run mode; once it is written,
    // the rows not written before are tried again. file: the file on disk it
    // was found in (the archive of a member). A row that cannot be written
    // is kept for WriteUnfiledRows; so is one that comes while a scan stops
    // and the database was held at the last write, without a try.
    void QueueDetection(const std::wstring& name, int32_t archiveFlag, const std::wstring& path, int32_t action,
                        const std::wstring& file);
    // Tries the kept rows again, oldest first. A row the database refuses
    // for itself stays kept and the next is tried; a held database ends the
    // round (each row behind would wait out the same busy time for the same
    // lock). True when none is left.
    bool WriteUnfiledRows();
    // The kept rows, oldest first.
    const std::list<UnfiledRow>& UnfiledRows() const { return unfiled_; }
    // True while a row of this detection is kept, not written.
    bool IsUnfiled(int32_t archiveFlag, const std::wstring& path) const;
    // The action taken from the threat toast; always into MALQUEUE. It takes
    // the place of a kept row of the same detection, which would undo it: a
    // refused one is kept in its stead.
    bool RecordToastAction(const std::wstring& name, int32_t archiveFlag, const std::wstring& path, int32_t action);

    std::wstring ToastThreatName;
    std::wstring ToastThreatPath;
    // The threat toast of real-time protection: shown for a detection when
    // none is open.
    std::function<void(windows::ToastDetection)> ShowThreatToast;

    // How long a write that comes after a scan's stop, or the last try of
    // the kept rows, waits for a held database: the window ends the engine
    // ten seconds after a stop (app kEngineStopBoundMs), and what is not
    // written must be named before.
    static constexpr std::chrono::milliseconds kShortBusyTime{2000};

private:
    RowOutcome WriteRow(const wchar_t* table, const std::wstring& name, int32_t archiveFlag,
                        const std::wstring& path, int32_t action);
    RowOutcome WriteLate(const UnfiledRow& row);
    // The table a detection of this run goes to.
    const wchar_t* DetectionTable() const;
    void Keep(UnfiledRow row);
    // Forgets a kept row of this detection: a newer row supersedes it.
    void DropUnfiled(int32_t archiveFlag, const std::wstring& path);
    std::list<UnfiledRow>::iterator Forget(std::list<UnfiledRow>::iterator row);
    // True when a scan is stopping and the database was held at the last
    // write: a row is then kept without a try.
    bool HeldWhileStopping();
    // Test builds: a fault point refuses the rows of one path, as a held
    // database would.
    bool RefusedForTest(const std::wstring& path);

    EngineState& state_;
    DBase& db_;
    windows::FrmVDX flash_;
    // Kept rows oldest first, and found by detection (archive flag and path).
    std::list<UnfiledRow> unfiled_;
    std::unordered_map<std::wstring, std::list<UnfiledRow>::iterator> unfiledByDetection_;
    bool heldAtLastWrite_ = false;
    bool stoppingBusyTimeSet_ = false;
    bool refusedOnce_ = false;
};

}  // namespace veltrane::engine
