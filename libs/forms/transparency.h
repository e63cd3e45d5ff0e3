// A window's constant opacity, shared by every program: the layered style
// added to whatever extended style the window has, and one alpha for the
// whole window. The fade step applies one tick of the shared fade rule.
#pragma once

#include "libs/forms/fade_step.h"

#include <windows.h>

#include <cstdint>

namespace forms {

// Adds WS_EX_LAYERED (keeping the other bits) and sets the window's constant
// alpha, held to 0..255. False when the window refuses it (not a window, or
// the system rejects the attributes).
[[nodiscard]] bool SetTransparent(HWND window, int32_t alpha);

// One tick of a fade on the window: the next tick by the limits, its applied
// alpha set with SetTransparent. A refused alpha still moves the fade on, so
// a fade never stalls; the result says whether the window took it.
struct AppliedFadeTick {
    FadeTick tick;
    bool applied;
};
[[nodiscard]] AppliedFadeTick FadeWindowStep(HWND window, int32_t alpha, bool fadingIn, const FadeLimits& limits);

}  // namespace forms
