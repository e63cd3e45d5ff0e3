// The bytes the pictures of one page may read. A page can name one large
// file hundreds of times, in every case of its letters: the viewer reads
// each file once (under a key the caller folds the way the file system
// compares names) and, once the page's pictures have read this many bytes
// together, reads no more: the pictures past it keep their empty frame and
// the page still shows. Portable: the file is read through the caller's
// reader, so the rule is tested without a disk.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::htmlview {

// The largest picture file read: far above any picture a help page shows.
inline constexpr uint64_t kLargestPictureFile = 16u << 20;

// What the picture files of one page may read together: four of the largest,
// many times what any help page holds.
inline constexpr uint64_t kMaxPagePictureBytes = 4 * kLargestPictureFile;

// Reads a picture file: its bytes when it holds at least one byte and at most
// `limit`; nothing, and nothing of it read, when it is missing, unreadable,
// empty or longer.
using PictureFileReader = std::function<std::optional<std::vector<uint8_t>>(const std::wstring& path, uint64_t limit)>;

// The bytes left for the picture files of one page.
class PictureByteBudget {
public:
    explicit PictureByteBudget(PictureFileReader read, uint64_t total = kMaxPagePictureBytes)
        : read_(std::move(read)), left_(total) {}

    // The file's bytes, which it takes from what is left, when it fits in the
    // largest picture file and in what is left; nothing otherwise (a file too
    // long is not read at all).
    std::optional<std::vector<uint8_t>> Read(const std::wstring& path);
    uint64_t left() const { return left_; }

private:
    PictureFileReader read_;
    uint64_t left_;
};

}  // namespace veltrane::htmlview
