// CRC-32 (IEEE 802.3, reflected), the checksum of RAR headers and member data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rundak {

// Continues a running CRC: start with 0, feed the pieces in order.
uint32_t Crc32Update(uint32_t crc, const uint8_t* data, size_t size);

inline uint32_t Crc32(const uint8_t* data, size_t size) { return Crc32Update(0, data, size); }

}  // namespace rundak
