/*
 * Carries a byte range from a ByteSource to a DigestSink in order, keeping no copy.
 */
#include "engine/detection/section_feed.h"

namespace veltrane::engine {

bool FeedSection(ByteSource& source, uint64_t position, uint32_t size, DigestSink& sink) {
    if (size == 0) return false;
    uint64_t done = 0;
    while (done < size) {
        const uint64_t left = size - done;
        // Views may come back shorter than asked, so progress follows block.size(), not the
        // requested count.
        const auto block = source.View(position + done, left < kHashBlockSize ? static_cast<size_t>(left) : kHashBlockSize);
        if (block.empty() || !sink.Update(block)) return false;
        done += block.size();
    }
    return true;
}

}  // namespace veltrane::engine
