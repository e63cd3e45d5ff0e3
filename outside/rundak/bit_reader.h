// Most-significant-bit-first reader over a member's packed data, as the RAR
// decoders consume it. Reads past the end of the input yield zero bits and
// mark the reader as overrun, so a damaged stream ends instead of looping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "outside/rundak/byte_source.h"

namespace rundak {

class BitReader {
public:
    // Streams `size` bytes of `source` from `offset`, a window at a time.
    BitReader(ByteSource& source, uint64_t offset, uint64_t size);
    // Reads a copy of an in-memory block.
    BitReader(const uint8_t* data, size_t size);

    // The next 16 bits, the first one in the top bit; does not consume.
    uint32_t Peek16() const {
        const uint8_t* p = buffer_.data() + pos_;
        uint32_t bits = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        return (bits >> (8 - bit_)) & 0xFFFF;
    }
    // The next 32 bits; does not consume.
    uint32_t Peek32() const {
        const uint8_t* p = buffer_.data() + pos_;
        uint32_t bits = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
        bits <<= bit_;
        return bits | (uint32_t(p[4]) >> (8 - bit_));
    }
    void Skip(uint32_t bits) {
        bits += bit_;
        pos_ += bits >> 3;
        bit_ = bits & 7;
        if (pos_ + kLookahead > filled_) {
            Refill();
            // Past the end only zeros follow: park there so peeks stay in the buffer.
            if (pos_ > filled_ + kLookahead) {
                overrunParked_ = true;
                pos_ = filled_ + kLookahead;
            }
        }
    }
    uint32_t Read(uint32_t count) {  // count <= 16
        uint32_t value = Peek16() >> (16 - count);
        Skip(count);
        return value;
    }
    void AlignToByte() {
        if (bit_ != 0) Skip(8 - bit_);
    }
    // True once bits beyond the end of the input were consumed.
    bool Overrun() const {
        return overrunParked_ || base_ + pos_ > size_ || (base_ + pos_ == size_ && bit_ != 0);
    }
    bool ReadFailed() const { return readFailed_; }
    // Whole bytes consumed so far, and bits consumed of the next byte.
    uint64_t BytePosition() const { return base_ + pos_; }
    uint32_t BitOffset() const { return bit_; }

private:
    static constexpr size_t kWindow = 0x10000;
    static constexpr size_t kLookahead = 8;
    static constexpr size_t kPadding = 16;
    void Refill();

    ByteSource* source_ = nullptr;
    uint64_t offset_ = 0;
    uint64_t size_ = 0;
    uint64_t base_ = 0;      // input bytes dropped before buffer_[0]
    uint64_t loaded_ = 0;    // input bytes loaded so far
    std::vector<uint8_t> buffer_;
    size_t filled_ = 0;      // valid bytes in buffer_; zeros follow
    size_t pos_ = 0;
    uint32_t bit_ = 0;
    bool readFailed_ = false;
    bool overrunParked_ = false;
};

}  // namespace rundak
