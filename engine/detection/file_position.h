// Positions and sizes beyond 32 bits travel as two unsigned 32-bit halves in
// the platform calls; and the sector size every unbuffered read aligns to.
#pragma once

#include <cstdint>

namespace veltrane::engine {

struct SplitPositionHalves {
    uint32_t high;
    uint32_t low;
};

constexpr SplitPositionHalves SplitPosition(uint64_t position) {
    return {static_cast<uint32_t>(position >> 32), static_cast<uint32_t>(position)};
}

constexpr uint64_t JoinPosition(uint32_t high, uint32_t low) { return (uint64_t{high} << 32) | low; }

// Drives report 512 or 0 bytes per sector where the real unit (4K-sector
// disks, SSD pages) is larger; aligning to at least 4096 suits them all. A
// larger report is raised to a power of two, up to 64 KiB.
constexpr uint32_t AlignmentForSectorSize(uint32_t reported) {
    uint32_t alignment = 4096;
    while (alignment < reported && alignment < 65536) alignment *= 2;
    return alignment;
}

}  // namespace veltrane::engine
