// Bounds-checked little-endian fields of a record held in memory.
#pragma once

#include <cstdint>
#include <span>

namespace veltrane::zelvor {

class FieldReader {
public:
    explicit FieldReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool Has(size_t offset, size_t count) const { return offset <= bytes_.size() && count <= bytes_.size() - offset; }
    uint16_t U16(size_t offset) const { return Has(offset, 2) ? static_cast<uint16_t>(Get(offset, 2)) : 0; }
    uint32_t U32(size_t offset) const { return Has(offset, 4) ? static_cast<uint32_t>(Get(offset, 4)) : 0; }
    uint64_t U64(size_t offset) const { return Has(offset, 8) ? Get(offset, 8) : 0; }
    std::span<const uint8_t> Bytes(size_t offset, size_t count) const {
        return Has(offset, count) ? bytes_.subspan(offset, count) : std::span<const uint8_t>{};
    }
    size_t size() const { return bytes_.size(); }

private:
    uint64_t Get(size_t offset, size_t count) const {
        uint64_t value = 0;
        for (size_t i = count; i-- > 0;) value = (value << 8) | bytes_[offset + i];
        return value;
    }
    std::span<const uint8_t> bytes_;
};

}  // namespace veltrane::zelvor
