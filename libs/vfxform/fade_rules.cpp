/*
 * Plain number rules for the window host: the fades run through the shared forms rule with the
 * host's limits, the rest are stateless lookups.
 */
#include "libs/vfxform/fade_rules.h"

#include <cmath>

namespace veltrane::vfx {

FadeTick FadeInTick(int32_t alpha) { return forms::NextFadeTick(alpha, true, kHostFade); }

FadeTick FadeOutTick(int32_t alpha) { return forms::NextFadeTick(alpha, false, kHostFade); }

Slide SlideOf(int32_t direction, bool fadingIn) {
    // Fading out flips the sign, so direction 0 gives {0, 1} on the way in and {0, -1} on the way
    // out.
    const int32_t sign = fadingIn ? 1 : -1;
    switch (direction) {
    case 0: return {0, sign};
    case 1: return {0, -sign};
    case 2: return {-sign, 0};
    case 3: return {sign, 0};
    default: return {0, 0};
    }
}

int32_t MessageLines(double textWidthPixels) {
    // Rounded twice: 157 pixels give 0.5 + 1 = 1.5, so 2 lines, while 471 give 2.5 and also 2.
    const double width = std::nearbyint(textWidthPixels);
    return static_cast<int32_t>(std::nearbyint(width / 314.0 + 1.0));
}

MessageLayout MessageLayoutOf(int32_t style) {
    switch (style) {
    case 0: return {1, false, false, true};
    case 1: return {2, true, false, false};
    case 2: return {3, true, true, true};
    case 3: return {4, true, false, true};
    // An unknown style gets layout 0, which MessageBoxAnswer answers with 2 whatever was pressed.
    default: return {0, true, true, true};
    }
}

int32_t MessageBoxAnswer(int32_t layout, int32_t pressed) {
    switch (layout) {
    case 1: return pressed == 1 ? 1 : 2;
    case 2: return pressed == 1 ? 7 : pressed == 2 ? 6 : 2;
    case 3: return pressed == 2 ? 7 : pressed == 3 ? 6 : 2;
    case 4: return pressed == 2 ? 4 : 2;
    default: return 2;
    }
}

}  // namespace veltrane::vfx
