// Parsing of single headers of both formats from bytes already read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "outside/rundak/member_entry.h"

namespace rundak {

inline constexpr uint8_t kRar4Signature[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
inline constexpr uint8_t kRar5Signature[8] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x01, 0x00};

// Little-endian fields, as both formats store them.
inline uint32_t Get16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
inline uint32_t Get32(const uint8_t* p) { return Get16(p) | (Get16(p + 2) << 16); }

// RAR 4 block types.
enum : uint8_t {
    kRar4Mark = 0x72, kRar4Main = 0x73, kRar4File = 0x74, kRar4Service = 0x7A, kRar4End = 0x7B,
};

// RAR 4 file header flags.
enum : uint32_t {
    kRar4SplitBefore = 0x01, kRar4SplitAfter = 0x02, kRar4Password = 0x04, kRar4Solid = 0x10,
    kRar4WindowMask = 0xE0, kRar4Directory = 0xE0, kRar4Large = 0x100, kRar4Unicode = 0x200,
    kRar4LongBlock = 0x8000,
};

constexpr uint32_t kAttrReadOnly = 0x01, kAttrDirectory = 0x10, kAttrArchive = 0x20;

// Fills `entry` from a whole RAR 4 file header (`header` holds HEAD_SIZE
// bytes, CRC already checked). False when the fields do not fit the header.
bool ParseRar4FileHeader(const uint8_t* header, size_t size, MemberEntry& entry);

// Reads a RAR 5 variable-length number at `pos`, advancing it; nothing when
// it runs past `size` or over 64 bits.
std::optional<uint64_t> ReadVint(const uint8_t* data, size_t size, size_t& pos);

// Fills `entry` from the body of a RAR 5 file header: `body` starts after the
// header's flags (and extra and data size fields); `extra` is its extra area.
bool ParseRar5FileHeader(const uint8_t* body, size_t bodySize, const uint8_t* extra, size_t extraSize,
                         MemberEntry& entry);

// Windows attributes for a Unix mode.
uint32_t AttributesFromUnixMode(uint32_t mode);
// MS-DOS date and time of a Unix time (UTC).
uint32_t DosTimeFromUnix(uint32_t unixTime);

}  // namespace rundak
