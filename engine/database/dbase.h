// DBase: the engine's database object. It opens the signature database
// (read-only) and the threat database (read-write), runs the statements built
// from table, field-list and condition texts, and answers the scan loop's
// question whether a section hash of a given length is a known signature.
#pragma once

#include "outside/dbaccess/db_access.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::engine {

// Handler of ReadDBAllRecords: called once per row with the row's values;
// setting stop to 1 ends the walk.
using ReadRecordsHandler =
    std::function<void(int32_t& stop, int32_t userValue, const std::vector<std::wstring>& values)>;

class DBase {
public:
    DBase() = default;
    DBase(const DBase&) = delete;
    DBase& operator=(const DBase&) = delete;
    ~DBase() { CloseDatabase(); }

    // Opens for reading only (the signature database); closes any open database first.
    bool OpenDatabase(const std::wstring& database, const std::wstring& userName, const std::wstring& password,
                      const std::wstring& systemDatabase = {});
    // Opens for reading and writing (the threat database).
    bool OpenDatabase2(const std::wstring& database, const std::wstring& userName, const std::wstring& password,
                       const std::wstring& systemDatabase = {});
    // Ends signature processing, closes the record set and the database. Always true.
    bool CloseDatabase();
    bool IsLoaded() const { return access_.IsLoaded(); }

    // INSERT INTO table(fields) Values(values); values quoted with db::SqlQuote.
    bool AddRecord(const std::wstring& table, const std::wstring& fieldList, const std::wstring& valueList);
    // UPDATE table SET values WHERE condition;
    bool UpdateRecord(const std::wstring& table, const std::wstring& valueList, const std::wstring& condition);
    // DELETE FROM table WHERE condition;
    bool DeleteRecord(const std::wstring& table, const std::wstring& condition);
    // The field of the first matching row; empty when no row matched; nothing on an error.
    std::optional<std::wstring> ReadRecordInDirect(const std::wstring& table, const std::wstring& fieldList,
                                                   const std::wstring& condition, const std::wstring& field);

    // Opens the read set (every row for a blank condition), on its first row.
    bool ReadDBSet(const std::wstring& table, const std::wstring& fieldList, const std::wstring& condition = {});
    // Rows of the read set; 0 when none is open.
    int32_t ReadDBCount() const { return access_.ReadDBCount(); }
    bool ReadDBMoveFirst() { return access_.ReadDBMoveFirst(); }
    bool ReadDBMovePrevious() { return access_.ReadDBMovePrevious(); }
    bool ReadDBMoveNext() { return access_.ReadDBMoveNext(); }
    bool ReadDBMoveLast() { return access_.ReadDBMoveLast(); }
    // The field of the current row of the read set.
    std::optional<std::wstring> ReadDBSingleRecord(const std::wstring& field) const {
        return access_.ReadDBSingleRecord(field);
    }
    // From the first row, forward to the first row meeting the criterion; false when none does.
    bool ReadDBFindRecord(const std::wstring& criterion) { return access_.ReadDBFindRecord(criterion); }
    // Calls the handler for each row from the first on, with the named fields
    // as text, until it sets stop to 1 or the set ends. False without a read
    // set, rows or fields, or for an unknown field.
    bool ReadDBAllRecords(const std::vector<std::wstring>& fields, int32_t userValue,
                          const ReadRecordsHandler& handler);
    // Closes the read set. Always true.
    bool ReadDBFlush() { return access_.ReadDBFlush(); }

    // Opens the signature set (SELECT raws FROM table [Where order]), which
    // proves the table can be read, and prepares the lookup
    // SELECT lengthKey FROM table Where primaryKey='<key>' for keys of keyLength characters.
    bool InitSignatureProcessing(const std::wstring& table, const std::wstring& primaryKey,
                                 const std::wstring& lengthKey, int32_t keyLength, const std::wstring& raws,
                                 const std::wstring& order = {});
    // Rows of the signature set; 0 when it is not open.
    double GetSignatureCount() const;
    bool MoveToFirstSignature();
    bool MoveToPreviousSignature();
    bool MoveToNextSignature();
    bool MoveToLastSignature();
    // True when the first row with this key has the length column equal to
    // length. One indexed query per call, no cache; false before
    // InitSignatureProcessing or for a key shorter than the key length.
    //
    // Lookups share one read transaction: a lock taken and dropped per query
    // costs several system round trips each, while a lock held for the whole
    // run would keep an update from ever committing. The transaction is held
    // for at most kReadHoldTime, and the engine lets it go whenever it waits,
    // has nothing to scan or leaves an archive member to the archive reader
    // (ReleaseHeldRead), so an update waiting for the file gets it within
    // that time; lookups after the update see it.
    bool IsSignatureExists2(std::string_view key, uint32_t length);
    static constexpr std::chrono::milliseconds kReadHoldTime{100};
    void ReleaseHeldRead();
    // Lets go of a read transaction held for kReadHoldTime or longer.
    void ReleaseHeldReadIfDue();
    // Closes the signature set and drops the lookup. Always true.
    bool TerminateSignatureProcessing();

    // How long a write waits for another writer to let go of the database
    // before it fails (db::kBusyTimeoutMs from the open on).
    bool SetBusyTime(std::chrono::milliseconds time);

    // Groups a delete with its insert on the threat database.
    std::optional<db::Transaction> BeginTransaction() { return access_.BeginTransaction(); }
    // Many reads of the threat database under one lock.
    std::optional<db::ReadTransaction> BeginReadTransaction() { return access_.BeginReadTransaction(); }
    // Keeps one row of a transaction apart from the others.
    std::optional<db::Savepoint> BeginSavepoint() { return access_.BeginSavepoint(); }

private:
    void HoldRead();

    db::DbAccess access_;
    bool readHeld_ = false;
    std::chrono::steady_clock::time_point heldSince_;
    std::optional<db::Recordset> signatureSet_;
    std::optional<db::Statement> lookup_;  // finalized before the connection closes
    size_t keyLength_ = 0;
};

}  // namespace veltrane::engine
