#include "outside/rtprotect/rt_protect.h"

#include "outside/rtprotect/notify_records.h"
#include "libs/win32/message_pump.h"
#include "libs/win32/scoped_handles.h"
#include "outside/rtprotect/tree_rescan.h"
#include "suite/text/literal_path.h"

#include <vector>

namespace veltrane {
namespace {

using win32::ScopedHandle;

constexpr DWORD kWatchedChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                  FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE |
                                  FILE_NOTIFY_CHANGE_CREATION;

// File times of some file systems are coarse (two seconds on FAT): the
// rescan after an overflow looks back that much further.
// Changes that never stop coming (a program writing nonstop) hold off the
// caller's idle work no longer than this: it then gets a slice all the same.
constexpr ULONGLONG kIdleWorkDueMs = 250;
constexpr ULONGLONG kRescanMargin100ns = 3ull * 10'000'000ull;

FILETIME Now() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return now;
}

FILETIME EarlierBy(const FILETIME& time, ULONGLONG amount) {
    ULARGE_INTEGER value{};
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    value.QuadPart = value.QuadPart > amount ? value.QuadPart - amount : 0;
    return FILETIME{value.LowPart, value.HighPart};
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(text::LiteralPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::wstring WithBackslash(std::wstring folder) {
    if (folder.empty() || folder.back() != L'\\') folder += L'\\';
    return folder;
}

// One outstanding read of the directory's changes. The buffer must outlive
// the read, so the destructor cancels it and waits for its end.
class PendingRead {
public:
    PendingRead(HANDLE directory, size_t bytes)
        : directory_(directory), buffer_((bytes + sizeof(DWORD) - 1) / sizeof(DWORD)),
          event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    PendingRead(const PendingRead&) = delete;
    PendingRead& operator=(const PendingRead&) = delete;
    ~PendingRead() {
        if (!issued_) return;
        CancelIoEx(directory_, &overlapped_);
        DWORD ignored = 0;
        GetOverlappedResult(directory_, &overlapped_, &ignored, TRUE);
    }

    bool Issue() {
        overlapped_ = OVERLAPPED{};
        overlapped_.hEvent = event_.get();
        ResetEvent(event_.get());
        issued_ = ReadDirectoryChangesW(directory_, buffer_.data(), static_cast<DWORD>(buffer_.size() * sizeof(DWORD)),
                                        TRUE, kWatchedChanges, nullptr, &overlapped_, nullptr) != FALSE;
        return issued_;
    }

    HANDLE event() const { return event_.get(); }

    enum class Outcome { kRecords, kOverflow, kBroken };
    // After the event fired: the outcome, with the bytes copied out so that
    // the next read can be issued before they are handled.
    Outcome Complete(std::vector<std::uint8_t>& records) {
        issued_ = false;
        DWORD bytes = 0;
        if (!GetOverlappedResult(directory_, &overlapped_, &bytes, FALSE)) {
            return GetLastError() == ERROR_NOTIFY_ENUM_DIR ? Outcome::kOverflow : Outcome::kBroken;
        }
        // Zero bytes on success: the changes did not fit and were dropped.
        if (bytes == 0) return Outcome::kOverflow;
        const auto* start = reinterpret_cast<const std::uint8_t*>(buffer_.data());
        records.assign(start, start + bytes);
        return Outcome::kRecords;
    }

private:
    HANDLE directory_;
    std::vector<DWORD> buffer_;  // DWORD-aligned, as the platform requires
    ScopedHandle event_;
    OVERLAPPED overlapped_{};
    bool issued_ = false;
};

}  // namespace

RTProtect::RTProtect(std::size_t bufferBytes)
    : bufferBytes_(bufferBytes), stopEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

RTProtect::~RTProtect() {
    if (stopEvent_) CloseHandle(stopEvent_);
}

bool RTProtect::StopWatch() { return stopEvent_ && SetEvent(stopEvent_); }

void RTProtect::Report(const std::wstring& path, std::uint32_t action) {
    // A copy: the handler may replace itself.
    ActionHandler handler = handler_;
    if (handler) handler(path, action, 0);
}

void RTProtect::ReportFiles(const std::wstring& folder, const std::optional<FILETIME>& since) {
    rtprotect::ReportFiles(folder, since, [this](const std::wstring& path) { Report(path, rtprotect::kActionModified); });
}

void RTProtect::Overflowed(const std::wstring& root, const FILETIME& since) {
    ++overflows_;
    ReportFiles(root, EarlierBy(since, kRescanMargin100ns));
}

bool RTProtect::StartWatch(const wchar_t* folder) {
    if (!folder || !stopEvent_ || watching_) {
        lastError_ = ERROR_INVALID_PARAMETER;
        return false;
    }
    const std::wstring root = WithBackslash(folder);
    ScopedHandle directory(CreateFileW(root.c_str(), FILE_LIST_DIRECTORY,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
    if (!directory) {
        lastError_ = GetLastError();
        return false;
    }
    PendingRead read(directory.get(), bufferBytes_);
    if (!read.event() || !read.Issue()) {
        lastError_ = GetLastError();
        return false;
    }
    lastError_ = 0;

    watching_ = true;
    bool intact = true;
    // Changes after this moment reach the next completed read.
    FILETIME coveredSince = Now();
    if (ArmedHandler armed = armed_) armed();
    std::vector<std::uint8_t> records;
    ULONGLONG lastIdleWork = GetTickCount64();
    for (;;) {
        const HANDLE waits[] = {stopEvent_, read.event()};
        const bool idleWorkDue = idleWork_ && GetTickCount64() - lastIdleWork >= kIdleWorkDueMs;
        const DWORD woke =
            idleWorkDue ? WAIT_TIMEOUT
                        : MsgWaitForMultipleObjectsEx(2, waits, idleWork_ ? 0 : INFINITE, QS_ALLINPUT,
                                                      MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0) break;
        if (woke == WAIT_OBJECT_0 + 2) {
            if (!win32::DoEvents()) break;
            continue;
        }
        if (woke == WAIT_TIMEOUT) {
            // Nothing to read and no message, or the work is due: a slice of
            // the caller's work.
            IdleHandler idle = idle_;
            idleWork_ = idle && idle();
            lastIdleWork = GetTickCount64();
            continue;
        }
        if (woke != WAIT_OBJECT_0 + 1) {
            lastError_ = GetLastError();
            intact = false;
            break;
        }
        const PendingRead::Outcome outcome = read.Complete(records);
        const FILETIME since = coveredSince;
        coveredSince = Now();
        // The next read goes out before this one is handled: the platform
        // only collects changes while a read is pending or between reads of
        // one handle, and handlers may take their time.
        if (outcome == PendingRead::Outcome::kBroken || !read.Issue()) {
            lastError_ = GetLastError();
            intact = false;
            break;
        }
        if (outcome == PendingRead::Outcome::kOverflow) {
            Overflowed(root, since);
            continue;
        }
        const rtprotect::NotifyRecords parsed = rtprotect::ParseNotifyRecords(records);
        for (const rtprotect::NotifyRecord& record : parsed.records) {
            const std::wstring path = root + std::wstring(record.name.begin(), record.name.end());
            Report(path, record.action);
            if (record.action != rtprotect::kActionAdded && record.action != rtprotect::kActionRenamedNewName)
                continue;
            // A folder that appears (made, moved in, or given a new name that
            // its files' pending reports do not carry) is new to the drive
            // whatever its times say, and holds what was put into it before
            // the platform watched it (Windows reports nothing inside a folder
            // moved in; Wine adds its watch only after the folder shows).
            if (IsFolder(path)) {
                ReportFiles(path, std::nullopt);
            } else if (record.action == rtprotect::kActionAdded) {
                // A file that arrives without a write (moved in from another
                // folder) has new content for the drive all the same.
                Report(path, rtprotect::kActionModified);
            }
        }
        // Records that cannot be read are changes lost as surely as an overflow.
        if (!parsed.wellFormed) Overflowed(root, since);
    }
    watching_ = false;
    ResetEvent(stopEvent_);
    return intact;
}

}  // namespace veltrane
