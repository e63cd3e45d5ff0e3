#include "engine/database/detection_rows.h"

#include "outside/dbaccess/detection_row_key.h"
#include "outside/dbaccess/sql_text.h"

#include <algorithm>

namespace veltrane::engine {

namespace {

bool InsertRow(DBase& threats, const std::wstring& table, const std::wstring& name, int32_t archiveFlag,
               const std::wstring& path, int32_t actionCode) {
    return threats.AddRecord(table, kDetectionFields,
                             db::SqlValueList({name, std::to_wstring(archiveFlag), path, std::to_wstring(actionCode)}));
}

// The path's MALQUEUE rows go and the detection's row comes.
bool ReplaceRows(DBase& threats, const std::wstring& table, const std::wstring& name, int32_t archiveFlag,
                 const std::wstring& path, int32_t actionCode) {
    return threats.DeleteRecord(kQueueTable, db::DetectionRowCondition(path, archiveFlag == 1)) &&
           InsertRow(threats, table, name, archiveFlag, path, actionCode);
}

// Any difference counts: a row added since (a newer detection, an action
// taken on the file) or one removed since (the file handled from the queue).
// Rows that could not be read before are taken as none, so any row now is a
// change.
bool RowsChangedSince(DetectionRowStamps now, const std::optional<DetectionRowStamps>& before) {
    if (!before) return !now.empty();
    DetectionRowStamps then = *before;
    std::sort(now.begin(), now.end());
    std::sort(then.begin(), then.end());
    return now != then;
}

}  // namespace

bool FileDetectionRow(DBase& threats, const std::wstring& table, const std::wstring& name, int32_t archiveFlag,
                      const std::wstring& path, int32_t actionCode) {
    return WriteDetectionRow(threats, table, name, archiveFlag, path, actionCode) == RowOutcome::Written;
}

RowOutcome WriteDetectionRow(DBase& threats, const std::wstring& table, const std::wstring& name,
                             int32_t archiveFlag, const std::wstring& path, int32_t actionCode) {
    auto transaction = threats.BeginTransaction();
    if (!transaction) return RowOutcome::Held;
    return ReplaceRows(threats, table, name, archiveFlag, path, actionCode) && transaction->Commit()
               ? RowOutcome::Written
               : RowOutcome::Refused;
}

std::optional<DetectionRowStamps> ReadDetectionRowStamps(DBase& threats, const std::wstring& path,
                                                         int32_t archiveFlag) {
    // The row id tells apart two rows of equal values; the values tell apart
    // a new row that took the id of a deleted one (the last row's id is used
    // again once that row is gone).
    if (!threats.ReadDBSet(kQueueTable, L"rowid AS ROWKEY,MALNAME,AVACTION",
                           db::DetectionRowCondition(path, archiveFlag == 1)))
        return std::nullopt;
    DetectionRowStamps stamps;
    const bool read = threats.ReadDBCount() == 0 ||
                      threats.ReadDBAllRecords({L"ROWKEY", L"MALNAME", L"AVACTION"}, 0,
                                               [&](int32_t&, int32_t, const std::vector<std::wstring>& values) {
                                                   stamps.push_back(values[0] + L'\x1f' + values[1] + L'\x1f' +
                                                                    values[2]);
                                               });
    threats.ReadDBFlush();
    if (!read) return std::nullopt;
    return stamps;
}

RowOutcome WriteLateDetectionRow(DBase& threats, const std::wstring& table, const std::wstring& name,
                                 int32_t archiveFlag, const std::wstring& path, int32_t actionCode,
                                 const std::optional<DetectionRowStamps>& before) {
    auto transaction = threats.BeginTransaction();
    if (!transaction) return RowOutcome::Held;
    // Read inside the write transaction: no other writer can come between.
    const auto now = ReadDetectionRowStamps(threats, path, archiveFlag);
    if (!now) return RowOutcome::Refused;
    const bool changed = RowsChangedSince(*now, before);
    if (changed && table == kQueueTable) return RowOutcome::Superseded;
    const bool written = changed ? InsertRow(threats, table, name, archiveFlag, path, actionCode)
                                 : ReplaceRows(threats, table, name, archiveFlag, path, actionCode);
    return written && transaction->Commit() ? RowOutcome::Written : RowOutcome::Refused;
}

}  // namespace veltrane::engine
