/*
 * Carries archive input and member output through Win32 handles. FileSource takes its size once,
 * at opening, and remembers whether a read failed. FileSink creates its file at once and counts
 * what it writes; its destructor deletes the file unless Commit came first.
 */
#include "outside/rundak/dll/win_file.h"

#include <algorithm>

namespace rundak::win {

FileSource::FileSource(const std::wstring& path)
    : file_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)) {
    LARGE_INTEGER size;
    // A file whose size cannot be read counts as not opened.
    if (static_cast<bool>(file_) && GetFileSizeEx(file_.get(), &size)) size_ = uint64_t(size.QuadPart);
    else file_.Reset();
}

size_t FileSource::ReadAt(uint64_t offset, uint8_t* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        // At most 1 MB per call keeps the count within a DWORD; 2.5 MB takes three calls.
        const DWORD chunk = DWORD(std::min<size_t>(size - done, 0x100000));
        // Moved to, then read: a read given its position in an OVERLAPPED
        // record costs Wine a round trip to its server on every call.
        LARGE_INTEGER position;
        position.QuadPart = LONGLONG(offset + done);
        DWORD got = 0;
        if (!SetFilePointerEx(file_.get(), position, nullptr, FILE_BEGIN) ||
            !ReadFile(file_.get(), buffer + done, chunk, &got, nullptr)) {
            readFailed_ = true;
            break;
        }
        // Success with no bytes is the end of the file, not a failed read.
        if (got == 0) break;
        done += got;
    }
    return done;
}

FileSink::FileSink(const std::wstring& path)
    : path_(path),
      file_(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                        nullptr)) {}

FileSink::~FileSink() {
    if (committed_) return;
    const bool created = static_cast<bool>(file_);
    // Closed before the delete, because the handle was opened without FILE_SHARE_DELETE.
    file_.Reset();
    if (created) DeleteFileW(path_.c_str());
}

bool FileSink::Write(const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const DWORD chunk = DWORD(std::min<size_t>(size - done, 0x100000));
        DWORD written = 0;
        if (!WriteFile(file_.get(), data + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
        written_ += written;
    }
    return true;
}

bool FileSink::Commit() {
    committed_ = true;
    // Closed directly because the result is the answer here.
    return CloseHandle(file_.Release()) != 0;
}

}  // namespace rundak::win
