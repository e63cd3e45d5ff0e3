// Canonical Huffman decoding as the RAR formats use it: code lengths 0..15,
// codes assigned in order of length then symbol. Incomplete or
// over-subscribed length sets still decode (to some symbol) and never index
// outside the table.
#pragma once

#include <cstdint>
#include <vector>

#include "outside/rundak/bit_reader.h"

namespace rundak {

class HuffmanTable {
public:
    void Build(const uint8_t* lengths, uint32_t symbolCount);
    uint32_t Decode(BitReader& in) const;

private:
    uint32_t decodeLen_[16] = {};
    uint32_t decodePos_[16] = {};
    std::vector<uint16_t> symbols_;
};

}  // namespace rundak
