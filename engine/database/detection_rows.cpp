#include "engine/database/detection_rows.h"

#include "outside/dbaccess/detection_row_key.h"
#include "outside/dbaccess/sql_text.h"

namespace veltrane::engine {

bool FileDetectionRow(DBase& threats, const std::wstring& table, const std::wstring& name, int32_t archiveFlag,
                      const std::wstring& path, int32_t actionCode) {
    auto transaction = threats.BeginTransaction();
    return transaction && threats.DeleteRecord(kQueueTable, db::DetectionRowCondition(path, archiveFlag == 1)) &&
           threats.AddRecord(table, kDetectionFields,
                             db::SqlValueList({name, std::to_wstring(archiveFlag), path, std::to_wstring(actionCode)})) &&
           transaction->Commit();
}

}  // namespace veltrane::engine
