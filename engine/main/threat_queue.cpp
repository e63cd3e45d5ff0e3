#include "engine/main/threat_queue.h"

#include "engine/database/dbase.h"
#include "engine/main/detection_notice.h"
#include "outside/dbaccess/sql_text.h"

namespace veltrane::engine {

namespace {
constexpr wchar_t kFields[] = L"MALNAME,MALARCH,MALPATH,AVACTION";
}

bool ThreatQueue::ReplaceRow(const wchar_t* table, const std::wstring& name, int32_t archiveFlag,
                             const std::wstring& path, int32_t action) {
    // Several engines and the main program write this file at once: the delete
    // and the insert go together or not at all.
    auto transaction = db_.BeginTransaction();
    if (!transaction) return false;
    db_.DeleteRecord(L"MALQUEUE", db::SqlEquals(L"MALPATH", path));
    const std::wstring values = db::SqlValueList(
        {name, std::to_wstring(archiveFlag), path, std::to_wstring(action)});
    if (!db_.AddRecord(table, kFields, values)) return false;
    return transaction->Commit();
}

bool ThreatQueue::QueueDetection(const std::wstring& name, int32_t archiveFlag, const std::wstring& path,
                                 int32_t action) {
    bool filed = false;
    switch (state_.Mode) {
    case EngineMode::RealTime:
        filed = ReplaceRow(L"MALQUEUE", name, archiveFlag, path, action);
        ToastThreatName = name;
        ToastThreatPath = path;
        ShowDetectionNotice(state_);
        ShowThreatToast(state_, *this);
        break;
    case EngineMode::SinglePath:
        filed = ReplaceRow(L"MALQUEUE", name, archiveFlag, path, action);
        ShowDetectionNotice(state_);
        break;
    case EngineMode::OnDemand:
        filed = ReplaceRow(state_.SinglePathRequest ? L"MALQUEUE" : L"AVSCAN", name, archiveFlag, path, action);
        ShowDetectionNotice(state_);
        break;
    }
    return filed;
}

bool ThreatQueue::RecordToastAction(const std::wstring& name, int32_t archiveFlag, const std::wstring& path,
                                    int32_t action) {
    const bool filed = ReplaceRow(L"MALQUEUE", name, archiveFlag, path, action);
    ToastThreatName.clear();
    ToastThreatPath.clear();
    return filed;
}

}  // namespace veltrane::engine
