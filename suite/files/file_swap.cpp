/*
 * Replaces a file's content by way of a sibling file ending in .tmp. The new bytes are written and
 * flushed there first, and only then renamed over the target, so a failed write leaves the old
 * content in place. Named crash points along the way let a test end the process between steps.
 */
#include "suite/files/file_swap.h"

#include "libs/win32/scoped_handles.h"
#include "libs/win32/test_hooks.h"

#include <windows.h>

#include <algorithm>

namespace veltrane::files {

namespace {

// Errors that can pass once another program lets go of the file; any other error ends the retries
// at once.
bool Retryable(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED ||
           error == ERROR_USER_MAPPED_FILE;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        // Pieces of at most 1 MiB keep the length within a DWORD.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 20));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

std::wstring BareName(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

// True for a folder too, since only the attributes are asked for.
bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void DeleteFileQuietly(const std::wstring& path) {
    // A read-only file cannot be deleted until that attribute is cleared.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
}

bool WriteWholeFile(const std::wstring& path, std::string_view bytes) {
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    win32::ScopedHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    // Written in two halves: a kill test can end the process between them,
    // leaving a file cut short that no reader of the leftovers may take for
    // a whole one.
    const size_t half = bytes.size() / 2;
    bool ok = WriteAll(file.get(), bytes.substr(0, half));
    if (ok) CrashPoint((L"half:" + BareName(path)).c_str());
    ok = ok && WriteAll(file.get(), bytes.substr(half));
    ok = ok && FlushFileBuffers(file.get());
    // Opened without sharing, the file must be closed before it can be deleted or renamed.
    file.Close();
    if (!ok) DeleteFileW(path.c_str());
    return ok;
}

bool RenameOver(const std::wstring& from, const std::wstring& to, const RenameRetry& retry) {
    const std::wstring name = BareName(from);
    CrashPoint((L"rename:" + name).c_str());
    // Tries at least once, even for a count of 0; 3 attempts pause twice.
    for (int attempt = 0; attempt < std::max(retry.attempts, 1); ++attempt) {
        if (attempt > 0) Sleep(retry.pauseMs);
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            CrashPoint((L"renamed:" + name).c_str());
            return true;
        }
        if (!Retryable(GetLastError())) return false;
    }
    return false;
}

bool WriteFileAtomically(const std::wstring& path, std::string_view bytes, const RenameRetry& retry) {
    const std::wstring temporary = path + L".tmp";
    if (!WriteWholeFile(temporary, bytes)) return false;
    // A read-only target would make the rename fail.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (RenameOver(temporary, path, retry)) return true;
    DeleteFileW(temporary.c_str());
    return false;
}

void CrashPoint(const wchar_t* name) {
    const std::wstring wanted = win32::TestHookValue(win32::TestHook::CrashPoint);
    if (wanted.empty() || wanted != name) return;
    // Ends at once without running destructors, much as a real kill would.
    TerminateProcess(GetCurrentProcess(), 86);
}

}  // namespace veltrane::files
