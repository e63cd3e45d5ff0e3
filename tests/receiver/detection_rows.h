#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace veltrane::testing {

struct DetectionRow {
    std::wstring name;
    std::wstring archive;  // "1" for a member inside an archive
    std::wstring path;
    std::wstring action;   // "0" none, "1" removed, "2" quarantined
};

// A threat database that cannot be opened or read. Thrown rather than
// returned: an unreadable database must fail the test (GoogleTest reports the
// exception), never pass as "no rows".
class DetectionRowsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The rows of MALQUEUE or AVSCAN of the program folder's "trtexp.sys".
std::vector<DetectionRow> ReadDetectionRows(const std::filesystem::path& programFolder, const wchar_t* table);
void ClearDetectionRows(const std::filesystem::path& programFolder, const wchar_t* table);
void AddDetectionRows(const std::filesystem::path& programFolder, const wchar_t* table,
                      const std::vector<DetectionRow>& rows);

// Holds the write lock of the program folder's "trtexp.sys" for its life, as
// another program writing to it would: a write of the suite's then waits out
// its busy time and is refused. Throws DetectionRowsError when the lock
// cannot be taken.
class ThreatDatabaseLock {
public:
    explicit ThreatDatabaseLock(const std::filesystem::path& programFolder);
    ~ThreatDatabaseLock();
    ThreatDatabaseLock(const ThreatDatabaseLock&) = delete;
    ThreatDatabaseLock& operator=(const ThreatDatabaseLock&) = delete;

private:
    struct Held;
    std::unique_ptr<Held> held_;
};

}  // namespace veltrane::testing
