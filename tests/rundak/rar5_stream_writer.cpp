/*
 * Writes RAR 5 compressed blocks with fixed code lengths, so that each code equals its symbol
 * number. Literals, matches, repeats and filters gather as bits in body_; EndBlock then puts the
 * optional tables before them, adds the header with size and check byte, and appends the block to
 * stream_. Symbols therefore belong to the block whose EndBlock comes next, and the first block
 * needs tables for them to be decodable.
 */
#include "tests/rundak/rar5_stream_writer.h"

namespace rundak::testing {

void Rar5StreamWriter::Literals(const std::string& text) {
    for (unsigned char c : text) body_.Bits(c, 9);
}

// Length slot and extra bits; the slot goes out with `tableBits` bits.
void Rar5StreamWriter::Length(uint32_t length, uint32_t tableBits) {
    // Slots 0 to 7 stand for lengths 2 to 9, and later slots cover widening ranges up to 4097.
    // Length 13 falls in slot 9, which starts at 12 and has one extra bit, here 1.
    for (uint32_t slot = 0; slot < 44; ++slot) {
        const uint32_t bits = slot < 8 ? 0 : slot / 4 - 1;
        const uint32_t base = slot < 8 ? 2 + slot : 2 + ((4 | (slot & 3)) << bits);
        if (length >= base && length - base < (1u << bits)) {
            body_.Bits(slot, int(tableBits));
            if (bits > 0) body_.Bits(length - base, int(bits));
            return;
        }
    }
}

void Rar5StreamWriter::Match(uint32_t length, uint64_t distance) {
    // Far matches store a shorter length. Length 10 at distance 8193 has a bonus of 2, so 8 is
    // encoded: slot 6, symbol 268. The length must be at least 2 plus the bonus.
    uint32_t bonus = 0;
    if (distance > 0x100) bonus++;
    if (distance > 0x2000) bonus++;
    if (distance > 0x40000) bonus++;
    // Main symbol 262 + length slot, written as 9 bits; then the distance.
    for (uint32_t slot = 0; slot < 44; ++slot) {
        const uint32_t bits = slot < 8 ? 0 : slot / 4 - 1;
        const uint32_t base = slot < 8 ? 2 + slot : 2 + ((4 | (slot & 3)) << bits);
        const uint32_t encoded = length - bonus;
        if (encoded >= base && encoded - base < (1u << bits)) {
            body_.Bits(262 + slot, 9);
            if (bits > 0) body_.Bits(encoded - base, int(bits));
            break;
        }
    }
    for (uint32_t slot = 0; slot < 64; ++slot) {
        const uint32_t bits = slot < 4 ? 0 : slot / 2 - 1;
        const uint64_t base = slot < 4 ? 1 + slot : 1 + (uint64_t(2 | (slot & 1)) << bits);
        if (distance >= base && distance - base < (uint64_t(1) << bits)) {
            body_.Bits(slot, 6);
            const uint64_t extra = distance - base;
            // From four extra bits on, the low four have a code of their own. Distance 120 is slot
            // 13, base 97, extra 23: a high bit of 1, then 7.
            if (bits >= 4) {
                if (bits > 4) body_.Bits(uint32_t(extra >> 4), int(bits - 4));
                body_.Bits(uint32_t(extra & 0xF), 4);
            } else if (bits > 0) {
                body_.Bits(uint32_t(extra), int(bits));
            }
            return;
        }
    }
}

void Rar5StreamWriter::RepeatLast() { body_.Bits(257, 9); }

void Rar5StreamWriter::RepeatDistance(uint32_t index, uint32_t length) {
    body_.Bits(258 + index, 9);
    Length(length, 6);
}

void Rar5StreamWriter::Filter(uint32_t type, uint32_t blockStart, uint32_t blockLength, uint32_t channels) {
    body_.Bits(256, 9);
    for (uint32_t value : {blockStart, blockLength}) {
        body_.Bits(3, 2);  // four bytes, low byte first
        for (int i = 0; i < 4; ++i) body_.Bits((value >> (8 * i)) & 0xFF, 8);
    }
    body_.Bits(type, 3);
    // Only type 0 carries a channel count, 1 to 32, stored less one.
    if (type == 0) body_.Bits(channels - 1, 5);
}

void Rar5StreamWriter::EndBlock(bool tables, bool last) {
    BitWriter block;
    if (tables) {
        // Length-code lengths: codes 4, 6 and 9 get two bits each (00, 01, 10).
        for (int i = 0; i < 20; ++i) block.Bits(i == 4 || i == 6 || i == 9 ? 2 : 0, 4);
        for (int i = 0; i < 306; ++i) block.Bits(2, 2);  // main: 9
        for (int i = 0; i < 64; ++i) block.Bits(1, 2);   // distance: 6
        for (int i = 0; i < 16; ++i) block.Bits(0, 2);   // low distance: 4
        for (int i = 0; i < 44; ++i) block.Bits(1, 2);   // repeat lengths: 6
    }
    // Append the symbols written since the last block.
    const std::string symbols = body_.Bytes();
    const size_t symbolBits = body_.BitCount();
    // Copied bit by bit because the tables take 940 bits, so the symbols start in the middle of a
    // byte.
    for (size_t i = 0; i < symbolBits; ++i)
        block.Bits((uint8_t(symbols[i / 8]) >> (7 - i % 8)) & 1, 1);
    body_ = BitWriter();
    const size_t bits = block.BitCount();
    const uint32_t size = uint32_t((bits + 7) / 8);
    // Valid bits in the last byte, 1 to 8: 940 bits give 118 bytes with 4 bits used in the last.
    const uint32_t lastBits = bits == 0 ? 8 : uint32_t((bits - 1) % 8 + 1);
    const uint32_t flags = (lastBits - 1) | (2 << 3) | (last ? 0x40 : 0) | (tables ? 0x80 : 0);  // 3 size bytes
    uint8_t check = uint8_t(0x5A ^ flags ^ size ^ (size >> 8) ^ (size >> 16));
    if (breakCheck_) {
        // Spoils the check byte of one block, then clears the flag so that later blocks are valid
        // again.
        check ^= 1;
        breakCheck_ = false;
    }
    stream_.push_back(char(flags));
    stream_.push_back(char(check));
    for (int i = 0; i < 3; ++i) stream_.push_back(char((size >> (8 * i)) & 0xFF));
    stream_ += block.Bytes();
}

}  // namespace rundak::testing
