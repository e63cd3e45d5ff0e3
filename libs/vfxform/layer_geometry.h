// The backdrop's image as geometry: the four-pixel drop shadow as 32
// translucent rectangles and the one-pixel frame as four lines, for a
// backdrop of W x H pixels (the content grown by 5 pixels on each side).
// Plain C++: the drawing itself is done by ModVFX.
#pragma once

#include <array>
#include <cstdint>

namespace veltrane::vfx {

struct ShadowRect {
    uint8_t alpha;
    int32_t x, y, width, height;
    bool operator==(const ShadowRect&) const = default;
};

struct FrameLine {
    int32_t x1, y1, x2, y2;
    bool operator==(const FrameLine&) const = default;
};

// In drawing order: for k = 0..3 the four corners (top-left, bottom-left,
// top-right, bottom-right), then for k = 0..3 the left and right edges and
// the top and bottom edges. The rectangles overlap, so the shadow darkens
// towards the content.
std::array<ShadowRect, 32> ShadowRects(int32_t width, int32_t height);

// Top, bottom, left, right: the ring directly around the content.
std::array<FrameLine, 4> FrameLines(int32_t width, int32_t height);

// How much of the shadow each of the four nested rings carries (k = 0 is
// the outermost).
inline constexpr std::array<uint8_t, 4> kShadowAlphas{5, 25, 40, 60};

}  // namespace veltrane::vfx
