/*
 * Builds single SQL statements from table, field and condition texts and runs them on one
 * connection. Changes go through Run; ReadDBSet keeps its result as the current record set, on
 * whose cursor the move, find and field calls then work. ReadRecordInDirect uses a set of its own
 * and leaves the current one alone. Transactions and savepoints begun here keep a pointer to the
 * connection, so they must be gone before the database is closed or opened again.
 */
#include "outside/dbaccess/db_access.h"

#include "outside/dbaccess/recordset_find.h"
#include "outside/dbaccess/sql_text.h"

namespace veltrane::db {

namespace {

bool IsBlank(const std::wstring& text) { return text.find_first_not_of(L" \t\r\n") == std::wstring::npos; }

}  // namespace

bool DbAccess::OpenDatabase(const std::wstring& database, const std::wstring&, const std::wstring& password,
                            const std::wstring&) {
    return Open(database, password, Access::ReadWrite);
}

bool DbAccess::OpenDatabase2(const std::wstring& database, const std::wstring&, const std::wstring& password,
                             const std::wstring&) {
    return Open(database, password, Access::ReadWrite);
}

bool DbAccess::Open(const std::wstring& database, const std::wstring& password, Access access) {
    // The old database goes even when the new one cannot be opened, so after a failure none is
    // open.
    CloseDatabase();
    connection_ = Connection::Open(std::filesystem::path(database), password, access);
    return IsLoaded();
}

bool DbAccess::CloseDatabase() {
    readSet_.reset();
    connection_.reset();
    return true;
}

bool DbAccess::Run(const std::wstring& sql) { return connection_ && connection_->Execute(ToUtf8(sql)); }

bool DbAccess::AddRecord(const std::wstring& table, const std::wstring& fieldList, const std::wstring& valueList) {
    return Run(L"INSERT INTO " + table + L"(" + fieldList + L") Values(" + valueList + L");");
}

bool DbAccess::UpdateRecord(const std::wstring& table, const std::wstring& assignmentList,
                            const std::wstring& condition) {
    return Run(L"UPDATE " + table + L" SET " + assignmentList + L" WHERE " + condition + L";");
}

// A blank condition leaves nothing behind WHERE, which SQLite rejects as a syntax error, so it
// does not empty the table.
bool DbAccess::DeleteRecord(const std::wstring& table, const std::wstring& condition) {
    return Run(L"DELETE FROM " + table + L" WHERE " + condition + L";");
}

std::optional<std::wstring> DbAccess::ReadRecordInDirect(const std::wstring& table, const std::wstring& fieldList,
                                                         const std::wstring& condition, const std::wstring& field) {
    if (!connection_) return std::nullopt;
    auto set = connection_->Select(ToUtf8(L"SELECT " + fieldList + L" FROM " + table + L" WHERE " + condition + L";"));
    if (!set) return std::nullopt;
    // Tested before the row count, so an unknown field is an error even when no row matched.
    if (!set->ColumnIndex(ToUtf8(field))) return std::nullopt;
    if (set->RecordCount() == 0) return std::wstring();
    // The cursor starts on the first row and the column exists, so there is a text here. A NULL
    // gives an empty one, just as no row does.
    return FromUtf8(*set->FieldText(ToUtf8(field)));
}

bool DbAccess::ReadDBSet(const std::wstring& table, const std::wstring& fieldList, const std::wstring& condition) {
    // The old set goes first, so after a failed select the count is 0 and no stale rows can be
    // read.
    ReadDBFlush();
    if (!connection_) return false;
    std::wstring sql = L"SELECT " + fieldList + L" FROM " + table;
    if (!IsBlank(condition)) sql += L" Where " + condition;
    sql += L";";
    readSet_ = connection_->Select(ToUtf8(sql));
    return readSet_.has_value();
}

int32_t DbAccess::ReadDBCount() const { return readSet_ ? readSet_->RecordCount() : 0; }

bool DbAccess::ReadDBMoveFirst() { return readSet_ && readSet_->MoveFirst(); }
bool DbAccess::ReadDBMoveNext() { return readSet_ && readSet_->MoveNext(); }
bool DbAccess::ReadDBMovePrevious() { return readSet_ && readSet_->MovePrevious(); }
bool DbAccess::ReadDBMoveLast() { return readSet_ && readSet_->MoveLast(); }

std::optional<std::wstring> DbAccess::ReadDBSingleRecord(const std::wstring& field) const {
    if (!readSet_) return std::nullopt;
    const auto text = readSet_->FieldText(ToUtf8(field));
    if (!text) return std::nullopt;
    return FromUtf8(*text);
}

bool DbAccess::ReadDBFindRecord(const std::wstring& condition) {
    if (!connection_ || !readSet_ || !readSet_->MoveFirst()) return false;
    return FindForward(*connection_, *readSet_, ToUtf8(condition));
}

bool DbAccess::IsEndOfSet() const { return !readSet_ || readSet_->IsEof(); }

bool DbAccess::ReadDBFlush() {
    readSet_.reset();
    return true;
}

std::optional<Transaction> DbAccess::BeginTransaction() {
    if (!connection_) return std::nullopt;
    return Transaction::Begin(*connection_);
}

std::optional<ReadTransaction> DbAccess::BeginReadTransaction() {
    if (!connection_) return std::nullopt;
    return ReadTransaction::Begin(*connection_);
}

std::optional<Savepoint> DbAccess::BeginSavepoint() {
    // Outside a transaction SQLite would let the savepoint open one itself, and its release would
    // then commit.
    if (!connection_ || !connection_->InTransaction()) return std::nullopt;
    return Savepoint::Begin(*connection_);
}

}  // namespace veltrane::db
