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
    static constexpr uint32_t kQuickBits = 10;
    uint32_t DecodeSlow(uint32_t bitField, uint32_t& bits) const;

    uint32_t decodeLen_[16] = {};
    uint32_t decodePos_[16] = {};
    std::vector<uint16_t> symbols_;
    // Codes of up to kQuickBits bits, looked up by the next kQuickBits bits.
    uint8_t quickLength_[1 << kQuickBits] = {};
    uint16_t quickSymbol_[1 << kQuickBits] = {};
};

// The 20 code lengths (4 bits each, 15 followed by a zero count standing for
// a run of zeros) that both RAR 3 and RAR 5 send before their main tables.
void ReadLengthCodes(BitReader& in, HuffmanTable& table);

}  // namespace rundak
