// Random-access input of an archive: the reader never assumes the whole file
// fits in memory, so every read names its position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace rundak {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Reads up to `size` bytes at `offset`; returns how many were read
    // (fewer only at the end of the input or on a read error).
    virtual size_t ReadAt(uint64_t offset, uint8_t* buffer, size_t size) = 0;
    // The bytes at `offset` where the source already holds them in memory
    // (a caller's own read buffer), valid until the next call: searched in
    // place, they cost no copy. Fewer than `size`, or none, when it does not.
    virtual std::span<const uint8_t> View(uint64_t offset, size_t size) {
        (void)offset;
        (void)size;
        return {};
    }
};

// Reads exactly `size` bytes or reports failure.
bool ReadExactly(ByteSource& source, uint64_t offset, uint8_t* buffer, size_t size);

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    MemorySource(const uint8_t* data, size_t size) : bytes_(data, data + size) {}
    uint64_t Size() const override { return bytes_.size(); }
    size_t ReadAt(uint64_t offset, uint8_t* buffer, size_t size) override;
    std::span<const uint8_t> View(uint64_t offset, size_t size) override;

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace rundak
