// The engine's file layer: one scan file at a time, opened unbuffered with
// full sharing, read only at sector-aligned positions in sector-sized counts
// into one sector-aligned buffer. The parsers read it through View.
#pragma once

#include "engine/detection/byte_pattern_matcher.h"
#include "engine/detection/byte_source.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace veltrane::engine {

// Header and section reads go through one buffer of this size.
inline constexpr size_t kReadBufferSize = 16 * 1024 * 1024;

class ScanFileAccess final : public ByteSource {
public:
    ScanFileAccess() = default;
    ~ScanFileAccess() override { StopFileAccess(); }
    ScanFileAccess(const ScanFileAccess&) = delete;
    ScanFileAccess& operator=(const ScanFileAccess&) = delete;

    // Start-up: allocates the read buffer; false when memory is short.
    bool StartFileAccess();
    // Shut-down: closes the scan file and frees the buffer.
    void StopFileAccess();
    // Sets the alignment from the drive of the target ("C:..."): its bytes per
    // sector, at least 4096 (see AlignmentForSectorSize); 4096 when unknown.
    void PrepareSectorBuffer(const std::wstring& targetText);
    uint32_t SectorSize() const { return sectorSize_; }

    // Closes any open scan file and opens this one for reading, unbuffered;
    // false when it is denied, locked or missing. The path is the plain full
    // path as listed; the file of exactly that name is opened (a name ending
    // in a dot or blank is not taken for another). Other programs may go on
    // reading, writing and deleting the file meanwhile: a file in use is
    // scanned, and a program that just wrote a file is never refused it
    // because an engine is reading it.
    bool OpenScanFile(const std::wstring& path);
    // After a failed OpenScanFile: the file (or its folder) did not exist.
    bool OpenFoundNoFile() const { return openError_ == ERROR_FILE_NOT_FOUND || openError_ == ERROR_PATH_NOT_FOUND; }
    // Since the last OpenScanFile: another program held the file, so that it
    // could not be opened (no sharing) or a read was refused (a locked
    // range). A later try may succeed.
    bool HeldByAnother() const { return heldByAnother_; }
    // Since the last OpenScanFile: a read of the file failed, for whatever
    // cause (a locked range, a drive or share that stopped answering).
    bool ReadFailed() const { return readFailed_; }
    // Reads asked of the system since start-up: what a scan costs in reads.
    uint64_t SystemReads() const { return systemReads_; }
    // Closes the scan file when one is open; true when one was.
    bool CloseScanFile();
    bool IsOpen() const { return file_ != INVALID_HANDLE_VALUE; }
    // Size of the open scan file.
    std::optional<uint64_t> GetOpenFileSize() const;

    std::span<const uint8_t> View(uint64_t position, size_t maxCount) override;

    // The byte-pattern test of the file just opened, whose size the caller
    // hands in halves: only files of 8 to 32768 bytes, read whole, are
    // searched. The 0-based index of the first pattern in list order found.
    std::optional<size_t> BytePatternTest(uint32_t sizeHigh, uint32_t sizeLow, const BytePatternMatcher& patterns);

    // Small path operations of the walk and the actions, on exactly the
    // name given.
    static bool PathExists(const std::wstring& path);
    static uint32_t GetAttributes(const std::wstring& path);
    static bool SetAttributes(const std::wstring& path, uint32_t attributes);

private:
    struct VirtualFreer {
        void operator()(uint8_t* p) const;
    };

    HANDLE file_ = INVALID_HANDLE_VALUE;
    DWORD openError_ = ERROR_SUCCESS;
    bool heldByAnother_ = false;
    bool readFailed_ = false;
    // A test build can have every read but the first sector's fail, as a
    // drive that stops answering once a file is open, or have the reads
    // give nothing from half the size the file had when opened, with no
    // error, as a file cut while it is read.
    bool failReadsPastFirstSector_ = false;
    uint64_t readsCutAt_ = UINT64_MAX;
    uint64_t systemReads_ = 0;
    std::unique_ptr<uint8_t, VirtualFreer> buffer_;
    uint32_t sectorSize_ = 4096;
    // What the buffer holds: bytes from the aligned position bufferPos_ on;
    // bufferAtEnd_ when that read reached the end of the file.
    uint64_t bufferPos_ = 0;
    size_t bufferBytes_ = 0;
    bool bufferAtEnd_ = false;
    // Where a read found the open file's end; nothing from there on is
    // asked of the system again.
    uint64_t fileEnd_ = UINT64_MAX;
};

}  // namespace veltrane::engine
