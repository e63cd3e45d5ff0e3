/*
 * Computes where the backdrop's shadow rectangles and frame lines lie, purely from its pixel size
 * and without drawing anything.
 */
#include "libs/vfxform/layer_geometry.h"

#include <cstddef>

namespace veltrane::vfx {

std::array<ShadowRect, 32> ShadowRects(int32_t W, int32_t H) {
    std::array<ShadowRect, 32> rects{};
    std::size_t next = 0;
    // Each step starts one pixel further in and ends at the same inner corner: k = 0 is 4 x 4 at
    // (0, 0), k = 3 is 1 x 1 at (3, 3).
    for (int32_t k = 0; k < 4; ++k) {
        const uint8_t alpha = kShadowAlphas[static_cast<std::size_t>(k)];
        const int32_t side = 4 - k;
        rects[next++] = {alpha, k, k, side, side};          // top-left
        rects[next++] = {alpha, k, H - 4, side, side};      // bottom-left
        rects[next++] = {alpha, W - 4, k, side, side};      // top-right
        rects[next++] = {alpha, W - 4, H - 4, side, side};  // bottom-right
    }
    for (int32_t k = 0; k < 4; ++k) {
        const uint8_t alpha = kShadowAlphas[static_cast<std::size_t>(k)];
        const int32_t depth = 4 - k;
        // Edges leave 4 pixels free at both ends, hence H - 8, because the corners fill those.
        rects[next++] = {alpha, k, 4, depth, H - 8};      // left edge
        rects[next++] = {alpha, W - 4, 4, depth, H - 8};  // right edge
        rects[next++] = {alpha, 4, k, W - 8, depth};      // top edge
        rects[next++] = {alpha, 4, H - 4, W - 8, depth};  // bottom edge
    }
    return rects;
}

std::array<FrameLine, 4> FrameLines(int32_t W, int32_t H) {
    // The vertical lines start at 5 and stop at H - 6, so no corner pixel is drawn twice.
    return {{
        {4, 4, W - 5, 4},
        {4, H - 5, W - 5, H - 5},
        {4, 5, 4, H - 6},
        {W - 5, 5, W - 5, H - 6},
    }};
}

}  // namespace veltrane::vfx
