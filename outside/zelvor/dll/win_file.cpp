#include "outside/zelvor/dll/win_file.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace veltrane::zelvor {

namespace {

// The sharing of the engine's own file read: an archive that a download or a
// copy still holds open for writing is read as the plain file was, and its
// writer keeps its access.
constexpr DWORD kArchiveSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool HeldOrDenied(DWORD error) {
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && error != ERROR_INVALID_NAME;
}

// The window memory of the archive read last, for the next one.
class SpareWindow {
public:
    std::vector<uint8_t> Take() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return std::move(window_);
    }
    void Give(std::vector<uint8_t> window) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (window.capacity() > window_.capacity()) window_ = std::move(window);
    }

private:
    std::mutex mutex_;
    std::vector<uint8_t> window_;
};

SpareWindow& Spare() {
    static SpareWindow spare;
    return spare;
}

}  // namespace

FileSource::FileSource() : window_(Spare().Take()) {}

FileSource::~FileSource() { Spare().Give(std::move(window_)); }

bool FileSource::Open(const std::string& path) {
    return Adopt(CreateFileA(path.c_str(), GENERIC_READ, kArchiveSharing, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool FileSource::Open(const std::wstring& path) {
    return Adopt(CreateFileW(path.c_str(), GENERIC_READ, kArchiveSharing, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool FileSource::Adopt(HANDLE file) {
    const DWORD openError = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    file_ = win32::ScopedHandle(file);
    unreadable_ = false;
    if (!file_) {
        // A file that is not there is no archive; one that is there but
        // would not open is unknown.
        unreadable_ = HeldOrDenied(openError);
        return false;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file_.get(), &size) || size.QuadPart < 0) {
        unreadable_ = true;
        return false;
    }
    size_ = static_cast<uint64_t>(size.QuadPart);
    return true;
}

bool FileSource::ReadAt(uint64_t offset, std::span<uint8_t> out) const {
    if (offset > size_ || out.size() > size_ - offset) return false;
    constexpr size_t kWindow = 256 * 1024;
    if (out.size() > kWindow / 4) return ReadDirect(offset, out);
    if (offset < windowStart_ || offset + out.size() > windowStart_ + windowBytes_) {
        window_.resize(kWindow);
        windowStart_ = offset;
        // The first window is small (a file that is no archive is asked for
        // four bytes of its start), each further one twice the last: a walk
        // through many members soon reads ahead the whole window.
        const size_t ahead = std::max(out.size(), windowAhead_);
        windowAhead_ = std::min(windowAhead_ * 2, kWindow);
        windowBytes_ = static_cast<size_t>(std::min<uint64_t>(ahead, size_ - offset));
        if (!ReadDirect(offset, std::span(window_.data(), windowBytes_))) {
            windowBytes_ = 0;
            return false;
        }
    }
    if (!out.empty()) std::memcpy(out.data(), window_.data() + (offset - windowStart_), out.size());
    return true;
}

bool FileSource::ReadDirect(uint64_t offset, std::span<uint8_t> out) const {
    size_t done = 0;
    while (done < out.size()) {
        // Moved to, then read: a read given its position in an OVERLAPPED
        // record costs Wine a round trip to its server on every call.
        LARGE_INTEGER position;
        position.QuadPart = static_cast<LONGLONG>(offset + done);
        const DWORD want = static_cast<DWORD>(std::min<size_t>(out.size() - done, 1u << 20));
        DWORD got = 0;
        if (!SetFilePointerEx(file_.get(), position, nullptr, FILE_BEGIN) ||
            !ReadFile(file_.get(), out.data() + done, want, &got, nullptr)) {
            // A range another program locked, a device that failed: the
            // bytes are there but could not be had.
            unreadable_ = true;
            return false;
        }
        if (got == 0) return false;
        done += got;
    }
    return true;
}

bool FileSink::Create(const std::string& path) {
    // A file of the same name is deleted rather than truncated: a file
    // truncated and rewritten is flushed to disk on close by some file
    // systems, which costs a disk write for every member unpacked.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
    }
    file_ = win32::ScopedHandle(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                   nullptr));
    return static_cast<bool>(file_);
}

bool FileSink::Create(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
    }
    file_ = win32::ScopedHandle(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_TEMPORARY, nullptr));
    return static_cast<bool>(file_);
}

bool FileSink::Write(std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
        DWORD wrote = 0;
        if (!WriteFile(file_.get(), bytes.data() + done, want, &wrote, nullptr) || wrote == 0) return false;
        done += wrote;
    }
    return true;
}

void FileSink::Finish(uint16_t dosDate, uint16_t dosTime) {
    FILETIME local{}, utc{};
    if (file_ && DosDateTimeToFileTime(dosDate, dosTime, &local) && LocalFileTimeToFileTime(&local, &utc))
        SetFileTime(file_.get(), nullptr, nullptr, &utc);
    file_.Close();
}

}  // namespace veltrane::zelvor
