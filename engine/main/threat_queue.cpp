#include "engine/main/threat_queue.h"

#include "engine/main/detection_notice.h"
#include "libs/win32/test_fault.h"
#include "suite/protocol/engine_messages.h"

#include <iterator>
#include <utility>

namespace veltrane::engine {

namespace {

std::wstring DetectionKey(int32_t archiveFlag, const std::wstring& path) {
    return std::to_wstring(archiveFlag) + L'|' + path;
}

}  // namespace

bool ThreatQueue::RefusedForTest(const std::wstring& path) {
    if (win32::AtTestFault(L"threat-row-refuse", path)) return true;
    // Refused once, written when tried again.
    return win32::AtTestFault(L"threat-row-refuse-once", path) && !std::exchange(refusedOnce_, true);
}

RowOutcome ThreatQueue::WriteRow(const wchar_t* table, const std::wstring& name, int32_t archiveFlag,
                                 const std::wstring& path, int32_t action) {
    const RowOutcome outcome =
        RefusedForTest(path) ? RowOutcome::Held : WriteDetectionRow(db_, table, name, archiveFlag, path, action);
    heldAtLastWrite_ = outcome == RowOutcome::Held;
    return outcome;
}

RowOutcome ThreatQueue::WriteLate(const UnfiledRow& row) {
    const RowOutcome outcome =
        RefusedForTest(row.Path) ? RowOutcome::Held
                                 : WriteLateDetectionRow(db_, DetectionTable(), row.Name, row.ArchiveFlag, row.Path,
                                                         row.Action, row.RowsAtRefusal);
    heldAtLastWrite_ = outcome == RowOutcome::Held;
    return outcome;
}

const wchar_t* ThreatQueue::DetectionTable() const {
    return state_.Mode == EngineMode::OnDemand && !state_.SinglePathRequest ? kScanResultTable : kQueueTable;
}

bool ThreatQueue::HeldWhileStopping() {
    const bool stopping = state_.Mode != EngineMode::RealTime &&
                          (state_.ScanCommand == protocol::ScanCmdStop || state_.StopRequested == 1);
    if (!stopping) return false;
    // From the stop on a write waits a short busy time only, and once one
    // found the database held the rest are kept without a try: a held
    // database costs a stopping scan one short wait at most.
    if (!std::exchange(stoppingBusyTimeSet_, true)) static_cast<void>(db_.SetBusyTime(kShortBusyTime));
    return heldAtLastWrite_;
}

void ThreatQueue::Keep(UnfiledRow row) {
    const std::wstring key = DetectionKey(row.ArchiveFlag, row.Path);
    DropUnfiled(row.ArchiveFlag, row.Path);
    unfiled_.push_back(std::move(row));
    unfiledByDetection_.emplace(key, std::prev(unfiled_.end()));
}

void ThreatQueue::DropUnfiled(int32_t archiveFlag, const std::wstring& path) {
    const auto kept = unfiledByDetection_.find(DetectionKey(archiveFlag, path));
    if (kept != unfiledByDetection_.end()) static_cast<void>(Forget(kept->second));
}

std::list<ThreatQueue::UnfiledRow>::iterator ThreatQueue::Forget(std::list<UnfiledRow>::iterator row) {
    unfiledByDetection_.erase(DetectionKey(row->ArchiveFlag, row->Path));
    return unfiled_.erase(row);
}

bool ThreatQueue::IsUnfiled(int32_t archiveFlag, const std::wstring& path) const {
    return unfiledByDetection_.contains(DetectionKey(archiveFlag, path));
}

bool ThreatQueue::WriteUnfiledRows() {
    for (auto row = unfiled_.begin(); row != unfiled_.end();) {
        switch (WriteLate(*row)) {
        // The lock could not be had: the rows behind would each wait out the
        // same busy time for the same lock. They wait for the next round.
        case RowOutcome::Held: return false;
        // The database took the lock but not this row: the rows behind are
        // still tried.
        case RowOutcome::Refused: ++row; break;
        case RowOutcome::Written:
        case RowOutcome::Superseded: row = Forget(row); break;
        }
    }
    return unfiled_.empty();
}

void ThreatQueue::QueueDetection(const std::wstring& name, int32_t archiveFlag, const std::wstring& path,
                                 int32_t action, const std::wstring& file) {
    // The flash a scan waits for, the toast, the row's own database.
    state_.LetGoBeforeWaiting();
    // An older kept row of this detection is superseded by this one. The
    // kept rows are tried only once the database takes this row: while it
    // is held, each try waits out its busy time.
    DropUnfiled(archiveFlag, path);
    const RowOutcome outcome =
        HeldWhileStopping() ? RowOutcome::Held : WriteRow(DetectionTable(), name, archiveFlag, path, action);
    if (outcome == RowOutcome::Written)
        static_cast<void>(WriteUnfiledRows());
    else  // the path's rows as they stand, read only for a row that is kept
        Keep({name, archiveFlag, path, action, ReadDetectionRowStamps(db_, path, archiveFlag)});
    switch (state_.Mode) {
    case EngineMode::RealTime:
        ToastThreatName = name;
        ToastThreatPath = path;
        ShowDetectionFlash(state_, flash_);
        if (ShowThreatToast) ShowThreatToast({name, path, action, file, archiveFlag});
        break;
    case EngineMode::SinglePath:
    case EngineMode::OnDemand:
        ShowDetectionFlash(state_, flash_);
        break;
    }
}

bool ThreatQueue::RecordToastAction(const std::wstring& name, int32_t archiveFlag, const std::wstring& path,
                                    int32_t action) {
    const bool filed = WriteRow(kQueueTable, name, archiveFlag, path, action) == RowOutcome::Written;
    if (filed)
        DropUnfiled(archiveFlag, path);
    else  // in the place of the detection's kept row, which would undo it
        Keep({name, archiveFlag, path, action, ReadDetectionRowStamps(db_, path, archiveFlag)});
    ToastThreatName.clear();
    ToastThreatPath.clear();
    return filed;
}

}  // namespace veltrane::engine
