// Colour arithmetic of the button's looks. Shades are computed in single
// precision and rounded to the nearest integer with ties to even, so that a
// shade such as 0.1 x 255 = 25.5 lands on the same value on every build.
#pragma once

#include <windows.h>
#include <ocidl.h>

namespace orbrin {

// An OLE colour (a system colour when the high bit is set) as RGB; -1 when
// it cannot be translated.
COLORREF ToRgb(OLE_COLOR colour);

// Each channel + amount x 255, clamped to 0..255.
COLORREF LightenBy(COLORREF colour, float amount);

// Each channel the mean of the two.
COLORREF MixHalf(COLORREF first, COLORREF second);

}  // namespace orbrin
