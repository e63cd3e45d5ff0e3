// Scanning the members of a ZIP archive: Zelvor hands each file member over
// under its own sanitised path, its bytes in memory (or, for a large member,
// in a file of the work folder that is deleted right after its scan). The
// caller owns the engine state; it passes in what this needs.
#pragma once

#include "outside/zelvor/caller/zelvor_library.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace veltrane::archive {

struct ZipMember {
    std::wstring_view name;         // sanitised path, "\" between folders
    bool inMemory = false;
    std::span<const uint8_t> bytes; // when inMemory
    std::wstring_view unpackedPath; // otherwise
    uint64_t size = 0;
    bool damaged = false;           // the bytes failed the member's CRC or size check
};

// The per-file scan of one member; true asks to stop the whole scan.
using ScanZipMemberFn = std::function<bool(const ZipMember& member)>;

inline constexpr uint64_t kDefaultMemberSizeCap = 512ull << 20;
// Members up to this size are scanned from memory.
inline constexpr uint64_t kMemberMemoryBytes = 4ull << 20;

struct ZipScanRequest {
    std::wstring archivePath;
    std::wstring workFolder;  // for members too large for memory, ending in "\"
    // The request's size limit for members; 0 means the default of 512 MiB.
    uint64_t sizeCap = 0;
    uint64_t maxTotalBytes = kZelvorDefaultMaxTotalBytes;
    ScanZipMemberFn scanMember;
};

struct ZipScanResult {
    bool isZip = false;      // the directory was found and its members offered
    // The file ends like a ZIP archive but its directory cannot be read.
    bool DirectoryDamaged() const { return code == ZELVOR_DAMAGED || code == ZELVOR_TRUNCATED; }
    // The library could not open or read the file (another program holds
    // it, a locked range): nothing is known of it, not even that it is no ZIP.
    bool Unreadable() const { return code == ZELVOR_UNREADABLE; }
    bool succeeded = false;  // every member was looked at (or the scan was stopped)
    int code = ZELVOR_NOT_ZIP;
    ZelvorScanReport report = EmptyReport();

    static ZelvorScanReport EmptyReport() {
        ZelvorScanReport empty{};
        empty.structSize = sizeof empty;
        return empty;
    }

    // Some content was damaged: scanned as far as it could be.
    bool Damaged() const { return report.damaged > 0; }
    // Some member was not scanned: encrypted, an unknown method, a limit of
    // the engine's own (not the request's size filter) or no room to unpack.
    bool PassedOver(bool sizeCapIsTheRequests) const {
        return report.encrypted + report.unsupported + report.overLimit + report.unwritable > 0 ||
               report.directoryCut != 0 || (report.tooLarge > 0 && !sizeCapIsTheRequests);
    }
};

// One archive at a time, on the calling thread.
ZipScanResult ScanZipArchive(const zelvor::ZelvorLibrary& library, const ZipScanRequest& request);

}  // namespace veltrane::archive
