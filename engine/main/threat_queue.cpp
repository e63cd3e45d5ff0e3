#include "engine/main/threat_queue.h"

#include "engine/main/detection_notice.h"
#include "engine/main/protocol_sender.h"
#include "libs/win32/test_fault.h"
#include "outside/dbaccess/detection_row_key.h"
#include "suite/protocol/engine_messages.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace veltrane::engine {

bool ThreatQueue::RefusedForTest(const std::wstring& path) {
    if (win32::AtTestFault(L"threat-row-refuse", path)) return true;
    // Refused once, written when tried again.
    return win32::AtTestFault(L"threat-row-refuse-once", path) && !std::exchange(refusedOnce_, true);
}

bool ThreatQueue::Stopping() const {
    return state_.Mode != EngineMode::RealTime &&
           (state_.ScanCommand == protocol::ScanCmdStop || state_.StopRequested == 1);
}

void ThreatQueue::SetBusyTime(Wait wait) {
    if (busyTime_ == wait) return;
    // Setting it fails only without an open database, where no write waits.
    busyTime_ = db_.SetBusyTime(wait) ? std::optional<Wait>(wait) : std::nullopt;
}

RowOutcome ThreatQueue::WithinWait(const std::wstring& path, Wait wait, const std::function<RowOutcome()>& write) {
    const Clock::time_point deadline = Clock::now() + wait;
    // A fault point refuses the path's row as a lock held to the end would.
    if (RefusedForTest(path)) {
        databaseHeld_ = true;
        lastTry_ = Clock::now();
        return RowOutcome::Held;
    }
    for (;;) {
        const auto left = std::chrono::duration_cast<Wait>(deadline - Clock::now());
        SetBusyTime(std::clamp(left, Wait{0}, kWaitSlice));
        const RowOutcome outcome = write();
        lastTry_ = Clock::now();
        databaseHeld_ = outcome == RowOutcome::Held;
        if (!databaseHeld_ || lastTry_ >= deadline) return outcome;
        // Real time has no window to ask, and waits a moment only.
        if (state_.Mode == EngineMode::RealTime || Stopping() || AskWindowWhetherToStop(state_)) return outcome;
    }
}

RowOutcome ThreatQueue::WriteNew(const wchar_t* table, const UnfiledRow& row, Wait wait) {
    return WithinWait(row.Path, wait, [&] {
        return WriteDetectionRow(db_, table, row.Name, row.ArchiveFlag, row.Path, row.Action);
    });
}

RowOutcome ThreatQueue::WriteLate(const UnfiledRow& row, Wait wait) {
    return WithinWait(row.Path, wait, [&] {
        return WriteLateDetectionRow(db_, DetectionTable(), row.Name, row.ArchiveFlag, row.Path, row.Action,
                                     row.RowsBefore);
    });
}

const wchar_t* ThreatQueue::DetectionTable() const {
    return state_.Mode == EngineMode::OnDemand && !state_.SinglePathRequest ? kScanResultTable : kQueueTable;
}

ThreatQueue::Wait ThreatQueue::FirstWait() const {
    if (state_.Mode == EngineMode::RealTime) return kMomentWait;
    return Stopping() ? kWaitSlice : kFirstWriteWait;
}

void ThreatQueue::Keep(UnfiledRow row) {
    std::wstring identity = db::DetectionRowIdentity(row.Path, row.ArchiveFlag == 1);
    DropUnfiled(row.ArchiveFlag, row.Path);
    unfiled_.push_back(std::move(row));
    unfiledByDetection_.emplace(std::move(identity), std::prev(unfiled_.end()));
}

void ThreatQueue::DropUnfiled(int32_t archiveFlag, const std::wstring& path) {
    const auto kept = unfiledByDetection_.find(db::DetectionRowIdentity(path, archiveFlag == 1));
    if (kept != unfiledByDetection_.end()) static_cast<void>(Forget(kept->second));
}

std::list<ThreatQueue::UnfiledRow>::iterator ThreatQueue::Forget(std::list<UnfiledRow>::iterator row) {
    unfiledByDetection_.erase(db::DetectionRowIdentity(row->Path, row->ArchiveFlag == 1));
    return unfiled_.erase(row);
}

bool ThreatQueue::IsUnfiled(int32_t archiveFlag, const std::wstring& path) const {
    return unfiledByDetection_.contains(db::DetectionRowIdentity(path, archiveFlag == 1));
}

bool ThreatQueue::WriteKeptRows(Wait wait) {
    for (auto row = unfiled_.begin(); row != unfiled_.end();) {
        switch (WriteLate(*row, wait)) {
        // The lock could not be had: the rows behind would each wait for
        // the same lock. They wait for the next round.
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

void ThreatQueue::RetryKeptRowsIfDue() {
    if (!databaseHeld_ || unfiled_.empty() || Clock::now() - lastTry_ < kRetryPace) return;
    state_.LetGoBeforeWaiting();
    static_cast<void>(RetryKeptRows());
}

bool ThreatQueue::LastTry() {
    if (unfiled_.empty()) return true;
    return WriteKeptRows(Stopping() ? kWaitSlice : kLastTryWait);
}

void ThreatQueue::QueueDetection(const std::wstring& name, int32_t archiveFlag, const std::wstring& path,
                                 int32_t action, const std::wstring& file) {
    // The flash a scan waits for, the toast, the row's own database.
    state_.LetGoBeforeWaiting();
    // An older kept row of this detection is superseded by this one.
    DropUnfiled(archiveFlag, path);
    // The path's rows are read before the write: a commit of another program
    // that lands between a failed write and a read after it would look as if
    // it had been there before, and the late write would replace it.
    UnfiledRow row{name, archiveFlag, path, action, ReadDetectionRowStamps(db_, path, archiveFlag)};
    if (databaseHeld_) {
        // No wait of its own: it waits for the lock with the rows kept before.
        Keep(std::move(row));
        RetryKeptRowsIfDue();
    } else if (WriteNew(DetectionTable(), row, FirstWait()) == RowOutcome::Written) {
        static_cast<void>(RetryKeptRows());
    } else {
        Keep(std::move(row));
    }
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
    UnfiledRow row{name, archiveFlag, path, action, ReadDetectionRowStamps(db_, path, archiveFlag)};
    const bool filed = WriteNew(kQueueTable, row, kMomentWait) == RowOutcome::Written;
    if (filed)
        DropUnfiled(archiveFlag, path);
    else  // in the place of the detection's kept row, which would undo it
        Keep(std::move(row));
    ToastThreatName.clear();
    ToastThreatPath.clear();
    return filed;
}

}  // namespace veltrane::engine
