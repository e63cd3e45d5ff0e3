#include "engine/main/threat_queue.h"

#include "engine/database/detection_rows.h"
#include "engine/main/detection_notice.h"

namespace veltrane::engine {

bool ThreatQueue::ReplaceRow(const wchar_t* table, const std::wstring& name, int32_t archiveFlag,
                             const std::wstring& path, int32_t action) {
    return FileDetectionRow(db_, table, name, archiveFlag, path, action);
}

bool ThreatQueue::QueueDetection(const std::wstring& name, int32_t archiveFlag, const std::wstring& path,
                                 int32_t action, const std::wstring& file) {
    // The flash a scan waits for, the toast, the row's own database.
    state_.LetGoBeforeWaiting();
    bool filed = false;
    switch (state_.Mode) {
    case EngineMode::RealTime:
        filed = ReplaceRow(kQueueTable, name, archiveFlag, path, action);
        ToastThreatName = name;
        ToastThreatPath = path;
        ShowDetectionFlash(state_, flash_);
        if (ShowThreatToast) ShowThreatToast({name, path, action, file, archiveFlag});
        break;
    case EngineMode::SinglePath:
        filed = ReplaceRow(kQueueTable, name, archiveFlag, path, action);
        ShowDetectionFlash(state_, flash_);
        break;
    case EngineMode::OnDemand:
        filed = ReplaceRow(state_.SinglePathRequest ? kQueueTable : kScanResultTable, name, archiveFlag, path, action);
        ShowDetectionFlash(state_, flash_);
        break;
    }
    return filed;
}

bool ThreatQueue::RecordToastAction(const std::wstring& name, int32_t archiveFlag, const std::wstring& path,
                                    int32_t action) {
    const bool filed = ReplaceRow(kQueueTable, name, archiveFlag, path, action);
    ToastThreatName.clear();
    ToastThreatPath.clear();
    return filed;
}

}  // namespace veltrane::engine
