/*
 * Evaluates the criterion in SQLite against rows already held in memory, without reading a table.
 * FindForward prepares one SELECT whose inner query presents the bound values as a single row
 * under the set's column names, then resets, rebinds and steps it row by row until one satisfies
 * the criterion. Bind picks the SQLite call from the type the value holds.
 */
#include "outside/dbaccess/recordset_find.h"

#include "outside/dbaccess/sql_text.h"

#include <sqlite3.h>

namespace veltrane::db {

namespace {

bool Bind(Statement& statement, int index, const FieldValue& value) {
    if (const auto* i = std::get_if<int64_t>(&value)) return statement.BindInt64(index, *i);
    if (const auto* d = std::get_if<double>(&value))
        return sqlite3_bind_double(statement.handle(), index, *d) == SQLITE_OK;
    if (const auto* s = std::get_if<std::string>(&value)) return statement.BindText(index, *s);
    return sqlite3_bind_null(statement.handle(), index) == SQLITE_OK;
}

}  // namespace

bool FindForward(Connection& connection, Recordset& set, std::string_view criterion) {
    const auto start = set.CurrentRow();
    // Moving to the end first, once the start is remembered, gives every failing return below the
    // same final position.
    set.MoveToEnd();
    if (!start || set.columns().empty()) return false;
    std::string sql = "SELECT (" + std::string(criterion) + ") FROM (SELECT ";
    for (size_t i = 0; i < set.columns().size(); ++i) {
        if (i > 0) sql += ',';
        sql += '?' + std::to_string(i + 1) + " COLLATE NOCASE AS " + SqlIdentifier(set.columns()[i]);
    }
    sql += ");";
    auto statement = connection.Prepare(sql);
    if (!statement) return false;
    for (size_t row = *start; row < set.rows().size(); ++row) {
        statement->Reset();
        const auto& values = set.rows()[row];
        for (size_t i = 0; i < values.size(); ++i)
            if (!Bind(*statement, static_cast<int>(i + 1), values[i])) return false;
        if (statement->Step() != Statement::StepResult::Row) return false;
        // A NULL result, as from comparing a NULL field, counts as no match.
        if (!statement->ColumnIsNull(0) && statement->ColumnInt64(0) != 0) {
            set.MoveTo(row);
            return true;
        }
    }
    return false;
}

}  // namespace veltrane::db
