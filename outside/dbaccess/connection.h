// One open SQLite database of the suite, checked against its password.
// Several processes share some of these files (the threat database is written
// by every engine and by the main program), so each connection waits up to
// kBusyTimeoutMs for another writer instead of failing at once.
#pragma once

#include "outside/dbaccess/recordset.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace veltrane::db {

inline constexpr int kBusyTimeoutMs = 15000;

enum class Access { ReadOnly, ReadWrite };
enum class JournalMode { Rollback, Wal };

// A prepared statement; finalized when the object goes away.
class Statement {
public:
    enum class StepResult { Row, Done, Error };

    bool BindText(int index, std::string_view utf8);
    bool BindInt64(int index, int64_t value);
    StepResult Step();
    // Ready for new bindings and another run.
    void Reset();
    int ColumnCount() const;
    bool ColumnIsNull(int column) const;
    int64_t ColumnInt64(int column) const;
    FieldValue ColumnValue(int column) const;

    sqlite3_stmt* handle() const { return statement_.get(); }

private:
    friend class Connection;
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    explicit Statement(sqlite3_stmt* statement) : statement_(statement) {}
    std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
};

class Connection {
public:
    // Opens an existing database (never creates one) and checks the password.
    static std::optional<Connection> Open(const std::filesystem::path& file, std::wstring_view password,
                                          Access access);
    // Creates a new database with the password check; fails when the file exists.
    static std::optional<Connection> Create(const std::filesystem::path& file, std::wstring_view password,
                                            JournalMode journal);

    // One statement; a text holding a second statement is refused, so a value
    // that escaped its quotes can never append a statement of its own.
    bool Execute(std::string_view sql);
    std::optional<Recordset> Select(std::string_view sql);
    std::optional<Statement> Prepare(std::string_view sql);
    // Several statements, for schemas written by the suite itself.
    bool ExecuteScript(const std::string& sql);

    std::string LastError() const;
    // True while a transaction of this connection is open.
    bool InTransaction() const;
    sqlite3* handle() const { return db_.get(); }

private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    explicit Connection(sqlite3* db) : db_(db) {}
    std::unique_ptr<sqlite3, Closer> db_;
};

// Work the connection begins and then finishes or undoes as a whole; undone
// when it goes unless finished. Moved, the work goes with it.
class ScopedWork {
public:
    ScopedWork(ScopedWork&& other) noexcept
        : connection_(std::exchange(other.connection_, nullptr)), finish_(other.finish_), undo_(other.undo_) {}
    ScopedWork& operator=(ScopedWork&&) = delete;
    ScopedWork(const ScopedWork&) = delete;
    ~ScopedWork();

protected:
    ScopedWork(Connection& connection, const char* finish, const char* undo)
        : connection_(&connection), finish_(finish), undo_(undo) {}
    [[nodiscard]] bool Finish();

private:
    Connection* connection_;
    const char* finish_;
    const char* undo_;
};

// A write transaction. It takes the write lock when it begins (waiting for
// other writers as the busy timeout allows), so the statements inside it can
// no longer fail for being busy; rolled back unless committed.
class Transaction : public ScopedWork {
public:
    static std::optional<Transaction> Begin(Connection& connection);
    [[nodiscard]] bool Commit() { return Finish(); }

private:
    explicit Transaction(Connection& connection) : ScopedWork(connection, "COMMIT;", "ROLLBACK;") {}
};

// A read transaction: the reads inside it see one state of the database and
// share one lock instead of taking and dropping it for each query. Ended
// (it wrote nothing) when it goes.
class ReadTransaction : public ScopedWork {
public:
    static std::optional<ReadTransaction> Begin(Connection& connection);

private:
    explicit ReadTransaction(Connection& connection) : ScopedWork(connection, "COMMIT;", "COMMIT;") {}
};

// A part of a write transaction that is undone alone: rows written together
// each stand in one, so a row the database refuses takes nothing else with
// it. Rolled back to its start unless released.
class Savepoint : public ScopedWork {
public:
    static std::optional<Savepoint> Begin(Connection& connection);
    [[nodiscard]] bool Release() { return Finish(); }

private:
    explicit Savepoint(Connection& connection)
        : ScopedWork(connection, "RELEASE row;", "ROLLBACK TO row; RELEASE row;") {}
};

}  // namespace veltrane::db
