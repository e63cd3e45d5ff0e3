/*
 * Reads, empties and fills tables of the threat database for tests, and can keep its write lock
 * taken. Each table function opens the database for itself and turns a failure into a
 * DetectionRowsError that names the file. ThreatDatabaseLock holds an open transaction for as long
 * as it lives. LockLetGoAtTheLastTry keeps such a lock on its own thread and steers it by events:
 * named ones shared with the engine, unnamed ones for its own start and end.
 */
#include "tests/receiver/detection_rows.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "outside/dbaccess/db_access.h"
#include "outside/dbaccess/sql_text.h"

namespace veltrane::testing {

namespace {

constexpr wchar_t kThreatDbPassword[] = L"KWDvirlx4";

// Converts unit by unit, so only ASCII text comes out unchanged. It serves the error messages
// alone.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Being noreturn lets callers go straight on after a failed check, as the field reader does when
// it dereferences its value.
[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& file) {
    throw DetectionRowsError(what + " (" + Narrow(file.wstring()) + ")");
}

std::filesystem::path ThreatDatabase(const std::filesystem::path& programFolder) {
    return programFolder / L"trtexp.sys";
}

}  // namespace

std::vector<DetectionRow> ReadDetectionRows(const std::filesystem::path& programFolder, const wchar_t* table) {
    const auto file = ThreatDatabase(programFolder);
    db::DbAccess db;
    if (!db.OpenDatabase2(file.wstring(), L"", kThreatDbPassword)) Fail("cannot open the threat database", file);
    if (!db.ReadDBSet(table, L"MALNAME,MALARCH,MALPATH,AVACTION"))
        Fail("cannot read table " + Narrow(table) + " of the threat database", file);
    // A field that cannot be read throws, so no half-filled row reaches the result.
    auto field = [&](const wchar_t* name) {
        auto value = db.ReadDBSingleRecord(name);
        if (!value) Fail("cannot read field " + Narrow(name) + " of table " + Narrow(table), file);
        return *value;
    };
    std::vector<DetectionRow> rows;
    for (; !db.IsEndOfSet(); db.ReadDBMoveNext())
        rows.push_back({field(L"MALNAME"), field(L"MALARCH"), field(L"MALPATH"), field(L"AVACTION")});
    db.ReadDBFlush();
    return rows;
}

void ClearDetectionRows(const std::filesystem::path& programFolder, const wchar_t* table) {
    const auto file = ThreatDatabase(programFolder);
    db::DbAccess db;
    if (!db.OpenDatabase2(file.wstring(), L"", kThreatDbPassword)) Fail("cannot open the threat database", file);
    // The condition holds for every row, so the table is emptied but stays in place.
    if (!db.DeleteRecord(table, L"1=1")) Fail("cannot empty table " + Narrow(table) + " of the threat database", file);
}

void AddDetectionRows(const std::filesystem::path& programFolder, const wchar_t* table,
                      const std::vector<DetectionRow>& rows) {
    const auto file = ThreatDatabase(programFolder);
    db::DbAccess db;
    if (!db.OpenDatabase2(file.wstring(), L"", kThreatDbPassword)) Fail("cannot open the threat database", file);
    // Columns and values are matched by position: keep both lists in the same order.
    for (const DetectionRow& row : rows)
        if (!db.AddRecord(table, L"MALNAME,MALARCH,MALPATH,AVACTION",
                          db::SqlValueList({row.name, row.archive, row.path, row.action})))
            Fail("cannot add a row to table " + Narrow(table) + " of the threat database", file);
}

// Members are destroyed in reverse order, so the transaction has to stay declared after the
// database.
struct ThreatDatabaseLock::Held {
    db::DbAccess db;
    std::optional<db::Transaction> transaction;  // ends before the database closes
};

ThreatDatabaseLock::ThreatDatabaseLock(const std::filesystem::path& programFolder) : held_(std::make_unique<Held>()) {
    const auto file = ThreatDatabase(programFolder);
    if (!held_->db.OpenDatabase2(file.wstring(), L"", kThreatDbPassword)) Fail("cannot open the threat database", file);
    std::optional<db::Transaction> begun = held_->db.BeginTransaction();
    if (!begun) Fail("cannot take the write lock of the threat database", file);
    held_->transaction.emplace(std::move(*begun));
}

// Defaulted here because unique_ptr needs the complete Held to delete it, and the header only
// declares that type.
ThreatDatabaseLock::~ThreatDatabaseLock() = default;

// The events are manual-reset and start unset, so a signal stays visible to whoever looks later.
// The thread is the last member and starts once the events and error_ exist.
LockLetGoAtTheLastTry::LockLetGoAtTheLastTry(std::filesystem::path programFolder, const std::wstring& hookName,
                                             LetGo when)
    : reached_(CreateEventW(nullptr, TRUE, FALSE, hookName.c_str())),
      go_(CreateEventW(nullptr, TRUE, FALSE, (hookName + L"-go").c_str())),
      foundHeld_(CreateEventW(nullptr, TRUE, FALSE, (hookName + L"-held").c_str())),
      held_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      quit_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      thread_([this, folder = std::move(programFolder), when] { Hold(folder, when); }) {}

LockLetGoAtTheLastTry::~LockLetGoAtTheLastTry() {
    // Ends whichever wait Hold is in. The join must finish before the members go, since the thread
    // still uses the handles.
    SetEvent(quit_.get());
    thread_.join();
}

std::string LockLetGoAtTheLastTry::WaitUntilHeld() {
    // Cannot hang on a failed lock: Hold sets this event on failure too, after it has filled
    // error_.
    WaitForSingleObject(held_.get(), INFINITE);
    return error_;
}

bool LockLetGoAtTheLastTry::Reached() const { return WaitForSingleObject(reached_.get(), 0) == WAIT_OBJECT_0; }

void LockLetGoAtTheLastTry::Hold(const std::filesystem::path& folder, LetGo when) {
    try {
        ThreatDatabaseLock lock(folder);
        SetEvent(held_.get());
        // With both events set, the wait reports the lowest index, so "reached" wins over "quit".
        const HANDLE reachedOrQuit[] = {reached_.get(), quit_.get()};
        const bool reached = WaitForMultipleObjects(2, reachedOrQuit, FALSE, INFINITE) == WAIT_OBJECT_0;
        // Here the engine is sent on while the lock is still held, and the lock ends only after
        // the try has run into it or the test quits.
        if (reached && when == LetGo::OnceTheTryFoundItHeld) {
            SetEvent(go_.get());
            const HANDLE foundHeldOrQuit[] = {foundHeld_.get(), quit_.get()};
            WaitForMultipleObjects(2, foundHeldOrQuit, FALSE, INFINITE);
        }
    } catch (const std::exception& failure) {
        error_ = failure.what();
        SetEvent(held_.get());
    }
    // Runs after the try block has destroyed the lock, so an engine waiting for this event finds
    // the database free. It is also set after a failure or a quit, so that the engine is not left
    // waiting.
    SetEvent(go_.get());
}

}  // namespace veltrane::testing
