#include "engine/database/detection_rows.h"

#include "outside/dbaccess/detection_row_key.h"
#include "outside/dbaccess/sql_text.h"

#include <algorithm>

namespace veltrane::engine {

namespace {

bool InsertRow(DBase& threats, const std::wstring& table, const DetectionRecord& row) {
    return threats.AddRecord(table, kDetectionFields,
                             db::SqlValueList({row.Name, std::to_wstring(row.ArchiveFlag), row.Path,
                                               std::to_wstring(row.Action)}));
}

// The path's MALQUEUE rows go and the detection's row comes.
bool ReplaceRows(DBase& threats, const std::wstring& table, const DetectionRecord& row) {
    return threats.DeleteRecord(kQueueTable, db::DetectionRowCondition(row.Path, row.ArchiveFlag == 1)) &&
           InsertRow(threats, table, row);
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

// Runs one row's statements in a savepoint: all of them, or none.
template <typename Statements>
RowOutcome InSavepoint(DBase& threats, Statements statements) {
    auto savepoint = threats.BeginSavepoint();
    if (!savepoint) return RowOutcome::Refused;
    const RowOutcome outcome = statements();
    if (outcome != RowOutcome::Written) return outcome;  // rolled back
    return savepoint->Release() ? RowOutcome::Written : RowOutcome::Refused;
}

}  // namespace

std::optional<DetectionRowWriter> DetectionRowWriter::Begin(DBase& threats) {
    auto transaction = threats.BeginTransaction();
    if (!transaction) return std::nullopt;
    return DetectionRowWriter(threats, std::move(*transaction));
}

RowOutcome DetectionRowWriter::Write(const wchar_t* table, const DetectionRecord& row) {
    return InSavepoint(*threats_, [&] {
        return ReplaceRows(*threats_, table, row) ? RowOutcome::Written : RowOutcome::Refused;
    });
}

RowOutcome DetectionRowWriter::WriteLate(const wchar_t* table, const DetectionRecord& row,
                                         const std::optional<DetectionRowStamps>& before) {
    return InSavepoint(*threats_, [&] {
        const auto now = ReadDetectionRowStamps(*threats_, row.Path, row.ArchiveFlag);
        if (!now) return RowOutcome::Refused;
        const bool changed = RowsChangedSince(*now, before);
        if (changed && std::wstring_view(table) == kQueueTable) return RowOutcome::Superseded;
        const bool written = changed ? InsertRow(*threats_, table, row) : ReplaceRows(*threats_, table, row);
        return written ? RowOutcome::Written : RowOutcome::Refused;
    });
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

}  // namespace veltrane::engine
