/*
 * Gives a whole window one opacity, and for a fade applies the level that NextFadeTick returns.
 */
#include "libs/forms/transparency.h"

#include <algorithm>

namespace forms {

bool SetTransparent(HWND window, int32_t alpha) {
    if (!IsWindow(window)) return false;
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_EXSTYLE);
    // Must come before the alpha is set, which fails on a window that is not layered.
    if (!(style & WS_EX_LAYERED)) SetWindowLongPtrW(window, GWL_EXSTYLE, style | WS_EX_LAYERED);
    // Clamped before narrowing: 300 becomes 255, where a bare cast would give 44.
    const auto level = static_cast<BYTE>(std::clamp<int32_t>(alpha, 0, 255));
    return SetLayeredWindowAttributes(window, 0, level, LWA_ALPHA) != FALSE;
}

AppliedFadeTick FadeWindowStep(HWND window, int32_t alpha, bool fadingIn, const FadeLimits& limits) {
    const FadeTick tick = NextFadeTick(alpha, fadingIn, limits);
    return {tick, SetTransparent(window, tick.applied)};
}

}  // namespace forms
