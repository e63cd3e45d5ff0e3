// The one fade rule of every program's fading windows (the skinned host, the
// dimming overlay, the background process's notices): each timer tick moves
// the window's constant alpha one step towards the shown or the faded-out
// level and says when the fade has arrived. Plain numbers, so it builds and
// is tested anywhere.
#pragma once

#include <cstdint>

namespace forms {

struct FadeLimits {
    int32_t step;    // alpha change per tick
    int32_t shown;   // the level a fade-in ends at (at most 255)
    int32_t hidden;  // the level a fade-out ends at
};

struct FadeTick {
    int32_t alpha;    // the fade's variable after the tick (may overshoot a limit)
    int32_t applied;  // what the window gets: the variable held within the limits
    bool finished;    // a limit was reached at this tick
};

// One tick: the variable moves by the step (up while fading in, down while
// fading out). Reaching either limit ends the fade at that limit; windows
// whose variable keeps the overshoot store `alpha`, the others `applied`.
[[nodiscard]] FadeTick NextFadeTick(int32_t alpha, bool fadingIn, const FadeLimits& limits);

}  // namespace forms
