#include "engine/main/threat_queue.h"

#include "engine/database/detection_rows.h"
#include "engine/main/detection_notice.h"
#include "libs/win32/test_fault.h"

#include <algorithm>
#include <utility>

namespace veltrane::engine {

bool ThreatQueue::RefusedForTest(const std::wstring& path) {
    if (win32::AtTestFault(L"threat-row-refuse", path)) return true;
    // Refused once, written when tried again.
    return win32::AtTestFault(L"threat-row-refuse-once", path) && !std::exchange(refusedOnce_, true);
}

bool ThreatQueue::ReplaceRow(const wchar_t* table, const std::wstring& name, int32_t archiveFlag,
                             const std::wstring& path, int32_t action) {
    if (RefusedForTest(path)) return false;
    return FileDetectionRow(db_, table, name, archiveFlag, path, action);
}

const wchar_t* ThreatQueue::DetectionTable() const {
    return state_.Mode == EngineMode::OnDemand && !state_.SinglePathRequest ? kScanResultTable : kQueueTable;
}

void ThreatQueue::DropUnfiled(int32_t archiveFlag, const std::wstring& path) {
    std::erase_if(unfiled_, [&](const UnfiledRow& row) { return row.Path == path && row.ArchiveFlag == archiveFlag; });
}

bool ThreatQueue::IsUnfiled(int32_t archiveFlag, const std::wstring& path) const {
    return std::ranges::any_of(
        unfiled_, [&](const UnfiledRow& row) { return row.Path == path && row.ArchiveFlag == archiveFlag; });
}

bool ThreatQueue::WriteUnfiledRows() {
    while (!unfiled_.empty()) {
        const UnfiledRow& row = unfiled_.front();
        if (!ReplaceRow(DetectionTable(), row.Name, row.ArchiveFlag, row.Path, row.Action)) return false;
        unfiled_.erase(unfiled_.begin());
    }
    return true;
}

void ThreatQueue::QueueDetection(const std::wstring& name, int32_t archiveFlag, const std::wstring& path,
                                 int32_t action, const std::wstring& file) {
    // The flash a scan waits for, the toast, the row's own database.
    state_.LetGoBeforeWaiting();
    // An older kept row of this detection is superseded by this one. The
    // kept rows are tried only once the database takes this row: while it
    // is held, each try waits out its busy time.
    DropUnfiled(archiveFlag, path);
    if (ReplaceRow(DetectionTable(), name, archiveFlag, path, action))
        static_cast<void>(WriteUnfiledRows());
    else
        unfiled_.push_back({name, archiveFlag, path, action});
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
    const bool filed = ReplaceRow(kQueueTable, name, archiveFlag, path, action);
    DropUnfiled(archiveFlag, path);
    if (!filed) unfiled_.push_back({name, archiveFlag, path, action});
    ToastThreatName.clear();
    ToastThreatPath.clear();
    return filed;
}

}  // namespace veltrane::engine
