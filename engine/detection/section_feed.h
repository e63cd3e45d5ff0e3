// Hands the raw data of one section to a digest, block by block, from the
// bytes actually read: a section cut short by the end of the file fails
// instead of being padded with whatever a buffer held before.
#pragma once

#include "engine/detection/byte_source.h"

#include <cstdint>
#include <span>

namespace veltrane::engine {

// Sections are hashed in place in blocks of at most this size.
inline constexpr size_t kHashBlockSize = 16 * 1024 * 1024;

class DigestSink {
public:
    virtual ~DigestSink() = default;
    virtual bool Update(std::span<const uint8_t> bytes) = 0;
};

// Exactly size bytes from position into the sink; false for a size of 0
// (an empty input is never hashed), a short file, or a failing sink.
bool FeedSection(ByteSource& source, uint64_t position, uint32_t size, DigestSink& sink);

}  // namespace veltrane::engine
