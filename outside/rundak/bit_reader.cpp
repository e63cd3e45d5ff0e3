#include "outside/rundak/bit_reader.h"

#include <algorithm>
#include <cstring>

namespace rundak {

BitReader::BitReader(ByteSource& source, uint64_t offset, uint64_t size)
    // A small member needs no more than its own length: the buffer is
    // allocated and cleared once per member, and most members are small.
    : source_(&source), offset_(offset), size_(size),
      buffer_(static_cast<size_t>(std::min<uint64_t>(size, kWindow)) + kPadding, 0) {
    Refill();
}

BitReader::BitReader(const uint8_t* data, size_t size)
    : size_(size), loaded_(size), buffer_(size + kPadding, 0), filled_(size) {
    if (size > 0) std::memcpy(buffer_.data(), data, size);
}

void BitReader::Refill() {
    if (source_ == nullptr || loaded_ >= size_ || readFailed_) return;
    // Drop what was consumed; keep the unread tail at the front.
    const size_t keep = pos_ < filled_ ? filled_ - pos_ : 0;
    const size_t dropped = filled_ - keep;
    if (keep > 0) std::memmove(buffer_.data(), buffer_.data() + pos_, keep);
    base_ += dropped;
    pos_ -= dropped;
    filled_ = keep;
    const size_t capacity = buffer_.size() - kPadding;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(capacity - filled_, size_ - loaded_));
    const size_t got = source_->ReadAt(offset_ + loaded_, buffer_.data() + filled_, want);
    if (got < want) readFailed_ = true;
    filled_ += got;
    loaded_ += got;
    std::fill(buffer_.begin() + filled_, buffer_.end(), 0);
}

}  // namespace rundak
