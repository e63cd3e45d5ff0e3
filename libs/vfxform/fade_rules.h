// The rules of the host's fade and slide and of its message-box kind, as
// plain functions: alpha steps of 40 per tick (one pixel of slide per tick),
// the slide direction of each fade, and the message-box result table.
#pragma once

#include "libs/forms/fade_step.h"

#include <cstdint>

namespace veltrane::vfx {

inline constexpr int32_t kAlphaStep = 40;
inline constexpr int32_t kFadedOutAlpha = 5;
inline constexpr forms::FadeLimits kHostFade{kAlphaStep, 255, kFadedOutAlpha};

// The shared fade rule with the host's limits: `alpha` is the host's
// variable (it keeps its value past 255 or below 5), `applied` what the
// windows get.
using forms::FadeTick;
FadeTick FadeInTick(int32_t alpha);
FadeTick FadeOutTick(int32_t alpha);

// One tick's move of the content, in steps of one pixel: direction 0 slides
// down while fading in and up while fading out, 1 the other way round,
// 2 left in and right out, 3 right in and left out.
struct Slide {
    int32_t dx, dy;
};
Slide SlideOf(int32_t direction, bool fadingIn);

// Lines of a message box text: w / 314 + 1, rounded halves to even, where w
// is the text's width in pixels.
int32_t MessageLines(double textWidthPixels);

// What the message-box kind shows for a style (0 to 3): the layout (1 to 4),
// whether buttons 2 and 3 show, whether the caption box keeps its buttons.
struct MessageLayout {
    int32_t layout;
    bool button2Visible;
    bool button3Visible;
    bool captionButtons;
};
MessageLayout MessageLayoutOf(int32_t style);

// The answer of ShowMsgBox from the layout and the content's MsgBoxResult.
int32_t MessageBoxAnswer(int32_t layout, int32_t pressed);

}  // namespace veltrane::vfx
