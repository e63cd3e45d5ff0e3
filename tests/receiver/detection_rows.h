#pragma once

#include "libs/win32/scoped_handles.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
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

// The test hook through which the engine stops before its last try of the
// rows it kept (a scan's end, real time's end): it sets the event the hook
// names and waits for the one of that name with "-go" behind it; the try
// then sets the one with "-held" behind it each time it finds the database
// held.
inline constexpr wchar_t kLastTryHeldHook[] = L"VELTRANE_LAST_TRY_HELD";
// Real time writes its rows in chunks of at most this many.
inline constexpr wchar_t kRowChunkHook[] = L"VELTRANE_REALTIME_ROW_CHUNK";

// Holds the threat database's write lock on a thread of its own until the
// engine tells through that hook that it has come to its last try, then
// lets go: before the try, or once the try has found the lock still held
// (a try that waits for the lock then takes it; one that gave up does
// not). The test's own thread is free meanwhile to run the window or the
// road that waits for the engine's end.
class LockLetGoAtTheLastTry {
public:
    enum class LetGo { BeforeTheTry, OnceTheTryFoundItHeld };
    LockLetGoAtTheLastTry(std::filesystem::path programFolder, const std::wstring& hookName,
                          LetGo when = LetGo::BeforeTheTry);
    ~LockLetGoAtTheLastTry();
    LockLetGoAtTheLastTry(const LockLetGoAtTheLastTry&) = delete;
    LockLetGoAtTheLastTry& operator=(const LockLetGoAtTheLastTry&) = delete;

    // Once the lock is held: what went wrong, else "".
    std::string WaitUntilHeld();
    // True when the engine came to its last try and was let go there.
    bool Reached() const;

private:
    void Hold(const std::filesystem::path& folder, LetGo when);

    win32::ScopedHandle reached_, go_, foundHeld_, held_, quit_;
    std::string error_;
    std::thread thread_;
};

}  // namespace veltrane::testing
