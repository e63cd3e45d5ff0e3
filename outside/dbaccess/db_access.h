// DbAccess: the suite's database component. One object holds one open
// database and one current record set; statements are built from table,
// field-list and condition texts. Values inside those texts must be quoted
// with SqlQuote (sql_text.h). Every operation reports failure through its
// result and never throws.
#pragma once

#include "outside/dbaccess/connection.h"
#include "outside/dbaccess/recordset.h"

#include <cstdint>
#include <optional>
#include <string>

namespace veltrane::db {

class DbAccess {
public:
    // Opens the file with its password, closing any open database first. The
    // user name and system database are accepted for the callers' sake and
    // not used. Both opens allow writing.
    bool OpenDatabase(const std::wstring& database, const std::wstring& userName, const std::wstring& password,
                      const std::wstring& systemDatabase = {});
    bool OpenDatabase2(const std::wstring& database, const std::wstring& userName, const std::wstring& password,
                       const std::wstring& systemDatabase = {});
    // The shared open: read-only connections for readers that never write.
    bool Open(const std::wstring& database, const std::wstring& password, Access access);
    // Closes the record set and the database; harmless when none is open. Always true.
    bool CloseDatabase();
    bool IsLoaded() const { return connection_.has_value(); }

    // INSERT INTO table(fields) Values(values);
    bool AddRecord(const std::wstring& table, const std::wstring& fieldList, const std::wstring& valueList);
    // UPDATE table SET assignments WHERE condition;
    bool UpdateRecord(const std::wstring& table, const std::wstring& assignmentList,
                      const std::wstring& condition);
    // DELETE FROM table WHERE condition;
    bool DeleteRecord(const std::wstring& table, const std::wstring& condition);
    // The field of the first row of SELECT fields FROM table WHERE condition;
    // an empty text when no row matched; nothing on an error.
    std::optional<std::wstring> ReadRecordInDirect(const std::wstring& table, const std::wstring& fieldList,
                                                   const std::wstring& condition, const std::wstring& field);

    // Selects into the current record set, positioned on the first row; a
    // blank condition selects every row.
    bool ReadDBSet(const std::wstring& table, const std::wstring& fieldList, const std::wstring& condition = {});
    // Rows of the current set; 0 when none is open.
    int32_t ReadDBCount() const;
    bool ReadDBMoveFirst();
    bool ReadDBMoveNext();
    bool ReadDBMovePrevious();
    bool ReadDBMoveLast();
    // The field of the current row as text; nothing at the ends or for an unknown field.
    std::optional<std::wstring> ReadDBSingleRecord(const std::wstring& field) const;
    // Moves to the first row of the set that meets the condition; false (at the end) when none does.
    bool ReadDBFindRecord(const std::wstring& condition);
    // True past the last row, and when no set is open.
    bool IsEndOfSet() const;
    // Closes the current record set. Always true.
    bool ReadDBFlush();

    // Groups statements (a delete with its insert) so that no other process
    // writes between them and both take effect or neither.
    std::optional<Transaction> BeginTransaction();
    // Reads that share one state of the database and one lock; nothing when
    // a transaction is open already (its reads share its own).
    std::optional<ReadTransaction> BeginReadTransaction();
    // A part of the open transaction that can be undone alone.
    std::optional<Savepoint> BeginSavepoint();
    // True while a transaction begun on this database is open (they do not nest).
    bool InTransaction() const { return connection_ && connection_->InTransaction(); }

    Connection* connection() { return connection_ ? &*connection_ : nullptr; }
    Recordset* readSet() { return readSet_ ? &*readSet_ : nullptr; }

private:
    bool Run(const std::wstring& sql);

    std::optional<Connection> connection_;
    std::optional<Recordset> readSet_;
};

}  // namespace veltrane::db
