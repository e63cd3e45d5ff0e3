/*
 * Wraps SQLite connections, statements and transactions in owning objects, and ties each database
 * file to a password check kept in its DBGUARD table. Create writes that row and Open compares the
 * password with it before handing out a connection. Execute and Select both go through Prepare,
 * which accepts exactly one statement, while ExecuteScript takes several. Transactions and
 * savepoints share ScopedWork: unless Finish succeeds, the destructor runs the undo statement.
 */
#include "outside/dbaccess/connection.h"

#include "outside/dbaccess/password_check.h"
#include "outside/dbaccess/sql_text.h"

#include <sqlite3.h>

#include <array>
#include <random>

namespace veltrane::db {

namespace {

// Null counts as blank. An SQL comment does not, so Prepare refuses "SELECT 1; -- note".
bool OnlyBlanksOrSemicolons(const char* text) {
    for (; text && *text; ++text)
        if (*text != ';' && *text != ' ' && *text != '\t' && *text != '\r' && *text != '\n') return false;
    return true;
}

// SQLite expects the file name in UTF-8, not in the ANSI code page.
std::string Utf8Path(const std::filesystem::path& file) { return ToUtf8(file.wstring()); }

std::optional<PasswordCheck> ReadPasswordCheck(Connection& connection) {
    auto statement = connection.Prepare("SELECT SALT,ROUNDS,CHECKVALUE FROM DBGUARD;");
    if (!statement || statement->Step() != Statement::StepResult::Row) return std::nullopt;
    PasswordCheck check;
    check.saltHex = ValueText(statement->ColumnValue(0));
    const int64_t rounds = statement->ColumnInt64(1);
    // Checked before narrowing to 32 bits: 4294967296 would otherwise become 0 rounds. Text that
    // is no number reads as 0 and is refused as well.
    if (rounds <= 0 || rounds > UINT32_MAX) return std::nullopt;
    check.rounds = static_cast<uint32_t>(rounds);
    check.checkHex = ValueText(statement->ColumnValue(2));
    return check;
}

std::array<uint8_t, 16> RandomSalt() {
    std::random_device source;
    std::array<uint8_t, 16> salt;
    for (auto& b : salt) b = static_cast<uint8_t>(source());
    return salt;
}

}  // namespace

void Statement::Finalizer::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

bool Statement::BindText(int index, std::string_view utf8) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go before the
    // statement is stepped. Parameter indexes start at 1, column indexes at 0.
    return sqlite3_bind_text(handle(), index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT) ==
           SQLITE_OK;
}

bool Statement::BindInt64(int index, int64_t value) {
    return sqlite3_bind_int64(handle(), index, value) == SQLITE_OK;
}

Statement::StepResult Statement::Step() {
    switch (sqlite3_step(handle())) {
        case SQLITE_ROW: return StepResult::Row;
        case SQLITE_DONE: return StepResult::Done;
        default: return StepResult::Error;
    }
}

void Statement::Reset() {
    // sqlite3_reset leaves the bindings in place, so they are cleared separately; a parameter not
    // bound again then reads as NULL. Its return value only repeats the error of the last step.
    sqlite3_reset(handle());
    sqlite3_clear_bindings(handle());
}

int Statement::ColumnCount() const { return sqlite3_column_count(handle()); }

bool Statement::ColumnIsNull(int column) const { return sqlite3_column_type(handle(), column) == SQLITE_NULL; }

int64_t Statement::ColumnInt64(int column) const { return sqlite3_column_int64(handle(), column); }

FieldValue Statement::ColumnValue(int column) const {
    switch (sqlite3_column_type(handle(), column)) {
        case SQLITE_INTEGER: return sqlite3_column_int64(handle(), column);
        case SQLITE_FLOAT: return sqlite3_column_double(handle(), column);
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            // The pointer is fetched before the length because fetching may convert the value and
            // change its size. SQLite gives a null pointer for a zero-length blob, which becomes
            // an empty string, distinct from the monostate of NULL. The bytes are copied since the
            // pointer does not survive the next step.
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(handle(), column));
            const int size = sqlite3_column_bytes(handle(), column);
            return std::string(bytes ? bytes : "", bytes ? static_cast<size_t>(size) : 0);
        }
        default: return std::monostate{};
    }
}

// The v2 close waits for statements that are still open, so a Statement may outlive its
// Connection.
void Connection::Closer::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

std::optional<Connection> Connection::Open(const std::filesystem::path& file, std::wstring_view password,
                                           Access access) {
    // Neither flag lets SQLite create a file, so opening a missing one fails.
    const int flags = access == Access::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(Utf8Path(file).c_str(), &raw, flags, nullptr);
    Connection connection(raw);  // owns the handle even when the open failed
    if (rc != SQLITE_OK) return std::nullopt;
    // Set before the first query, so that a lock held by another connection is waited for instead
    // of failing the password check at once.
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    // A file that is no database, or one without a password check, fails here.
    const auto check = ReadPasswordCheck(connection);
    if (!check || !PasswordMatches(*check, password)) return std::nullopt;
    return connection;
}

std::optional<Connection> Connection::Create(const std::filesystem::path& file, std::wstring_view password,
                                             JournalMode journal) {
    std::error_code error;
    // An existing file is never taken over, and when the system cannot tell whether it exists,
    // that counts as a refusal too.
    if (std::filesystem::exists(file, error) || error) return std::nullopt;
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(Utf8Path(file).c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Connection connection(raw);
    if (rc != SQLITE_OK) return std::nullopt;
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    // Comes before the first write and outside a transaction, where SQLite would not allow the
    // change to WAL.
    if (journal == JournalMode::Wal && !connection.ExecuteScript("PRAGMA journal_mode=WAL;")) return std::nullopt;
    const auto salt = RandomSalt();
    // The rounds are stored beside the salt and read back by Open, so files already made still
    // open if the default changes.
    const auto check = MakePasswordCheck(password, salt, kDefaultGuardRounds);
    // The table must exist before the insert is prepared, because preparing resolves table names.
    if (!connection.ExecuteScript(kGuardTableSql)) return std::nullopt;
    auto insert = connection.Prepare("INSERT INTO DBGUARD (SALT,ROUNDS,CHECKVALUE) VALUES (?1,?2,?3);");
    if (!insert || !insert->BindText(1, check.saltHex) || !insert->BindInt64(2, check.rounds) ||
        !insert->BindText(3, check.checkHex) || insert->Step() != Statement::StepResult::Done)
        return std::nullopt;
    return connection;
}

std::optional<Statement> Connection::Prepare(std::string_view sql) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(handle(), sql.data(), static_cast<int>(sql.size()), &raw, &tail);
    Statement statement(raw);
    // SQLite reports success with a null statement when the text is empty or holds only a comment.
    if (rc != SQLITE_OK || !raw) return std::nullopt;
    const size_t used = static_cast<size_t>(tail - sql.data());
    // SQLite compiles only the first statement and would leave the rest unrun without an error:
    // "DELETE FROM A; DELETE FROM B" is refused, "DELETE FROM A;;" passes. The copy supplies the
    // terminating zero that a string_view may lack.
    if (!OnlyBlanksOrSemicolons(std::string(sql.substr(used)).c_str())) return std::nullopt;
    return statement;
}

bool Connection::Execute(std::string_view sql) {
    auto statement = Prepare(sql);
    if (!statement) return false;
    Statement::StepResult result;
    // Rows are discarded, but stepping has to go on until Done for the statement to complete.
    while ((result = statement->Step()) == Statement::StepResult::Row) {
    }
    return result == Statement::StepResult::Done;
}

std::optional<Recordset> Connection::Select(std::string_view sql) {
    auto statement = Prepare(sql);
    if (!statement) return std::nullopt;
    std::vector<std::string> columns;
    for (int i = 0; i < statement->ColumnCount(); ++i) {
        const char* name = sqlite3_column_name(statement->handle(), i);
        columns.emplace_back(name ? name : "");
    }
    std::vector<std::vector<FieldValue>> rows;
    for (;;) {
        const auto result = statement->Step();
        if (result == Statement::StepResult::Done) break;
        // Rows read before the error are dropped, so a caller never takes a partial result for a
        // whole one.
        if (result == Statement::StepResult::Error) return std::nullopt;
        auto& row = rows.emplace_back();
        row.reserve(columns.size());
        for (int i = 0; i < static_cast<int>(columns.size()); ++i) row.push_back(statement->ColumnValue(i));
    }
    // The rows are copies and the statement is finalised on return, so the Recordset keeps no read
    // lock on the database.
    return Recordset(std::move(columns), std::move(rows));
}

bool Connection::ExecuteScript(const std::string& sql) {
    // Stops at the first statement that fails; outside a transaction, those before it stay in
    // effect.
    return sqlite3_exec(handle(), sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string Connection::LastError() const {
    const char* message = db_ ? sqlite3_errmsg(db_.get()) : nullptr;
    return message ? message : "no database";
}

bool Connection::InTransaction() const { return db_ && sqlite3_get_autocommit(db_.get()) == 0; }

ScopedWork::~ScopedWork() {
    // A connection still set here means the work was not finished. A destructor cannot report
    // failure, so the result is ignored.
    if (connection_) connection_->ExecuteScript(undo_);
}

bool ScopedWork::Finish() {
    // When the finishing statement fails, the connection is kept so that the destructor still
    // undoes the work. After a success, a second call returns false.
    if (!connection_ || !connection_->Execute(finish_)) return false;
    connection_ = nullptr;
    return true;
}

std::optional<Transaction> Transaction::Begin(Connection& connection) {
    // IMMEDIATE takes the write lock now, so a competing writer shows up here and not halfway
    // through the changes. It also fails inside an open transaction.
    if (!connection.Execute("BEGIN IMMEDIATE;")) return std::nullopt;
    return Transaction(connection);
}

std::optional<ReadTransaction> ReadTransaction::Begin(Connection& connection) {
    // A plain BEGIN takes no lock yet; the state that the reads see is fixed by the first of them.
    if (connection.InTransaction() || !connection.Execute("BEGIN;")) return std::nullopt;
    return ReadTransaction(connection);
}

std::optional<Savepoint> Savepoint::Begin(Connection& connection) {
    // Unlike BEGIN, this also works inside a transaction. Savepoints of the same name may nest,
    // since SQLite matches the most recent one.
    if (!connection.Execute("SAVEPOINT row;")) return std::nullopt;
    return Savepoint(connection);
}

}  // namespace veltrane::db
