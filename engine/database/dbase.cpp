/*
 * Serves record access and signature lookups over one database connection. InitSignatureProcessing
 * loads the signature rows for the Move methods and prepares one lookup statement, which
 * IsSignatureExists2 runs inside a read transaction kept open between calls. Opening or closing a
 * database ends signature processing first, so InitSignatureProcessing must be called again after
 * each open.
 */
#include "engine/database/dbase.h"

#include "outside/dbaccess/sql_text.h"

namespace veltrane::engine {

namespace {

bool IsBlank(const std::wstring& text) { return text.find_first_not_of(L" \t\r\n") == std::wstring::npos; }

}  // namespace

bool DBase::OpenDatabase(const std::wstring& database, const std::wstring&, const std::wstring& password,
                         const std::wstring&) {
    // The lookup statement and the row set were made on the connection held so far, so they go
    // before another database is opened.
    TerminateSignatureProcessing();
    return access_.Open(database, password, db::Access::ReadOnly);
}

bool DBase::OpenDatabase2(const std::wstring& database, const std::wstring&, const std::wstring& password,
                          const std::wstring&) {
    TerminateSignatureProcessing();
    return access_.Open(database, password, db::Access::ReadWrite);
}

bool DBase::CloseDatabase() {
    ReleaseHeldRead();
    TerminateSignatureProcessing();
    access_.CloseDatabase();
    return true;
}

bool DBase::AddRecord(const std::wstring& table, const std::wstring& fieldList, const std::wstring& valueList) {
    return access_.AddRecord(table, fieldList, valueList);
}

bool DBase::UpdateRecord(const std::wstring& table, const std::wstring& valueList, const std::wstring& condition) {
    return access_.UpdateRecord(table, valueList, condition);
}

bool DBase::DeleteRecord(const std::wstring& table, const std::wstring& condition) {
    return access_.DeleteRecord(table, condition);
}

std::optional<std::wstring> DBase::ReadRecordInDirect(const std::wstring& table, const std::wstring& fieldList,
                                                      const std::wstring& condition, const std::wstring& field) {
    return access_.ReadRecordInDirect(table, fieldList, condition, field);
}

// SQLite keeps this setting per connection, so it does not carry over to a database opened later;
// false when no connection is there.
bool DBase::SetBusyTime(std::chrono::milliseconds time) {
    db::Connection* connection = access_.connection();
    return connection && connection->Execute("PRAGMA busy_timeout=" + std::to_string(time.count()) + ";");
}

bool DBase::ReadDBSet(const std::wstring& table, const std::wstring& fieldList, const std::wstring& condition) {
    return access_.ReadDBSet(table, fieldList, condition);
}

// Walks the set that ReadDBSet loaded. All field names are checked before the first record is
// handed out, so an unknown field gives false without a single handler call. A set without records
// also gives false, while a walk the handler stopped early gives true.
bool DBase::ReadDBAllRecords(const std::vector<std::wstring>& fields, int32_t userValue,
                             const ReadRecordsHandler& handler) {
    auto* set = access_.readSet();
    if (!set || set->RecordCount() < 1 || fields.empty() || !handler) return false;
    std::vector<std::string> names;
    for (const auto& field : fields) {
        names.push_back(db::ToUtf8(field));
        if (!set->ColumnIndex(names.back())) return false;
    }
    std::vector<std::wstring> values(fields.size());
    set->MoveFirst();
    int32_t stop = 0;
    // Only the value 1 ends the walk. The same vector is refilled for each record, and a field
    // without text arrives as an empty string.
    while (!set->IsEof() && stop != 1) {
        for (size_t i = 0; i < names.size(); ++i) values[i] = db::FromUtf8(set->FieldText(names[i]).value_or(""));
        handler(stop, userValue, values);
        set->MoveNext();
    }
    return true;
}

bool DBase::InitSignatureProcessing(const std::wstring& table, const std::wstring& primaryKey,
                                    const std::wstring& lengthKey, int32_t keyLength, const std::wstring& raws,
                                    const std::wstring& order) {
    if (!IsLoaded()) return false;
    TerminateSignatureProcessing();
    std::wstring sql = L"SELECT " + raws + L" FROM " + table;
    // The order text goes in behind Where, so it has to start with a condition; blank text selects
    // the whole table.
    if (!IsBlank(order)) sql += L" Where " + order;
    sql += L";";
    signatureSet_ = access_.connection()->Select(db::ToUtf8(sql));
    if (!signatureSet_ || keyLength < 1) {
        TerminateSignatureProcessing();
        return false;
    }
    // The question each lookup asks is the one the text would ask with the key
    // between apostrophes; the key is bound instead of pasted in, so the
    // statement is compiled once.
    lookup_ = access_.connection()->Prepare(
        db::ToUtf8(L"SELECT " + lengthKey + L" FROM " + table + L" Where " + primaryKey + L"=?1;"));
    if (!lookup_) {
        TerminateSignatureProcessing();
        return false;
    }
    keyLength_ = static_cast<size_t>(keyLength);
    return true;
}

double DBase::GetSignatureCount() const { return signatureSet_ ? signatureSet_->RecordCount() : 0; }

bool DBase::MoveToFirstSignature() { return signatureSet_ && signatureSet_->MoveFirst(); }
bool DBase::MoveToPreviousSignature() { return signatureSet_ && signatureSet_->MovePrevious(); }
bool DBase::MoveToNextSignature() { return signatureSet_ && signatureSet_->MoveNext(); }
bool DBase::MoveToLastSignature() { return signatureSet_ && signatureSet_->MoveLast(); }

// Looks up only the first keyLength_ characters of the key: with a key length of 4, "ABCDEF" is
// asked as "ABCD" and "ABC" is refused. Found means that the first row returned holds exactly the
// given length; a null length does not count.
bool DBase::IsSignatureExists2(std::string_view key, uint32_t length) {
    if (!lookup_ || key.size() < keyLength_) return false;
    HoldRead();
    // SQLite refuses to bind a value to a statement that has been stepped and not reset.
    lookup_->Reset();
    if (!lookup_->BindText(1, key.substr(0, keyLength_))) return false;
    const bool found = lookup_->Step() == db::Statement::StepResult::Row && !lookup_->ColumnIsNull(0) &&
                       lookup_->ColumnInt64(0) == static_cast<int64_t>(length);
    lookup_->Reset();
    return found;
}

// Lets many lookups share one read transaction instead of starting one for each. Its age counts
// from BEGIN and is not renewed by later lookups, so steady use still ends it once kReadHoldTime
// has passed. If BEGIN fails, the lookup runs without it and the next one tries again.
void DBase::HoldRead() {
    const auto now = std::chrono::steady_clock::now();
    if (readHeld_ && now - heldSince_ >= kReadHoldTime) ReleaseHeldRead();
    if (readHeld_) return;
    // The lock itself is taken by the first query inside; a writer that holds
    // the file makes that query wait for it (the busy timeout).
    readHeld_ = access_.connection() && access_.connection()->Execute("BEGIN;");
    heldSince_ = now;
}

void DBase::ReleaseHeldRead() {
    if (!readHeld_) return;
    readHeld_ = false;
    // An unfinished SELECT would keep its read lock beyond the COMMIT, so the statement is reset
    // first.
    if (lookup_) lookup_->Reset();
    access_.connection()->Execute("COMMIT;");
}

// HoldRead checks the age only when another lookup comes; calling this in between keeps an idle
// engine from holding the transaction open after its last lookup.
void DBase::ReleaseHeldReadIfDue() {
    if (readHeld_ && std::chrono::steady_clock::now() - heldSince_ >= kReadHoldTime) ReleaseHeldRead();
}

// Ends the transaction while the statement and connection are still there, then drops both
// signature objects. Lookups return false from here until the next InitSignatureProcessing.
bool DBase::TerminateSignatureProcessing() {
    ReleaseHeldRead();
    lookup_.reset();
    signatureSet_.reset();
    keyLength_ = 0;
    return true;
}

}  // namespace veltrane::engine
