/*
 * Clamps in-memory reads to the bytes that exist, while ReadExactly turns any shortfall into
 * failure.
 */
#include "outside/rundak/byte_source.h"

#include <algorithm>
#include <cstring>

namespace rundak {

bool ReadExactly(ByteSource& source, uint64_t offset, uint8_t* buffer, size_t size) {
    // Subtracting after the first test cannot wrap, whereas offset + size could overflow and pass.
    if (offset > source.Size() || source.Size() - offset < size) return false;
    return source.ReadAt(offset, buffer, size) == size;
}

size_t MemorySource::ReadAt(uint64_t offset, uint8_t* buffer, size_t size) {
    if (offset >= bytes_.size()) return 0;
    // With 10 bytes held, a request for 8 at offset 7 copies 3.
    size_t count = static_cast<size_t>(std::min<uint64_t>(size, bytes_.size() - offset));
    if (count > 0) std::memcpy(buffer, bytes_.data() + offset, count);
    return count;
}

std::span<const uint8_t> MemorySource::View(uint64_t offset, size_t size) {
    if (offset >= bytes_.size()) return {};
    return std::span<const uint8_t>(bytes_).subspan(static_cast<size_t>(offset),
                                                    static_cast<size_t>(std::min<uint64_t>(size, bytes_.size() - offset)));
}

}  // namespace rundak
