/*
 * Gives the button's window the outline of its style: CornerEllipse picks the rounding,
 * BuildWindowRegion makes the region and ApplyWindowRegion hands it over.
 */
#include "libs/button/window_region.h"

#include "libs/button/button_look.h"

namespace orbrin {
namespace {

// The corner ellipse of the rounded looks; 0 for a plain rectangle.
int CornerEllipse(LONG style) {
    switch (style) {
    case eClassicGradient:
    case eSoftToolbar:
    case eGlassBlue:
    case eSplitGradient:
    case eBlueToolbar:
    case eVector: return 3;
    case eGelButton: return 4;
    case ePlastic: return 9;
    default: return 0;
    }
}

}  // namespace

veltrane::win32::ScopedGdiObject BuildWindowRegion(LONG style, int width, int height) {
    const int corner = CornerEllipse(style);
    if (corner == 0) return veltrane::win32::ScopedGdiObject(CreateRectRgn(0, 0, width, height));
    // A rounded region leaves out one more pixel at the right and bottom, so an 80 x 24 button
    // asks for 81 x 25.
    return veltrane::win32::ScopedGdiObject(CreateRoundRectRgn(0, 0, width + 1, height + 1, corner, corner));
}

void ApplyWindowRegion(HWND window, LONG style, int width, int height) {
    veltrane::win32::ScopedGdiObject region = BuildWindowRegion(style, width, height);
    // If the call fails, the region still belongs to this holder, which deletes it.
    if (region && SetWindowRgn(window, static_cast<HRGN>(region.get()), TRUE)) {
        region.Release();  // the window owns it now
    }
}

}  // namespace orbrin
