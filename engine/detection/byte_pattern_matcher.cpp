#include "engine/detection/byte_pattern_matcher.h"

#include <algorithm>
#include <cstring>

namespace veltrane::engine {

namespace {

uint32_t Prefix4(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

uint32_t Prefix2(const uint8_t* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8); }

}  // namespace

BytePatternMatcher::BytePatternMatcher(std::vector<BytePattern> patterns)
    : patterns_(std::move(patterns)), prefixFilter_(65536 / 8, 0) {
    for (uint32_t i = 0; i < patterns_.size(); ++i) {
        const auto& bytes = patterns_[i].bytes;
        if (bytes.empty()) continue;  // an empty pattern matches nothing
        if (bytes.size() < 4) {
            shortPatterns_.push_back(i);
            continue;
        }
        byPrefix_.emplace_back(Prefix4(bytes.data()), i);
        const uint32_t two = Prefix2(bytes.data());
        prefixFilter_[two >> 3] |= static_cast<uint8_t>(1u << (two & 7));
    }
    std::sort(byPrefix_.begin(), byPrefix_.end());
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
            const uint32_t two = Prefix2(here);
            if ((prefixFilter_[two >> 3] & (1u << (two & 7))) == 0) continue;
            const uint32_t key = Prefix4(here);
            auto candidate = std::lower_bound(byPrefix_.begin(), byPrefix_.end(), std::make_pair(key, uint32_t{0}));
            for (; candidate != byPrefix_.end() && candidate->first == key && candidate->second < best; ++candidate) {
                const auto& bytes = patterns_[candidate->second].bytes;
                if (bytes.size() <= data.size() - at && std::memcmp(here, bytes.data(), bytes.size()) == 0) {
                    best = candidate->second;
                    break;  // candidates ascend by index: no later one can do better here
                }
            }
        }
    }
    if (best == patterns_.size()) return std::nullopt;
    return best;
}

}  // namespace veltrane::engine
