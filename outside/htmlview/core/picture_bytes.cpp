#include "outside/htmlview/core/picture_bytes.h"

#include <algorithm>

namespace veltrane::htmlview {

std::optional<std::vector<uint8_t>> PictureByteBudget::Read(const std::wstring& path) {
    const uint64_t limit = std::min(left_, kLargestPictureFile);
    if (limit == 0 || !read_) return std::nullopt;
    auto bytes = read_(path, limit);
    // A reader that hands back more than it was allowed is not trusted.
    if (!bytes || bytes->empty() || bytes->size() > limit) return std::nullopt;
    left_ -= bytes->size();
    return bytes;
}

}  // namespace veltrane::htmlview
