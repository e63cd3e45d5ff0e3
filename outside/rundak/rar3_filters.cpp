/*
 * Undoes RAR 3 data filters with native code. IdentifyRar3Filter names the filter from a program's
 * size and checksum, and RunRar3Filter dispatches to the matching routine. The routines take the
 * block size from register 4 and the block from the start of memory. E8 and Itanium rewrite the
 * block in place, while delta, RGB and audio write a second copy directly after it, which is why
 * those accept only half the memory. The returned span tells the caller which of the two to use.
 */
#include "outside/rundak/rar3_filters.h"

#include <cstdlib>

#include "outside/rundak/crc32.h"

namespace rundak {
namespace {

uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void Put32(uint32_t v, uint8_t* p) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Turns absolute call operands back into relative ones. The loop bound keeps all four operand
// bytes inside the block, and the size test keeps dataSize - 4 from wrapping.
std::optional<FilteredSpan> RunE8(const uint32_t r[7], uint8_t* mem, bool alsoE9) {
    const uint32_t dataSize = r[4];
    const uint32_t fileOffset = r[6];
    if (dataSize > kRar3FilterMemory || dataSize < 4) return std::nullopt;
    constexpr uint32_t kFileSize = 0x1000000;
    const uint8_t second = alsoE9 ? 0xE9 : 0xE8;
    for (uint32_t pos = 0; pos < dataSize - 4;) {
        const uint8_t byte = mem[pos++];
        if (byte != 0xE8 && byte != second) continue;
        const uint32_t offset = pos + fileOffset;
        const uint32_t address = Get32(mem + pos);
        // Absolute call targets inside the first 16 MB were stored relative.
        if (address & 0x80000000u) {
            // With offset 0x1000, stored 0xFFFFFF00 sums to 0xF00, so 16 MB is added and
            // 0x00FFFF00 is written.
            if (((address + offset) & 0x80000000u) == 0) Put32(address + kFileSize, mem + pos);
        } else if ((address - kFileSize) & 0x80000000u) {
            // With offset 0x1000, stored 0x1500 becomes 0x500.
            Put32(address - offset, mem + pos);
        }
        // Skips the operand even if unchanged, so its bytes are not taken for opcodes.
        pos += 4;
    }
    return FilteredSpan{0, dataSize};
}

// Reads count bits, lowest first, from a four-byte window; count must be at least 1 and shift +
// count at most 32.
uint32_t ItaniumGetBits(const uint8_t* data, uint32_t bitPos, uint32_t count) {
    const uint32_t at = bitPos / 8, shift = bitPos & 7;
    uint32_t field = Get32(data + at) >> shift;
    return field & (0xFFFFFFFFu >> (32 - count));
}

void ItaniumSetBits(uint8_t* data, uint32_t field, uint32_t bitPos, uint32_t count) {
    const uint32_t at = bitPos / 8, shift = bitPos & 7;
    uint32_t andMask = ~((0xFFFFFFFFu >> (32 - count)) << shift);
    field <<= shift;
    for (uint32_t i = 0; i < 4; ++i) {
        data[at + i] &= uint8_t(andMask);
        data[at + i] |= uint8_t(field);
        // Shifting ones in at the top leaves bytes past the field as they were.
        andMask = (andMask >> 8) | 0xFF000000u;
        field >>= 8;
    }
}

// Works on 16-byte bundles with addresses counted in bundles, so fileOffset is divided by 16 and
// grows by one per step.
std::optional<FilteredSpan> RunItanium(const uint32_t r[7], uint8_t* mem) {
    const uint32_t dataSize = r[4];
    uint32_t fileOffset = r[6] >> 4;
    // The last bit field read starts in byte 15 of a bundle and its four-byte window reaches byte
    // 18, so the walk must stop short of the end.
    if (dataSize > kRar3FilterMemory || dataSize < 21) return std::nullopt;
    static const uint8_t kMasks[16] = {4, 4, 6, 6, 0, 0, 7, 7, 4, 4, 0, 0, 4, 4, 0, 0};
    for (uint32_t pos = 0; pos < dataSize - 21; pos += 16, ++fileOffset) {
        const int kind = (mem[pos] & 0x1F) - 0x10;
        if (kind < 0) continue;
        const uint8_t mask = kMasks[kind];
        for (uint32_t slot = 0; slot <= 2; ++slot) {
            if (!(mask & (1u << slot))) continue;
            // Slots of 41 bits follow 5 leading bits: they start at 5, 46 and 87.
            const uint32_t start = slot * 41 + 5;
            if (ItaniumGetBits(mem + pos, start + 37, 4) == 5) {
                const uint32_t offset = ItaniumGetBits(mem + pos, start + 13, 20);
                ItaniumSetBits(mem + pos, (offset - fileOffset) & 0xFFFFF, start + 13, 20);
            }
        }
    }
    return FilteredSpan{0, dataSize};
}

// The input holds each channel's differences one after another; the output interleaves them. For 4
// bytes in 2 channels, input 255, 255 fills output bytes 0 and 2 with 1 and 2.
std::optional<FilteredSpan> RunDelta(const uint32_t r[7], uint8_t* mem) {
    const uint32_t dataSize = r[4], channels = r[0];
    if (dataSize > kRar3FilterMemory / 2 || channels > 1024 || channels == 0) return std::nullopt;
    uint32_t src = 0;
    for (uint32_t channel = 0; channel < channels; ++channel) {
        uint8_t prev = 0;
        for (uint32_t dest = dataSize + channel; dest < 2 * dataSize; dest += channels)
            mem[dest] = prev = uint8_t(prev - mem[src++]);
    }
    return FilteredSpan{dataSize, dataSize};
}

std::optional<FilteredSpan> RunRgb(const uint32_t r[7], uint8_t* mem) {
    const uint32_t dataSize = r[4], width = r[0] - 3, posR = r[1];
    if (dataSize > kRar3FilterMemory / 2 || dataSize < 3 || width > dataSize || posR > 2 || r[0] < 3)
        return std::nullopt;
    const uint8_t* src = mem;
    uint8_t* dest = mem + dataSize;
    for (uint32_t channel = 0; channel < 3; ++channel) {
        uint32_t prev = 0;
        for (uint32_t i = channel; i < dataSize; i += 3) {
            uint32_t predicted;
            // Below this bound, upper[-3] would fall before the output.
            if (i >= width + 3) {
                const uint8_t* upper = dest + i - width;
                const uint32_t upperByte = upper[0], upperLeft = upper[-3];
                predicted = prev + upperByte - upperLeft;
                const int pa = std::abs(int(predicted - prev));
                const int pb = std::abs(int(predicted - upperByte));
                const int pc = std::abs(int(predicted - upperLeft));
                // Picks whichever of left, upper and upper-left is nearest to the prediction, ties
                // in that order. Left 10, upper 20 and upper-left 12 predict 18, so upper wins.
                if (pa <= pb && pa <= pc) predicted = prev;
                else if (pb <= pc) predicted = upperByte;
                else predicted = upperLeft;
            } else {
                predicted = prev;
            }
            dest[i] = uint8_t(predicted - *src++);
            prev = dest[i];
        }
    }
    // The outer two bytes of a pixel are stored as differences from the middle one.
    for (uint32_t i = posR; i + 2 < dataSize; i += 3) {
        const uint8_t green = dest[i + 1];
        dest[i] = uint8_t(dest[i] + green);
        dest[i + 2] = uint8_t(dest[i + 2] + green);
    }
    return FilteredSpan{dataSize, dataSize};
}

std::optional<FilteredSpan> RunAudio(const uint32_t r[7], uint8_t* mem) {
    const uint32_t dataSize = r[4], channels = r[0];
    if (dataSize > kRar3FilterMemory / 2 || channels > 128 || channels == 0) return std::nullopt;
    const uint8_t* src = mem;
    uint8_t* dest = mem + dataSize;
    for (uint32_t channel = 0; channel < channels; ++channel) {
        uint32_t prevByte = 0, prevDelta = 0, dif[7] = {};
        int d1 = 0, d2 = 0, d3 = 0, k1 = 0, k2 = 0, k3 = 0;
        for (uint32_t i = channel, count = 0; i < dataSize; i += channels, ++count) {
            d3 = d2;
            d2 = int(prevDelta) - d1;
            d1 = int(prevDelta);
            // Weights count in eighths: prevByte 100, d1 4 and k1 2 give 808 / 8 = 101.
            uint32_t predicted = 8 * prevByte + uint32_t(k1 * d1 + k2 * d2 + k3 * d3);
            predicted = (predicted >> 3) & 0xFF;
            const uint32_t cur = *src++;
            predicted -= cur;
            dest[i] = uint8_t(predicted);
            prevDelta = uint32_t(int8_t(uint8_t(predicted - prevByte)));
            prevByte = uint8_t(predicted);
            const int d = int(int8_t(uint8_t(cur))) * 8;
            // Sums the error as it stands and with each weight one step lower or higher; the
            // smallest sum then decides the change.
            dif[0] += std::abs(d);
            dif[1] += std::abs(d - d1);
            dif[2] += std::abs(d + d1);
            dif[3] += std::abs(d - d2);
            dif[4] += std::abs(d + d2);
            dif[5] += std::abs(d - d3);
            dif[6] += std::abs(d + d3);
            // Runs on sample 0 and every 32nd after it; on sample 0 all sums are equal, so best
            // stays 0.
            if ((count & 0x1F) == 0) {
                uint32_t minDif = dif[0], best = 0;
                dif[0] = 0;
                for (uint32_t j = 1; j < 7; ++j) {
                    if (dif[j] < minDif) {
                        minDif = dif[j];
                        best = j;
                    }
                    dif[j] = 0;
                }
                switch (best) {
                case 1: if (k1 >= -16) k1--; break;
                case 2: if (k1 < 16) k1++; break;
                case 3: if (k2 >= -16) k2--; break;
                case 4: if (k2 < 16) k2++; break;
                case 5: if (k3 >= -16) k3--; break;
                case 6: if (k3 < 16) k3++; break;
                }
            }
        }
    }
    return FilteredSpan{dataSize, dataSize};
}

}  // namespace

Rar3Filter IdentifyRar3Filter(const uint8_t* code, size_t size) {
    if (size == 0) return Rar3Filter::Unknown;
    uint8_t xorSum = 0;
    // Byte 0 is the XOR of the rest, a cheap test before the CRC.
    for (size_t i = 1; i < size; ++i) xorSum ^= code[i];
    if (xorSum != code[0]) return Rar3Filter::Unknown;
    struct Signature {
        size_t size;
        uint32_t crc;
        Rar3Filter filter;
    };
    static const Signature kKnown[] = {
        {53, 0xAD576887u, Rar3Filter::E8},     {57, 0x3CD7E57Eu, Rar3Filter::E8E9},
        {120, 0x3769893Fu, Rar3Filter::Itanium}, {29, 0x0E06077Du, Rar3Filter::Delta},
        {149, 0x1C2C5DC8u, Rar3Filter::Rgb},    {216, 0xBC85E701u, Rar3Filter::Audio},
    };
    const uint32_t crc = Crc32(code, size);
    for (const Signature& s : kKnown)
        if (s.size == size && s.crc == crc) return s.filter;
    return Rar3Filter::Unknown;
}

std::optional<FilteredSpan> RunRar3Filter(Rar3Filter filter, const uint32_t registers[7],
                                          std::vector<uint8_t>& memory) {
    // The filter routines check only the registers against kRar3FilterMemory and rely on this test
    // for the buffer.
    if (memory.size() < kRar3FilterMemory + 4) return std::nullopt;
    uint8_t* mem = memory.data();
    switch (filter) {
    case Rar3Filter::E8: return RunE8(registers, mem, false);
    case Rar3Filter::E8E9: return RunE8(registers, mem, true);
    case Rar3Filter::Itanium: return RunItanium(registers, mem);
    case Rar3Filter::Delta: return RunDelta(registers, mem);
    case Rar3Filter::Rgb: return RunRgb(registers, mem);
    case Rar3Filter::Audio: return RunAudio(registers, mem);
    case Rar3Filter::Unknown: break;
    }
    return std::nullopt;
}

}  // namespace rundak
