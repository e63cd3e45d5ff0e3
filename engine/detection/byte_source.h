// Where the file parsers read from: the engine's sector-aligned scan file,
// or plain memory in the tests and fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace veltrane::engine {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to maxCount bytes of the file from position: fewer at its end (or
    // when one read cannot hold more), none past the end or on a read error.
    // The bytes stay valid until the next call.
    virtual std::span<const uint8_t> View(uint64_t position, size_t maxCount) = 0;
};

class MemoryByteSource final : public ByteSource {
public:
    explicit MemoryByteSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    std::span<const uint8_t> View(uint64_t position, size_t maxCount) override {
        if (position >= bytes_.size()) return {};
        const size_t at = static_cast<size_t>(position);
        const size_t count = maxCount < bytes_.size() - at ? maxCount : bytes_.size() - at;
        return bytes_.subspan(at, count);
    }

private:
    std::span<const uint8_t> bytes_;
};

}  // namespace veltrane::engine
