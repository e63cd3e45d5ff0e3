/*
 * Turns pointer positions into drag and resize steps without touching a window. HitTest names the
 * zone of a press, and its mode then goes into TrackStep at each move, which answers the content's
 * new place. The caller keeps the mode and the drag start between the calls. Pointer positions
 * come in as pixels of the content, places go out in twips.
 */
#include "libs/vfxform/mouse_tracking.h"

#include <algorithm>
#include <cmath>

namespace veltrane::vfx {

int32_t ToTwips(float pixels, float twipsPerPixel) {
    // nearbyint rounds halves to even in the default rounding mode.
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(pixels) * twipsPerPixel));
}

Press HitTest(float x, float y, int32_t W, int32_t H, int32_t captionHeight, bool fixedSize) {
    const float b = kBorder;
    const bool caption = y >= b && y < static_cast<float>(captionHeight) && x > b && x < W - b;
    // A fixed window knows just the caption zone; a press elsewhere leaves the pointer unchanged,
    // while a resizable window sets it back to the default.
    if (fixedSize) return caption ? Press{TrackingMode::Drag, Pointer::Default} : Press{};
    const bool middleY = y > b && y < H - b;
    const bool middleX = x > b && x < W - b;
    // Edges come before corners and the caption last. With a 400 x 300 content, (3, 100) is the
    // left edge and (3, 3) the top-left corner, but (6, 100) hits nothing because the edge test is
    // strict.
    if (x < b && middleY) return {TrackingMode::Left, Pointer::SizeWE};
    if (x > W - b && middleY) return {TrackingMode::Right, Pointer::SizeWE};
    if (y < b && middleX) return {TrackingMode::Top, Pointer::SizeNS};
    if (y > H - b && middleX) return {TrackingMode::Bottom, Pointer::SizeNS};
    if (x <= b && y <= b) return {TrackingMode::TopLeft, Pointer::SizeNWSE};
    if (x >= W - b && y >= H - b) return {TrackingMode::BottomRight, Pointer::SizeNWSE};
    if (x >= W - b && y <= b) return {TrackingMode::TopRight, Pointer::SizeNESW};
    if (x <= b && y >= H - b) return {TrackingMode::BottomLeft, Pointer::SizeNESW};
    if (caption) return {TrackingMode::Drag, Pointer::Default};
    return {TrackingMode::None, Pointer::Default};
}

Pointer HoverPointer(float x, float y, int32_t W, int32_t H) {
    // A caption height of 0 leaves no caption zone, so hovering never answers a drag.
    const Press press = HitTest(x, y, W, H, 0, false);
    return press.mode == TrackingMode::None ? Pointer::Default : press.pointer;
}

Placement TrackStep(const TrackInput& in) {
    int32_t X = ToTwips(in.x, in.twipsPerPixelX);
    int32_t Y = ToTwips(in.y, in.twipsPerPixelY);
    // The near edges: no change once the size would not exceed the minimum.
    const auto guardLeft = [&] {
        // Compared in pixels, then X is cleared in twips. At width 300 and minimum 200, x = 99
        // still shrinks the content, x = 100 does not.
        if (!(static_cast<float>(in.width) - in.x > static_cast<float>(in.minWidth))) X = 0;
    };
    const auto guardTop = [&] {
        if (!(static_cast<float>(in.height) - in.y > static_cast<float>(in.minHeight))) Y = 0;
    };
    // The far edges: at least the minimum (and never below one twip).
    const int32_t leastWidth = std::max(1, ToTwips(static_cast<float>(in.minWidth), in.twipsPerPixelX));
    const int32_t leastHeight = std::max(1, ToTwips(static_cast<float>(in.minHeight), in.twipsPerPixelY));
    const Placement& p = in.place;
    switch (in.mode) {
    case TrackingMode::Left:
        guardLeft();
        // The left edge moves by X and the width gives up the same amount, so the right edge stays
        // put: x = -10 at 15 twips moves left by -150 and widens by 150.
        return {p.left + X, p.top, p.width - X, p.height};
    case TrackingMode::Right:
        // Measured from the content's left edge, the pointer's x is itself the new width.
        return {p.left, p.top, std::max(X, leastWidth), p.height};
    case TrackingMode::Top:
        guardTop();
        return {p.left, p.top + Y, p.width, p.height - Y};
    case TrackingMode::Bottom:
        return {p.left, p.top, p.width, std::max(Y, leastHeight)};
    case TrackingMode::TopLeft:
        guardLeft();
        guardTop();
        return {p.left + X, p.top + Y, p.width - X, p.height - Y};
    case TrackingMode::BottomRight:
        return {p.left, p.top, std::max(X, leastWidth), std::max(Y, leastHeight)};
    case TrackingMode::TopRight:
        guardTop();
        return {p.left, p.top + Y, std::max(X, leastWidth), p.height - Y};
    case TrackingMode::BottomLeft:
        guardLeft();
        return {p.left + X, p.top, p.width - X, std::max(Y, leastHeight)};
    case TrackingMode::Drag:
        // Subtracting the press point keeps the same spot of the content under the pointer.
        return {p.left + X - in.dragStartX, p.top + Y - in.dragStartY, p.width, p.height};
    case TrackingMode::None:
        break;
    }
    return p;
}

}  // namespace veltrane::vfx
