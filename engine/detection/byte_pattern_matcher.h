// The byte-pattern search of small files: which pattern of the list, first
// in list order, occurs anywhere in the data. Patterns are indexed by their
// first bytes, so the cost grows with the data, not with the list: one bit
// test per position, and a direct look at the few patterns that begin with
// the position's two bytes when it passes.
#pragma once

#include "engine/database/byte_pattern_list.h"

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace veltrane::engine {

// Only files of this size range are pattern-tested; a longer pattern never matches.
inline constexpr uint64_t kPatternTestMinSize = 8;
inline constexpr uint64_t kPatternTestMaxSize = 32768;

class BytePatternMatcher {
public:
    explicit BytePatternMatcher(std::vector<BytePattern> patterns);

    size_t count() const { return patterns_.size(); }
    const BytePattern& pattern(size_t index) const { return patterns_[index]; }
    // 0-based index of the first pattern in list order found in the data.
    std::optional<size_t> FindFirst(std::span<const uint8_t> data) const;

private:
    std::vector<BytePattern> patterns_;
    // (first four bytes as a big-endian number, index), sorted: the entries
    // of one two-byte beginning lie together.
    std::vector<std::pair<uint32_t, uint32_t>> byPrefix_;
    // Where the entries of each two-byte beginning start in byPrefix_ (65537 entries).
    std::vector<uint32_t> bucketStart_;
    std::vector<uint32_t> shortPatterns_;  // fewer than four bytes, searched plainly
    std::vector<uint8_t> prefixFilter_;    // one bit per hashed four-byte beginning: most positions stop here
};

}  // namespace veltrane::engine
