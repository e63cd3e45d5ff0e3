// Places given with fractions (a layout computed from a window's size, a
// scale in points): whole pixels by rounding halves to even, as the
// platform's own integer conversions do, so 10.5 and 11.5 give 10 and 12.
#pragma once

#include "libs/forms/twips.h"

#include <windows.h>

namespace forms {

// Left, top, width, height in pixels, possibly fractional.
struct Placement {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// A place given in twips as the forms' designs give it (left, top, width,
// height in a RECT's four fields), in pixels of this screen.
inline Placement PlacementOfTwips(const RECT& twips) {
    return {twips.left / static_cast<double>(TwipsPerPixelX()), twips.top / static_cast<double>(TwipsPerPixelY()),
            twips.right / static_cast<double>(TwipsPerPixelX()), twips.bottom / static_cast<double>(TwipsPerPixelY())};
}

// The rectangle of whole pixels; each value rounds on its own (the width is
// not derived from a rounded right edge), negative sizes become 0.
inline RECT Rounded(const Placement& place) {
    const LONG left = RoundHalfEven(place.left);
    const LONG top = RoundHalfEven(place.top);
    const LONG width = RoundHalfEven(place.width);
    const LONG height = RoundHalfEven(place.height);
    return RECT{left, top, left + (width > 0 ? width : 0), top + (height > 0 ? height : 0)};
}

// Moves a child window to the rounded place (no-op without a window).
inline void MoveTo(HWND window, const Placement& place) {
    if (!window) return;
    const RECT rect = Rounded(place);
    MoveWindow(window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

}  // namespace forms
