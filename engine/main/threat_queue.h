// Files each detection as a row of the threat database "trtexp.sys":
// MALQUEUE for real-time, single-path and toast actions, AVSCAN for scans
// from the main window. A path has at most one MALQUEUE row: every write
// deletes that path's rows first, in the same transaction as the insert.
#pragma once

#include "engine/main/engine_state.h"
#include "engine/windows/frm_vdt.h"
#include "engine/windows/frm_vdx.h"

#include <cstdint>
#include <functional>
#include <string>

namespace veltrane::engine {

class DBase;

class ThreatQueue {
public:
    ThreatQueue(EngineState& state, DBase& threatDb) : state_(state), db_(threatDb) {}

    // A new detection, filed by the engine's run mode. file: the file on disk
    // it was found in (the archive of a member). False when the row could
    // not be written.
    bool QueueDetection(const std::wstring& name, int32_t archiveFlag, const std::wstring& path, int32_t action,
                        const std::wstring& file);
    // The action taken from the threat toast; always into MALQUEUE.
    bool RecordToastAction(const std::wstring& name, int32_t archiveFlag, const std::wstring& path, int32_t action);

    std::wstring ToastThreatName;
    std::wstring ToastThreatPath;
    // The threat toast of real-time protection: shown for a detection when
    // none is open.
    std::function<void(windows::ToastDetection)> ShowThreatToast;

private:
    bool ReplaceRow(const wchar_t* table, const std::wstring& name, int32_t archiveFlag, const std::wstring& path,
                    int32_t action);

    EngineState& state_;
    DBase& db_;
    windows::FrmVDX flash_;
};

}  // namespace veltrane::engine
