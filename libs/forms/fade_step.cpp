/*
 * Steps a fade's alpha once and clamps the applied level: 250 plus 10 with shown 255 gives {260,
 * 255, true}.
 */
#include "libs/forms/fade_step.h"

namespace forms {

FadeTick NextFadeTick(int32_t alpha, bool fadingIn, const FadeLimits& limits) {
    alpha += fadingIn ? limits.step : -limits.step;
    if (alpha >= limits.shown) return {alpha, limits.shown, true};
    if (alpha <= limits.hidden) return {alpha, limits.hidden, true};
    return {alpha, alpha, false};
}

}  // namespace forms
