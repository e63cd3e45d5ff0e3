/*
 * Translates OLE colours to RGB and shades or mixes them one channel at a time, rounding each
 * result in the same way.
 */
#include "libs/button/colour_math.h"

#include <olectl.h>

#include <algorithm>
#include <cmath>

namespace orbrin {
namespace {

int Channel(COLORREF colour, int shift) {
    return static_cast<int>((colour >> shift) & 0xFF);
}

COLORREF FromChannels(int red, int green, int blue) {
    return RGB(red, green, blue);
}

// The default rounding mode rounds ties to even.
int RoundHalfEven(float value) {
    // Assumes the thread's rounding mode is still the default: 24.5 gives 24 and 25.5 gives 26.
    return static_cast<int>(std::nearbyint(value));
}

}  // namespace

COLORREF ToRgb(OLE_COLOR colour) {
    COLORREF rgb = 0;
    // All bits set cannot be mistaken for a colour, since RGB() leaves the top byte zero.
    if (FAILED(OleTranslateColor(colour, nullptr, &rgb))) return static_cast<COLORREF>(-1);
    return rgb;
}

COLORREF LightenBy(COLORREF colour, float amount) {
    const float shift = amount * 255.0f;
    int channels[3];
    for (int i = 0; i < 3; ++i) {
        const float shifted = static_cast<float>(Channel(colour, 8 * i)) + shift;
        const int rounded = RoundHalfEven(shifted);
        // A negative amount darkens: -0.1 on a channel of 20 gives -5.5, which rounds to -6 and is
        // held at 0.
        channels[i] = amount > 0 ? std::min(rounded, 255) : std::max(rounded, 0);
        channels[i] = std::clamp(channels[i], 0, 255);
    }
    return FromChannels(channels[0], channels[1], channels[2]);
}

COLORREF MixHalf(COLORREF first, COLORREF second) {
    int channels[3];
    for (int i = 0; i < 3; ++i) {
        const float mean = (static_cast<float>(Channel(first, 8 * i)) + static_cast<float>(Channel(second, 8 * i))) / 2.0f;
        channels[i] = RoundHalfEven(mean);
    }
    return FromChannels(channels[0], channels[1], channels[2]);
}

}  // namespace orbrin
