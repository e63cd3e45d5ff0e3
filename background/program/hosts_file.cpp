/*
 * Reads a small file whole, and replaces one by a swap rather than by writing into it.
 * ReplaceFileBytes writes the new bytes to a sibling file, flushes and closes it, then has Swap
 * put it under the target's name, trying again while another program is in the way. The target
 * keeps its old contents until the swap, and a failed run deletes the sibling.
 */
#include "background/program/hosts_file.h"

#include "libs/win32/scoped_handles.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace veltrane::background {
namespace {

using win32::ScopedHandle;

// A new file beside the target under a name no one else uses: the name
// holds our process id and a counter, and CREATE_NEW refuses a file that
// someone planted under it.
std::optional<std::pair<std::wstring, win32::ScopedHandle>> CreateSiblingFile(const std::wstring& path) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 50; ++attempt) {
        // Gives names such as hosts.1234-567890-1.new. Staying in the target's folder keeps both
        // files on one volume, which ReplaceFileW requires.
        const std::wstring name = path + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(++counter) + L".new";
        win32::ScopedHandle file(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                      nullptr));
        if (file) return std::make_pair(name, std::move(file));
        // Only a taken name is worth another try; a missing folder or refused access would fail
        // the same way under the next name.
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return std::nullopt;
    }
    return std::nullopt;
}

bool WriteAll(HANDLE file, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
        DWORD written = 0;
        // A write of zero bytes counts as a failure, or the loop could go on without end.
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    // The bytes should be on disk before the swap gives them the target's name.
    return FlushFileBuffers(file) != FALSE;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Errors that another program's open handle can cause and that may pass after a pause; others end
// the attempts at once.
bool Retryable(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED ||
           error == ERROR_USER_MAPPED_FILE || error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

// One try at putting the new file in place.
bool Swap(const std::wstring& path, const std::wstring& fresh, const std::wstring& backupPath, DWORD& error) {
    // ReplaceFileW needs an existing target, so a first write is a plain move.
    if (!Exists(path)) {
        if (MoveFileExW(fresh.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
        error = GetLastError();
        return false;
    }
    if (ReplaceFileW(path.c_str(), fresh.c_str(), backupPath.empty() ? nullptr : backupPath.c_str(),
                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return true;
    // Saved at once, since the calls below can overwrite the thread's last error.
    error = GetLastError();
    // The old file was moved to the backup but the new one could not follow:
    // put the old one back.
    if (!Exists(path) && !backupPath.empty() && Exists(backupPath))
        MoveFileExW(backupPath.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH);
    return false;
}

}  // namespace

FileBytes ReadFileBytes(const std::wstring& path) {
    FileBytes result;
    win32::ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        result.result = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadResult::Missing
                                                                                      : ReadResult::Failed;
        return result;
    }
    LARGE_INTEGER size{};
    // The hosts file is small; anything near the 32-bit limit is not one.
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 || size.QuadPart > (256ll << 20)) return result;
    result.bytes.resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (done < result.bytes.size()) {
        DWORD read = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(result.bytes.size() - done, 1u << 20));
        if (!ReadFile(file.get(), result.bytes.data() + done, chunk, &read, nullptr)) {
            // A failed read hands out no partial contents.
            result.bytes.clear();
            return result;
        }
        if (read == 0) break;  // shorter than it was a moment ago
        done += read;
    }
    // Cuts the buffer to what arrived: 900 bytes expected and 700 read leaves 700, with no tail of
    // zeros.
    result.bytes.resize(done);
    result.result = ReadResult::Read;
    return result;
}

bool ReplaceFileBytes(const std::wstring& path, const std::string& bytes, const std::wstring& backupPath,
                      const ReplaceOptions& options) {
    auto fresh = CreateSiblingFile(path);
    if (!fresh) return false;
    const std::wstring freshPath = fresh->first;
    const bool written = WriteAll(fresh->second.get(), bytes);
    // The handle was opened without sharing, so it has to be closed before the file can be
    // renamed.
    fresh->second.Close();
    bool replaced = false;
    if (written) {
        for (int attempt = 0; attempt < options.attempts && !replaced; ++attempt) {
            // Three attempts mean two pauses; the first try does not wait.
            if (attempt > 0) Sleep(options.pauseMs);
            DWORD error = 0;
            replaced = Swap(path, freshPath, backupPath, error);
            if (!replaced && !Retryable(error)) break;
        }
    }
    if (!replaced) DeleteFileW(freshPath.c_str());
    return replaced;
}

}  // namespace veltrane::background
