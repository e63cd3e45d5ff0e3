// The fifteen looks of the button and the redraw dispatch: one pass clears
// the surface, lets the style's painter draw the frame of the state and then
// lays out and draws the picture and the caption.
#pragma once

#include "libs/button/button_look.h"

#include <windows.h>

namespace orbrin {

// One full pass on a width x height surface. May set look.drawState to down
// (a toggled-on button of most looks) and fills in what the control must do
// after it (surface.regionStepRan, surface.foreColorToWhite).
void RedrawAll(HDC dc, int width, int height, ButtonLook& look, const ButtonContent& content, SurfaceState& surface);

// The style's painter alone, for the look's state.
void PaintStyle(HDC dc, int width, int height, const ButtonLook& look, SurfaceState& surface);

}  // namespace orbrin
