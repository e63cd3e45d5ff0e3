/*
 * Converts between pixels and twips with the screen's dots per inch, read anew on each call and
 * separately for each axis.
 */
#include "libs/forms/twips.h"

#include <cmath>

namespace forms {
namespace {

float TwipsPerPixel(int axis) {
    HDC screen = GetDC(nullptr);
    int dpi = screen ? GetDeviceCaps(screen, axis) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    // 96 dots per inch give 15 and 144 give 10; an unusable reading counts as 96, so the divisor
    // is never 0.
    return 1440.0f / (dpi > 0 ? dpi : 96);
}

}  // namespace

float TwipsPerPixelX() { return TwipsPerPixel(LOGPIXELSX); }
float TwipsPerPixelY() { return TwipsPerPixel(LOGPIXELSY); }

// nearbyint follows the current rounding mode, which by default takes halves to even: 2.5 gives 2,
// 3.5 gives 4.
LONG RoundHalfEven(double value) { return static_cast<LONG>(std::nearbyint(value)); }

LONG PixelsToTwipsX(LONG pixels) { return RoundHalfEven(pixels * static_cast<double>(TwipsPerPixelX())); }
LONG PixelsToTwipsY(LONG pixels) { return RoundHalfEven(pixels * static_cast<double>(TwipsPerPixelY())); }
LONG TwipsToPixelsX(LONG twips) { return RoundHalfEven(twips / static_cast<double>(TwipsPerPixelX())); }
LONG TwipsToPixelsY(LONG twips) { return RoundHalfEven(twips / static_cast<double>(TwipsPerPixelY())); }

}  // namespace forms
