/*
 * Pads a copy of the whole input to full 64-byte blocks, runs 64 steps over each block and prints
 * the four state words as hex. Each block starts from the state the previous one left, so blocks
 * must go in order.
 */
#include "tests/detection/md5_reference.h"

#include <array>
#include <cmath>
#include <vector>

namespace veltrane::testing {

namespace {

constexpr std::array<uint32_t, 64> kShifts = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                              5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                              4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                              6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// n must be 1 to 31, since a shift by 32 is undefined; kShifts holds 4 to 23.
uint32_t RotateLeft(uint32_t v, uint32_t n) { return (v << n) | (v >> (32 - n)); }

}  // namespace

std::string Md5Hex(std::span<const uint8_t> bytes) {
    // The sine table, computed as the RFC defines it.
    std::array<uint32_t, 64> k;
    // The sine is of i + 1 radians; its absolute value stays below 1, so the product fits 32 bits.
    for (int i = 0; i < 64; ++i) k[i] = static_cast<uint32_t>(std::floor(std::fabs(std::sin(i + 1.0)) * 4294967296.0));

    std::vector<uint8_t> message(bytes.begin(), bytes.end());
    const uint64_t bitLength = static_cast<uint64_t>(bytes.size()) * 8;
    // The 0x80 byte is added even when the input already fills a block: 64 bytes become 65, then
    // 120 with zeros, then 128 with the length.
    message.push_back(0x80);
    while (message.size() % 64 != 56) message.push_back(0);
    for (int i = 0; i < 8; ++i) message.push_back(static_cast<uint8_t>(bitLength >> (8 * i)));

    uint32_t a0 = 0x67452301, b0 = 0xefcdab89, c0 = 0x98badcfe, d0 = 0x10325476;
    for (size_t block = 0; block < message.size(); block += 64) {
        uint32_t m[16];
        for (int i = 0; i < 16; ++i) {
            const uint8_t* p = &message[block + 4 * i];
            m[i] = uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
        }
        uint32_t a = a0, b = b0, c = c0, d = d0;
        for (uint32_t i = 0; i < 64; ++i) {
            uint32_t f, g;
            if (i < 16) {
                f = (b & c) | (~b & d);
                g = i;
            } else if (i < 32) {
                f = (d & b) | (~d & c);
                g = (5 * i + 1) % 16;
            } else if (i < 48) {
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
            } else {
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
            }
            // d is overwritten before a takes its old value, so that value is kept here.
            const uint32_t next = d;
            d = c;
            c = b;
            b = b + RotateLeft(a + f + k[i] + m[g], kShifts[i]);
            a = next;
        }
        a0 += a;
        b0 += b;
        c0 += c;
        d0 += d;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (uint32_t word : {a0, b0, c0, d0})
        for (int i = 0; i < 4; ++i) {
            // Low byte first: a word of 0x67452301 prints as 01234567.
            const uint8_t byte = static_cast<uint8_t>(word >> (8 * i));
            hex.push_back(kDigits[byte >> 4]);
            hex.push_back(kDigits[byte & 15]);
        }
    return hex;
}

}  // namespace veltrane::testing
