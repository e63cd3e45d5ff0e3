/*
 * Turns requests for bytes at arbitrary positions in one open file into sector-aligned system
 * reads, and hands out spans that point straight into a single buffer. View yields bytes only once
 * StartFileAccess has allocated that buffer and OpenScanFile has succeeded; PrepareSectorBuffer
 * sets the alignment both depend on. A span from View holds good only until a later View refills
 * the buffer or StopFileAccess frees it. Closing forgets the buffered range and the known file
 * end, while the open error and the failure flags last until the next open.
 */
#include "engine/detection/scan_file.h"

#include "engine/detection/file_position.h"
#include "libs/win32/test_fault.h"
#include "suite/text/literal_path.h"

namespace veltrane::engine {

namespace {

// FILE_FLAG_NO_BUFFERING with the attribute bits READONLY, HIDDEN, SYSTEM,
// ARCHIVE and NORMAL: the system cache is bypassed for scanned files.
constexpr DWORD kScanOpenFlags = 0x200000A7;

}  // namespace

// MEM_RELEASE demands a size of 0 and the base address of the whole allocation.
void ScanFileAccess::VirtualFreer::operator()(uint8_t* p) const { VirtualFree(p, 0, MEM_RELEASE); }

bool ScanFileAccess::StartFileAccess() {
    CloseScanFile();
    if (!buffer_) {
        // VirtualAlloc hands out page-aligned (in fact 64 KiB-aligned) memory,
        // as unbuffered reads need.
        buffer_.reset(static_cast<uint8_t*>(
            VirtualAlloc(nullptr, kReadBufferSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)));
    }
    return buffer_ != nullptr;
}

void ScanFileAccess::StopFileAccess() {
    CloseScanFile();
    buffer_.reset();
}

void ScanFileAccess::PrepareSectorBuffer(const std::wstring& targetText) {
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
    // Only a drive-letter path is asked for its sector size: "D:\Data" queries "D:\". For a
    // network path bytesPerSector stays 0, as it does when the query fails, and stands for
    // unknown.
    if (targetText.size() >= 2 && targetText[1] == L':') {
        const std::wstring root = targetText.substr(0, 2) + L"\\";
        if (!GetDiskFreeSpaceW(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters))
            bytesPerSector = 0;
    }
    sectorSize_ = AlignmentForSectorSize(bytesPerSector);
    bufferBytes_ = 0;
    bufferAtEnd_ = false;
}

bool ScanFileAccess::OpenScanFile(const std::wstring& path) {
    CloseScanFile();
    file_ = CreateFileW(text::LiteralPath(path).c_str(), GENERIC_READ,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, kScanOpenFlags,
                        nullptr);
    // Read at once, before another system call can replace the error. Success is stored explicitly
    // because the thread's last error says nothing reliable after a call that worked.
    openError_ = IsOpen() ? ERROR_SUCCESS : GetLastError();
    heldByAnother_ = openError_ == ERROR_SHARING_VIOLATION || openError_ == ERROR_LOCK_VIOLATION;
    readFailed_ = false;
    failReadsPastFirstSector_ = IsOpen() && win32::AtTestFault(L"scan-read-past-first-sector", path);
    readsCutAt_ = IsOpen() && win32::AtTestFault(L"scan-read-cut-at-half", path) ? GetOpenFileSize().value_or(0) / 2
                                                                                  : UINT64_MAX;
    return IsOpen();
}

bool ScanFileAccess::CloseScanFile() {
    // Reset even when no file is open. A stale range would serve the former file's bytes for the
    // next one, and a stale fileEnd_ would cut a longer file short.
    bufferBytes_ = 0;
    bufferAtEnd_ = false;
    fileEnd_ = UINT64_MAX;
    if (!IsOpen()) return false;
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    return true;
}

std::optional<uint64_t> ScanFileAccess::GetOpenFileSize() const {
    LARGE_INTEGER size;
    if (!IsOpen() || !GetFileSizeEx(file_, &size)) return std::nullopt;
    return static_cast<uint64_t>(size.QuadPart);
}

std::span<const uint8_t> ScanFileAccess::View(uint64_t position, size_t maxCount) {
    if (!IsOpen() || !buffer_ || maxCount == 0) return {};
    // Served from the last read when it covers the request (headers of one
    // file lie close together).
    if (bufferBytes_ > 0 && position >= bufferPos_) {
        const uint64_t offset = position - bufferPos_;
        // At the end of the file a short answer is final: with 10000 bytes buffered from 0, a
        // request for 4096 at 9000 gets the last 1000 without a new read. Away from the end, a
        // range only partly covered is read afresh.
        if (offset + maxCount <= bufferBytes_ || (bufferAtEnd_ && offset <= bufferBytes_)) {
            const size_t available = static_cast<size_t>(bufferBytes_ - offset);
            return {buffer_.get() + offset, maxCount < available ? maxCount : available};
        }
    }
    if (position >= fileEnd_) return {};
    // The start is rounded down and the count up to whole sectors. With 4096-byte sectors, 100
    // bytes at 5000 give alignedPos 4096, skip 904 and want 1004, rounded up to 4096.
    const uint64_t alignedPos = position - position % sectorSize_;
    const size_t skip = static_cast<size_t>(position - alignedPos);
    uint64_t want = skip + static_cast<uint64_t>(maxCount);
    want = (want + sectorSize_ - 1) / sectorSize_ * sectorSize_;
    // A request beyond the buffer is cut, so a caller may get fewer bytes than asked for before
    // the file ends and has to go on from there.
    if (want > kReadBufferSize) want = kReadBufferSize;
    // Forgotten before the read, since a failing one may already have overwritten part of the
    // buffer.
    bufferBytes_ = 0;
    bufferAtEnd_ = false;
    LARGE_INTEGER move;
    move.QuadPart = static_cast<LONGLONG>(alignedPos);
    DWORD got = 0;
    systemReads_ += 1;
    bool read = false;
    if (failReadsPastFirstSector_ && alignedPos > 0)
        SetLastError(ERROR_NOT_READY);
    else
        read = SetFilePointerEx(file_, move, nullptr, FILE_BEGIN) &&
               ReadFile(file_, buffer_.get(), static_cast<DWORD>(want), &got, nullptr);
    if (!read) {
        if (GetLastError() == ERROR_LOCK_VIOLATION) heldByAnother_ = true;
        readFailed_ = true;
        return {};
    }
    // With the cut at 5000, a read of 4096 bytes from 4096 keeps 904, which then looks like the
    // file's end below.
    if (alignedPos + got > readsCutAt_)
        got = alignedPos < readsCutAt_ ? static_cast<DWORD>(readsCutAt_ - alignedPos) : 0;
    bufferPos_ = alignedPos;
    bufferBytes_ = got;
    // A file ending exactly on the requested boundary is not noticed here; the next read past it
    // gets 0 bytes and sets the end then.
    bufferAtEnd_ = got < want;
    if (bufferAtEnd_) fileEnd_ = alignedPos + got;
    if (got <= skip) return {};
    const size_t available = got - skip;
    return {buffer_.get() + skip, maxCount < available ? maxCount : available};
}

std::optional<size_t> ScanFileAccess::BytePatternTest(uint32_t sizeHigh, uint32_t sizeLow,
                                                      const BytePatternMatcher& patterns) {
    if (sizeHigh != 0 || sizeLow < kPatternTestMinSize || sizeLow > kPatternTestMaxSize || patterns.count() < 1)
        return std::nullopt;
    // Asks for the upper limit instead of sizeLow, so that a file grown from 5000 to 6000 bytes
    // before this read shows a differing count and is not searched.
    const auto bytes = View(0, kPatternTestMaxSize);
    // Only the file's own bytes are searched, and only when all were read.
    if (bytes.size() != sizeLow) return std::nullopt;
    return patterns.FindFirst(bytes);
}

bool ScanFileAccess::PathExists(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    // Looks up the directory entry without opening the file, so one held without sharing is still
    // found.
    const HANDLE search = FindFirstFileW(text::LiteralPath(path).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

uint32_t ScanFileAccess::GetAttributes(const std::wstring& path) {
    // On failure this is INVALID_FILE_ATTRIBUTES, which has all bits set, so compare with it
    // before testing single attributes.
    return GetFileAttributesW(text::LiteralPath(path).c_str());
}

bool ScanFileAccess::SetAttributes(const std::wstring& path, uint32_t attributes) {
    return SetFileAttributesW(text::LiteralPath(path).c_str(), attributes) != FALSE;
}

}  // namespace veltrane::engine
