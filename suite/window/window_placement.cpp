/*
 * Turns the system's pixel work area into twips: GetWorkArea reads the rectangle, takes the scale
 * of each axis and hands both to WorkAreaFromPixels, which is plain arithmetic.
 */
#include "suite/window/window_placement.h"

#include <cmath>

namespace veltrane::suite {

namespace {

// The screen's twips per pixel across (LOGPIXELSX) or down (LOGPIXELSY).
double TwipsPerPixel(int axis) {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, axis) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    // At 96 dpi this gives 15 twips per pixel, at 144 dpi 10; a dpi of 0 falls back to 96 instead
    // of dividing by zero.
    return 1440.0 / (dpi > 0 ? dpi : 96);
}

// std::nearbyint rounds halves to even in the default rounding mode.
int32_t Twips(double pixels, double twipsPerPixel) {
    return static_cast<int32_t>(std::nearbyint(pixels * twipsPerPixel));
}

}  // namespace

WorkArea WorkAreaFromPixels(const RECT& pixels, double twipsPerPixelX, double twipsPerPixelY) {
    // Width and height are differences taken in double, so far-apart edges cannot overflow a
    // 32-bit subtraction.
    return {Twips(pixels.left, twipsPerPixelX), Twips(pixels.top, twipsPerPixelY),
            Twips(static_cast<double>(pixels.right) - pixels.left, twipsPerPixelX),
            Twips(static_cast<double>(pixels.bottom) - pixels.top, twipsPerPixelY)};
}

bool GetWorkArea(WorkArea& area) {
    RECT pixels{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &pixels, 0)) return false;
    area = WorkAreaFromPixels(pixels, TwipsPerPixel(LOGPIXELSX), TwipsPerPixel(LOGPIXELSY));
    return true;
}

void SetTopMost(HWND window) {
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
}

}  // namespace veltrane::suite
