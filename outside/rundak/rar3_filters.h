// The standard data filters of RAR 3.x (executable call addresses, delta,
// true-colour pictures, audio, Itanium branches). The archiver ships them as
// small virtual-machine programs; they are recognised by their size and
// CRC-32 and run natively here. Any other program is not supported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace rundak {

enum class Rar3Filter { Unknown, E8, E8E9, Itanium, Delta, Rgb, Audio };

constexpr uint32_t kRar3FilterMemory = 0x40000;  // the machine's data memory

Rar3Filter IdentifyRar3Filter(const uint8_t* code, size_t size);

struct FilteredSpan {
    uint32_t offset;
    uint32_t size;
};

// Runs `filter` on `memory` (kRar3FilterMemory + 4 bytes, the block at offset
// 0) with the program's initial registers; the result is where the filtered
// block lies in `memory`, or nothing when the parameters are out of range.
std::optional<FilteredSpan> RunRar3Filter(Rar3Filter filter, const uint32_t registers[7],
                                          std::vector<uint8_t>& memory);

}  // namespace rundak
