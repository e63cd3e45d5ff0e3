/*
 * Colour values are split into bytes or resolved for GDI, and the cursor is tested against a
 * window's rectangle, both in screen coordinates.
 */
#include "libs/controls/mod_controls.h"

#include "libs/forms/twips.h"

namespace veltrane::controls {

SplitColour SplitColor(uint32_t colour) {
    return {static_cast<uint8_t>(colour & 0xFF), static_cast<uint8_t>((colour >> 8) & 0xFF),
            static_cast<uint8_t>((colour >> 16) & 0xFF), static_cast<uint8_t>((colour >> 24) & 0xFF)};
}

COLORREF DrawingColour(uint32_t colour) {
    if (colour & 0x80000000u) return GetSysColor(static_cast<int>(colour & 0xFF));
    // The top byte is dropped: 0x01FF0000 draws as 0x00FF0000.
    return static_cast<COLORREF>(colour & 0xFFFFFF);
}

bool PointInsideEdges(const RECT& r, POINT p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

bool CursorOverWindow(HWND window) {
    RECT rectangle{};
    POINT cursor{};
    // If either query fails, the cursor counts as not over the window.
    if (!GetWindowRect(window, &rectangle) || !GetCursorPos(&cursor)) return false;
    return PointInsideEdges(rectangle, cursor);
}

}  // namespace veltrane::controls
