#include "libs/controls/mod_controls.h"

#include "libs/forms/twips.h"

namespace veltrane::controls {

SplitColour SplitColor(uint32_t colour) {
    return {static_cast<uint8_t>(colour & 0xFF), static_cast<uint8_t>((colour >> 8) & 0xFF),
            static_cast<uint8_t>((colour >> 16) & 0xFF), static_cast<uint8_t>((colour >> 24) & 0xFF)};
}

WorkArea WorkAreaFromPixels(const RECT& pixels, float twipsPerPixelX, float twipsPerPixelY) {
    return {forms::RoundHalfEven(static_cast<double>(pixels.left) * twipsPerPixelX),
            forms::RoundHalfEven(static_cast<double>(pixels.top) * twipsPerPixelY),
            forms::RoundHalfEven(static_cast<double>(pixels.right - pixels.left) * twipsPerPixelX),
            forms::RoundHalfEven(static_cast<double>(pixels.bottom - pixels.top) * twipsPerPixelY)};
}

bool GetWorkArea(WorkArea& area) {
    RECT pixels{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &pixels, 0)) return false;
    area = WorkAreaFromPixels(pixels, forms::TwipsPerPixelX(), forms::TwipsPerPixelY());
    return true;
}

bool PointInsideEdges(const RECT& r, POINT p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

bool CursorOverWindow(HWND window) {
    RECT rectangle{};
    POINT cursor{};
    if (!GetWindowRect(window, &rectangle) || !GetCursorPos(&cursor)) return false;
    return PointInsideEdges(rectangle, cursor);
}

}  // namespace veltrane::controls
