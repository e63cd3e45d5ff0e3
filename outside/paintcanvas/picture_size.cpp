/*
 * Reads a picture's width and height from its PNG or JPEG header without decoding it, and decides
 * whether that many pixels may be decoded. PNG is tried first, at fixed offsets; otherwise the
 * JPEG segments are walked up to the first frame header. PixelBudget applies the single-picture
 * limit and then a total shared by several pictures.
 */
#include "outside/paintcanvas/picture_size.h"

#include <algorithm>
#include <array>

namespace veltrane::paint {
namespace {

// Does no range check of its own: the caller must know that four bytes follow at this offset.
uint32_t BigEndian32(std::span<const uint8_t> bytes, size_t at) {
    return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) | (uint32_t{bytes[at + 2]} << 8) |
           bytes[at + 3];
}

uint32_t BigEndian16(std::span<const uint8_t> bytes, size_t at) {
    return (uint32_t{bytes[at]} << 8) | bytes[at + 1];
}

std::optional<PictureDimensions> NonZero(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return std::nullopt;
    return PictureDimensions{width, height};
}

std::optional<PictureDimensions> PngSize(std::span<const uint8_t> bytes) {
    // Signature, then the first chunk, which must be IHDR: length 13, name, width, height.
    static constexpr std::array<uint8_t, 16> kStart{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A,
                                                    0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    // 24 bytes are the 16 compared here plus four each for width and height.
    if (bytes.size() < 24 || !std::equal(kStart.begin(), kStart.end(), bytes.begin())) return std::nullopt;
    return NonZero(BigEndian32(bytes, 16), BigEndian32(bytes, 20));
}

bool IsFrameHeader(uint8_t marker) {
    // SOF0 to SOF15, without DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<PictureDimensions> JpegSize(std::span<const uint8_t> bytes) {
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
    size_t at = 2;
    while (at + 1 < bytes.size()) {
        if (bytes[at] != 0xFF) return std::nullopt;
        const uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        at += 2;
        // Markers without a length.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        // The picture data starts (or the file ends) before any frame header.
        if (marker == 0xD9 || marker == 0xDA || at + 2 > bytes.size()) return std::nullopt;
        const uint32_t length = BigEndian16(bytes, at);
        if (length < 2) return std::nullopt;
        if (IsFrameHeader(marker)) {
            // Length, precision, height, width.
            if (length < 7 || at + 7 > bytes.size()) return std::nullopt;
            return NonZero(BigEndian16(bytes, at + 5), BigEndian16(bytes, at + 3));
        }
        // The length counts its own two bytes but not the marker. A first segment with its length
        // field at 4 and a length of 16 puts the next marker at 20.
        at += length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<PictureDimensions> DeclaredPictureSize(std::span<const uint8_t> bytes) {
    if (auto png = PngSize(bytes)) return png;
    return JpegSize(bytes);
}

bool PictureFits(uint64_t width, uint64_t height) {
    // Limiting each side to 2^22 first keeps the product within 2^44, so huge sides cannot wrap
    // round to a small number.
    return width > 0 && height > 0 && width <= kMaxPicturePixels && height <= kMaxPicturePixels &&
           width * height <= kMaxPicturePixels;
}

bool PixelBudget::Take(uint64_t width, uint64_t height) {
    // A refused picture takes nothing, so a smaller one may still fit later.
    if (!PictureFits(width, height) || width * height > left_) return false;
    left_ -= width * height;
    return true;
}

}  // namespace veltrane::paint
