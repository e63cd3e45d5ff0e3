// The quarantine file: a detected file's bytes, transformed so that the copy
// cannot be run or opened as what it was, with its original path recorded.
//
//   offset  size  field
//   0       8     magic "VLTQUAR1"
//   8       4     header size in bytes (little-endian), including the path
//   12      8     original size in bytes
//   20      8     FNV-1a 64 of the original bytes
//   28      4     length of the original path in UTF-16 units
//   32      2n    original path, UTF-16LE, no terminator
//   then          the original bytes, each XOR-ed with a key byte that
//                 depends on its position (KeyByte)
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace veltrane::quarantine {

constexpr char kMagic[8] = {'V', 'L', 'T', 'Q', 'U', 'A', 'R', '1'};
constexpr size_t kFixedHeaderSize = 32;
constexpr uint32_t kMaxPathUnits = 32768;

struct Header {
    uint64_t originalSize = 0;
    uint64_t checksum = 0;
    std::u16string originalPath;
};

std::vector<uint8_t> EncodeHeader(const Header& header);
// Reads a header from the start of a quarantine file; the size it occupies
// goes to headerSize. Nothing when the bytes are not a quarantine header.
std::optional<Header> DecodeHeader(std::span<const uint8_t> bytes, size_t& headerSize);

uint8_t KeyByte(uint64_t position);
// Transforms bytes in place; applying it twice gives the original bytes.
void Transform(std::span<uint8_t> bytes, uint64_t position);

class Checksum {
public:
    void Add(std::span<const uint8_t> bytes);
    uint64_t value() const { return hash_; }

private:
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

}  // namespace veltrane::quarantine
