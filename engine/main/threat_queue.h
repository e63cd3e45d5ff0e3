// Files each detection as a row of the threat database "trtexp.sys":
// MALQUEUE for real-time, single-path and toast actions, AVSCAN for scans
// from the main window. A path has at most one MALQUEUE row: every write
// deletes that path's rows first, in the same transaction as the insert.
// A row that cannot be written (the database held by another program, a
// full disk) is kept and written again later; the scan names what is still
// not written when it ends.
#pragma once

#include "engine/main/engine_state.h"
#include "engine/windows/frm_vdt.h"
#include "engine/windows/frm_vdx.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace veltrane::engine {

class DBase;

class ThreatQueue {
public:
    ThreatQueue(EngineState& state, DBase& threatDb) : state_(state), db_(threatDb) {}

    // A detection whose row could not be written yet.
    struct UnfiledRow {
        std::wstring Name;
        int32_t ArchiveFlag = 0;
        std::wstring Path;  // as the row holds it
        int32_t Action = 0;
    };

    // A new detection, filed by the engine's run mode; once it is written,
    // the rows not written before are tried again. file: the file on disk it
    // was found in (the archive of a member). A row that cannot be written
    // is kept for WriteUnfiledRows.
    void QueueDetection(const std::wstring& name, int32_t archiveFlag, const std::wstring& path, int32_t action,
                        const std::wstring& file);
    // Tries the kept rows again, oldest first, until one is refused (the
    // database is then still held). True when none is left.
    bool WriteUnfiledRows();
    const std::vector<UnfiledRow>& UnfiledRows() const { return unfiled_; }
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

private:
    bool ReplaceRow(const wchar_t* table, const std::wstring& name, int32_t archiveFlag, const std::wstring& path,
                    int32_t action);
    // The table a detection of this run goes to.
    const wchar_t* DetectionTable() const;
    // Forgets a kept row of this detection: a newer row supersedes it.
    void DropUnfiled(int32_t archiveFlag, const std::wstring& path);
    // Test builds: a fault point refuses the rows of one path.
    bool RefusedForTest(const std::wstring& path);

    EngineState& state_;
    DBase& db_;
    windows::FrmVDX flash_;
    std::vector<UnfiledRow> unfiled_;
    bool refusedOnce_ = false;
};

}  // namespace veltrane::engine
