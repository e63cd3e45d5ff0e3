/*
 * Finds the lowest-numbered pattern that occurs in a block of bytes. The constructor sorts the
 * patterns into lookup tables once, and the search only reads them. Patterns under four bytes are
 * tried first, so the best index they give already limits the scan over positions, where a hit
 * replaces it only with a lower index.
 */
#include "engine/detection/byte_pattern_matcher.h"

#include <algorithm>
#include <cstring>

namespace veltrane::engine {

namespace {

// Big-endian, so that sorting by the four bytes groups by the first two.
uint32_t Prefix4(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// The filter bit of a four-byte beginning: a multiplicative hash into
// 2^18 bits, so few positions of ordinary data pass.
constexpr uint32_t kFilterShift = 14;  // 2^18 bits: 32 KB
// The product wraps at 32 bits and its top 18 bits remain, so the result is at most 262143 and
// stays inside the filter's 32768 bytes.
uint32_t FilterBit(uint32_t prefix4) { return (prefix4 * 2654435761u) >> kFilterShift; }

}  // namespace

BytePatternMatcher::BytePatternMatcher(std::vector<BytePattern> patterns)
    : patterns_(std::move(patterns)), prefixFilter_((1u << (32 - kFilterShift)) / 8, 0) {
    for (uint32_t i = 0; i < patterns_.size(); ++i) {
        const auto& bytes = patterns_[i].bytes;
        if (bytes.empty()) continue;  // an empty pattern matches nothing
        if (bytes.size() < 4) {
            shortPatterns_.push_back(i);
            continue;
        }
        const uint32_t key = Prefix4(bytes.data());
        byPrefix_.emplace_back(key, i);
        const uint32_t bit = FilterBit(key);
        prefixFilter_[bit >> 3] |= static_cast<uint8_t>(1u << (bit & 7));
    }
    // Entries with equal keys end up ordered by index, which the early exits of the search rely
    // on.
    std::sort(byPrefix_.begin(), byPrefix_.end());
    bucketStart_.assign(65537, 0);
    // Counts go one slot up so that the running sum yields starts: two entries beginning 00 00 and
    // one beginning 00 01 give 0, 2, 1, then 0, 2, 3.
    for (const auto& [key, index] : byPrefix_) ++bucketStart_[(key >> 16) + 1];
    for (size_t i = 1; i < bucketStart_.size(); ++i) bucketStart_[i] += bucketStart_[i - 1];
}

std::optional<size_t> BytePatternMatcher::FindFirst(std::span<const uint8_t> data) const {
    size_t best = patterns_.size();
    for (uint32_t index : shortPatterns_) {
        if (index >= best) break;
        const auto& bytes = patterns_[index].bytes;
        if (std::search(data.begin(), data.end(), bytes.begin(), bytes.end()) != data.end()) best = index;
    }
    if (data.size() >= 4 && !byPrefix_.empty()) {
        for (size_t at = 0; at + 4 <= data.size() && best > 0; ++at) {
            const uint8_t* here = data.data() + at;
            const uint32_t key = Prefix4(here);
            const uint32_t bit = FilterBit(key);
            if ((prefixFilter_[bit >> 3] & (1u << (bit & 7))) == 0) continue;
            const uint32_t two = key >> 16;
            const uint32_t end = bucketStart_[two + 1];
            for (uint32_t i = bucketStart_[two]; i < end; ++i) {
                const auto& [candidateKey, index] = byPrefix_[i];
                // A bucket shares two bytes only, so smaller keys are skipped until the four-byte
                // key matches.
                if (candidateKey < key) continue;
                if (candidateKey > key || index >= best) break;
                const auto& bytes = patterns_[index].bytes;
                if (bytes.size() <= data.size() - at && std::memcmp(here, bytes.data(), bytes.size()) == 0) {
                    best = index;
                    break;  // candidates ascend by index: no later one can do better here
                }
            }
        }
    }
    if (best == patterns_.size()) return std::nullopt;
    return best;
}

}  // namespace veltrane::engine
