// Where an unpacker's bytes go: forwards at most the member's declared size to
// the sink and keeps the CRC-32 of what was forwarded.
#pragma once

#include <algorithm>
#include <cstdint>

#include "outside/rundak/byte_sink.h"
#include "outside/rundak/crc32.h"

namespace rundak {

class UnpackOutput {
public:
    UnpackOutput(ByteSink& sink, uint64_t limit) : sink_(sink), limit_(limit) {}

    void Write(const uint8_t* data, size_t size) {
        if (produced_ < limit_ && !failed_) {
            const size_t count = static_cast<size_t>(std::min<uint64_t>(size, limit_ - produced_));
            crc_ = Crc32Update(crc_, data, count);
            if (count > 0 && !sink_.Write(data, count)) failed_ = true;
        }
        produced_ += size;
    }
    // Everything the unpacker produced, also beyond the declared size.
    uint64_t Produced() const { return produced_; }
    bool Full() const { return produced_ >= limit_; }
    bool Exceeded() const { return produced_ > limit_; }
    bool Failed() const { return failed_; }
    uint32_t Crc() const { return crc_; }

private:
    ByteSink& sink_;
    uint64_t limit_;
    uint64_t produced_ = 0;
    uint32_t crc_ = 0;
    bool failed_ = false;
};

}  // namespace rundak
