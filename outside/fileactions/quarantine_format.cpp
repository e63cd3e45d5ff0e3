/*
 * Converts the quarantine header between a struct and little-endian bytes, and supplies the key
 * stream and running checksum for the file body. Multi-byte numbers are written and read a byte at
 * a time, so the layout does not depend on the machine. Transform and Checksum both work on
 * chunks: the checksum carries its own state, while Transform has to be told where the chunk
 * starts.
 */
#include "outside/fileactions/quarantine_format.h"

#include <cstring>

namespace veltrane::quarantine {

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint32_t GetU32(const uint8_t* p) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{p[i]} << (8 * i);
    return v;
}
uint64_t GetU64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t{p[i]} << (8 * i);
    return v;
}

}  // namespace

std::vector<uint8_t> EncodeHeader(const Header& header) {
    std::vector<uint8_t> out(kMagic, kMagic + 8);
    const uint32_t units = static_cast<uint32_t>(header.originalPath.size());
    // A path of 10 units gives 32 + 20 = 52, the offset where the stored bytes begin.
    PutU32(out, static_cast<uint32_t>(kFixedHeaderSize + 2 * units));
    PutU64(out, header.originalSize);
    PutU64(out, header.checksum);
    PutU32(out, units);
    for (char16_t c : header.originalPath) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}

std::optional<Header> DecodeHeader(std::span<const uint8_t> bytes, size_t& headerSize) {
    if (bytes.size() < kFixedHeaderSize || std::memcmp(bytes.data(), kMagic, 8) != 0) return std::nullopt;
    const uint32_t size = GetU32(bytes.data() + 8);
    const uint32_t units = GetU32(bytes.data() + 28);
    // The unit limit is tested first because 2 * units is 32-bit arithmetic and would wrap for a
    // huge count.
    if (units > kMaxPathUnits || size != kFixedHeaderSize + 2 * units || bytes.size() < size) return std::nullopt;
    Header header;
    header.originalSize = GetU64(bytes.data() + 12);
    header.checksum = GetU64(bytes.data() + 20);
    header.originalPath.resize(units);
    for (uint32_t i = 0; i < units; ++i)
        header.originalPath[i] = static_cast<char16_t>(bytes[kFixedHeaderSize + 2 * i] |
                                                       (bytes[kFixedHeaderSize + 2 * i + 1] << 8));
    headerSize = size;
    return header;
}

// Position 0 gives 0xA5; position 1 gives 0xA5 ^ 0x83 = 0x26, made odd as 0x27.
uint8_t KeyByte(uint64_t position) {
    // Never 0, so no byte is stored as itself.
    return static_cast<uint8_t>(0xA5 ^ ((position * 131u) & 0xFF)) | 1u;
}

// position is the offset of bytes[0] in the whole body: a second chunk after 4096 bytes must pass
// 4096, or the keys no longer match.
void Transform(std::span<uint8_t> bytes, uint64_t position) {
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] ^= KeyByte(position + i);
}

void Checksum::Add(std::span<const uint8_t> bytes) {
    for (uint8_t b : bytes) {
        hash_ ^= b;
        hash_ *= 0x100000001b3ull;
    }
}

}  // namespace veltrane::quarantine
