#include "outside/rundak/huffman_table.h"

#include <cstring>

namespace rundak {

void ReadLengthCodes(BitReader& in, HuffmanTable& table) {
    uint8_t bitLengths[20];
    for (uint32_t i = 0; i < 20;) {
        const uint32_t length = in.Read(4);
        if (length == 15) {
            uint32_t zeros = in.Read(4);
            if (zeros == 0) {
                bitLengths[i++] = 15;
            } else {
                for (zeros += 2; zeros > 0 && i < 20; --zeros) bitLengths[i++] = 0;
            }
        } else {
            bitLengths[i++] = uint8_t(length);
        }
    }
    table.Build(bitLengths, 20);
}

void HuffmanTable::Build(const uint8_t* lengths, uint32_t symbolCount) {
    uint32_t lengthCount[16] = {};
    for (uint32_t i = 0; i < symbolCount; ++i) lengthCount[lengths[i] & 0xF]++;
    lengthCount[0] = 0;
    decodeLen_[0] = 0;
    decodePos_[0] = 0;
    uint32_t upperLimit = 0;
    for (uint32_t i = 1; i < 16; ++i) {
        upperLimit += lengthCount[i];
        decodeLen_[i] = upperLimit << (16 - i);  // left-aligned limit of codes of this length
        upperLimit *= 2;
        decodePos_[i] = decodePos_[i - 1] + lengthCount[i - 1];
    }
    symbols_.assign(symbolCount == 0 ? 1 : symbolCount, 0);
    uint32_t next[16];
    for (int i = 0; i < 16; ++i) next[i] = decodePos_[i];
    for (uint32_t i = 0; i < symbolCount; ++i) {
        const uint32_t length = lengths[i] & 0xF;
        if (length != 0) symbols_[next[length]++] = static_cast<uint16_t>(i);
    }
    // The quick table in one pass, with DecodeSlow's result for every slot
    // of a short code: the slots' bit fields rise and decodeLen_ never falls,
    // so the code length found for a slot is never shorter than the one
    // before; the search resumes where it stopped, and once the codes are
    // longer than the table they stay so. (A table is built per block: the
    // search per slot was most of the work on small members.)
    constexpr uint32_t kSlots = 1u << kQuickBits;
    uint32_t bits = 1;
    uint32_t q = 0;
    for (; q < kSlots; ++q) {
        const uint32_t bitField = (q << (16 - kQuickBits)) & 0xFFFE;
        while (bits < 15 && bitField >= decodeLen_[bits]) ++bits;
        if (bits > kQuickBits) break;
        uint32_t pos = decodePos_[bits] + ((bitField - decodeLen_[bits - 1]) >> (16 - bits));
        if (pos >= symbols_.size()) pos = 0;
        quickLength_[q] = uint8_t(bits);
        quickSymbol_[q] = symbols_[pos];
    }
    // The rest decode the slow way.
    std::memset(quickLength_ + q, 0, kSlots - q);
    std::memset(quickSymbol_ + q, 0, (kSlots - q) * sizeof quickSymbol_[0]);
}

uint32_t HuffmanTable::DecodeSlow(uint32_t bitField, uint32_t& bits) const {
    bitField &= 0xFFFE;
    bits = 15;
    for (uint32_t i = 1; i < 15; ++i) {
        if (bitField < decodeLen_[i]) {
            bits = i;
            break;
        }
    }
    const uint32_t distance = bitField - decodeLen_[bits - 1];
    uint32_t pos = decodePos_[bits] + (distance >> (16 - bits));
    if (pos >= symbols_.size()) pos = 0;
    return symbols_[pos];
}

uint32_t HuffmanTable::Decode(BitReader& in) const {
    const uint32_t bitField = in.Peek16();
    const uint32_t quick = bitField >> (16 - kQuickBits);
    if (quickLength_[quick] != 0) {
        in.Skip(quickLength_[quick]);
        return quickSymbol_[quick];
    }
    uint32_t bits;
    const uint32_t symbol = DecodeSlow(bitField, bits);
    in.Skip(bits);
    return symbol;
}

}  // namespace rundak
