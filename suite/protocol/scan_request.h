// The scan request file: the one channel by which the main program tells the
// engine what to scan. Both sides use this codec, so the layout lives here only.
// Plain portable C++: the engine reads bytes another process wrote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace veltrane {

// Booleans of the record are 16-bit values 0 (off) and -1 (on).
constexpr int16_t kRecordTrue = -1;
constexpr int16_t kRecordFalse = 0;

struct ScanRequestHeader {
    int32_t ScanState = 0;
    int32_t ScanType = 0;
    int32_t LocationKind = 0;
    int16_t ScanProcesses = 0;
    int16_t ScanRegistry = 0;
    int16_t ScanAllExtensions = 0;
    int16_t ScanOnlyPEExtensions = 0;
    int16_t ScanArchives = 0;
    int16_t DetectArchiveByHeader = 0;
    int16_t UseSizeLimit = 0;
    double MinFileSize = 0;
    double MaxFileSize = 0;
    double MinArchiveSize = 0;
    double MaxArchiveSize = 0;
};

// The four lists are ANSI text (one byte per character).
struct ScanRequest {
    ScanRequestHeader header;
    std::string Targets;
    std::string Extensions;
    std::string ExcludedLocations;
    std::string PriorityLocations;
};

namespace scan_request_layout {
constexpr size_t kHeaderSize = 58;  // packed: no alignment bytes before the doubles
constexpr size_t kListsOffset = 58;
constexpr size_t kListsSize = 21520;
constexpr size_t kFileSize = kListsOffset + kListsSize;  // 21578
constexpr size_t kTargetsWidth = 4096;
constexpr size_t kExtensionsWidth = 1024;
constexpr size_t kExcludedWidth = 8192;
constexpr size_t kPriorityWidth = 8192;
constexpr size_t kTargetsOffset = 74;
constexpr size_t kExtensionsOffset = kTargetsOffset + kTargetsWidth;        // 4170
constexpr size_t kExcludedOffset = kExtensionsOffset + kExtensionsWidth;    // 5194
constexpr size_t kPriorityOffset = kExcludedOffset + kExcludedWidth;        // 13386
static_assert(kPriorityOffset + kPriorityWidth == kFileSize);
}  // namespace scan_request_layout

// The whole file: each list is cut to its field and padded with blanks; each
// length field holds the list's length before cutting.
std::vector<uint8_t> EncodeScanRequest(const ScanRequest& request);

// Reads a file written by EncodeScanRequest. Fails on fewer than 21578 bytes.
// A stored length is bounded by its field: a negative one reads nothing and an
// oversized one reads the whole field, never past it.
std::optional<ScanRequest> DecodeScanRequest(std::span<const uint8_t> bytes);

}  // namespace veltrane
