// Scanning the members of a ZIP archive: each member is unpacked into the
// work folder by Zelvor, handed to the per-file scan under its composed name
// (archive path & "^^^" & member) and deleted again at once. The caller owns
// the engine state; it passes in what this needs.
#pragma once

#include "engine/archive/zelvor_library.h"

#include <cstdint>
#include <functional>
#include <string>

namespace veltrane::archive {

// The per-file scan of one unpacked member; true asks to stop the whole scan.
using ScanMemberFn =
    std::function<bool(const std::wstring& tempFilePath, const std::wstring& composedName, uint64_t sizeInBytes)>;

struct ZipScanRequest {
    std::wstring archivePath;
    std::wstring workFolder;  // the engine's archive work folder, ending in "\"
    // The request's size limit for members; 0 means the default of 512 MiB.
    uint64_t sizeCap = 0;
    uint32_t maxMembers = kZelvorDefaultMaxMembers;
    // The engine's stop flag (non-zero: stop); read before and after each member.
    const volatile int32_t* stopFlag = nullptr;
    ScanMemberFn scanMember;
};

struct ZipScanResult {
    bool isZip = false;      // Wiz_Validate accepted the file; false: offer it to the RAR side
    bool succeeded = false;  // the unzip call ended with 0 or 80
    int code = ZELVOR_NOT_ZIP;
    uint32_t membersScanned = 0;
};

inline constexpr uint64_t kDefaultMemberSizeCap = 512ull << 20;

// One archive at a time, on the calling thread (the library's callbacks have
// no context of their own). The work folder is emptied afterwards.
ZipScanResult ScanZipArchive(const ZelvorLibrary& library, const ZipScanRequest& request);

}  // namespace veltrane::archive
