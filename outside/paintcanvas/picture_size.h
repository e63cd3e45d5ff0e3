// The size a picture file declares in its header, read before anything is
// decoded, and the largest picture the suite decodes. A decoder allocates
// width x height pixels whatever the file's length: a file of a few hundred
// kilobytes can declare gigabytes of pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace veltrane::paint {

struct PictureDimensions {
    uint32_t width = 0;
    uint32_t height = 0;
};

// 16 megabytes of decoded pixels: far above any picture the suite shows.
inline constexpr uint64_t kMaxPicturePixels = 2048u * 2048u;

// The width and height a PNG (its IHDR) or a JPEG (its first frame header)
// declares; nothing for any other format, a damaged header or a zero side.
std::optional<PictureDimensions> DeclaredPictureSize(std::span<const uint8_t> bytes);

// True when a picture of this size may be decoded.
bool PictureFits(uint64_t width, uint64_t height);

// What the pictures of one page may take together: four of the largest.
inline constexpr uint64_t kMaxPagePixels = 4 * kMaxPicturePixels;

// The pixels left for the pictures of one page (or any other set of pictures
// decoded together). Pictures beyond it are not decoded.
class PixelBudget {
public:
    explicit PixelBudget(uint64_t total) : left_(total) {}
    // True, and the pixels taken, when the picture fits alone and in what is left.
    bool Take(uint64_t width, uint64_t height);
    uint64_t left() const { return left_; }

private:
    uint64_t left_;
};

}  // namespace veltrane::paint
