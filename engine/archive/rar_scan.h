// Scanning the members of a RAR archive: each file member is unpacked into
// the work folder under a numbered temporary name, handed to the per-file
// scan under its own name and deleted again at once. The caller owns the
// engine state; it passes in what this needs.
#pragma once

#include "outside/rundak/caller/rundak_library.h"

#include <cstdint>
#include <functional>
#include <string>

namespace veltrane::archive {

struct RarScanRequest {
    std::wstring archivePath;
    // The temporary file for the next member (work folder & number & ".tmp.scanobj").
    std::function<std::wstring()> nextTempFile;
    // Members larger than this are not unpacked; 0 means the default of 512 MiB.
    uint64_t sizeCap = 0;
    // What all members together may unpack to: the work is limited, never
    // the number of members (an empty or skipped member costs nothing).
    uint64_t maxTotalBytes = 2048ull << 20;
    // The engine's stop flag (non-zero: stop); read before each member.
    const volatile int32_t* stopFlag = nullptr;
    // The per-file scan of one unpacked member under the member's own name
    // (as stored, "\"-separated); true asks to stop the whole scan.
    std::function<bool(const std::wstring& tempFile, const std::wstring& memberName, uint64_t size)> scanMember;
};

struct RarScanResult {
    bool opened = false;  // the file was opened as a RAR archive
    // The library's answer to the opening (ERAR_*): why a file was not opened.
    unsigned int openResult = 0;
    uint32_t membersScanned = 0;
    // Damaged data or headers: a member whose data came out but does not
    // check is scanned all the same; after a damaged header the rest of the
    // archive is unreadable.
    uint32_t damaged = 0;
    // Not unpacked: encrypted, split, an unknown method, the total limit, no room.
    uint32_t passedOver = 0;
    uint32_t overSizeCap = 0;  // larger than the size cap
};

// One archive at a time, on the calling thread. The archive is always closed.
RarScanResult ScanRarArchive(const RundakLibrary& library, const RarScanRequest& request);

}  // namespace veltrane::archive
