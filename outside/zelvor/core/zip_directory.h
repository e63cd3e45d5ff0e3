// The central directory of a ZIP archive: the list of members that this
// reader treats as the authority on names, sizes, methods and where each
// member's data lies. Local headers are only used to find the data.
#pragma once

#include "outside/zelvor/core/byte_source.h"

#include <cstdint>
#include <string>
#include <vector>

namespace veltrane::zelvor {

inline constexpr uint16_t kMethodStored = 0;
inline constexpr uint16_t kMethodDeflated = 8;
inline constexpr uint16_t kMethodAes = 99;

struct ZipEntry {
    std::string rawName;  // as stored: code page 437, or UTF-8 when utf8Name
    bool utf8Name = false;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint16_t dosTime = 0;
    uint16_t dosDate = 0;
    uint32_t crc32 = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint64_t localHeaderOffset = 0;  // from the start of the archive proper
    uint32_t externalAttributes = 0;

    bool IsEncrypted() const { return (flags & 0x0001) != 0 || method == kMethodAes; }
    bool IsDirectory() const { return !rawName.empty() && (rawName.back() == '/' || rawName.back() == '\\'); }
};

enum class DirectoryStatus {
    Ok,
    NotZip,     // no end-of-directory record
    Truncated,  // the records point past the end of the file
    Damaged,    // a record is malformed
};

struct ZipDirectory {
    DirectoryStatus status = DirectoryStatus::NotZip;
    std::vector<ZipEntry> entries;
    // Bytes in front of the archive proper (a self-extractor's program):
    // every offset of the directory is relative to it.
    uint64_t prefixLength = 0;
    // Where the central directory begins in the file; member data ends there.
    uint64_t directoryOffset = 0;
    // The directory lists more than maxEntries members; only that many are read.
    bool entriesCapped = false;
    std::string comment;
};

// Reads at most maxEntries members of the central directory.
ZipDirectory ReadZipDirectory(const ByteSource& source, uint32_t maxEntries);

}  // namespace veltrane::zelvor
