// The outline of each look: the window region of a width x height button.
#pragma once

#include "libs/win32/scoped_handles.h"

#include <windows.h>

namespace orbrin {

// A new region for the style; the caller owns it until it hands it to the window.
veltrane::win32::ScopedGdiObject BuildWindowRegion(LONG style, int width, int height);

// Sets the style's region on the window (which owns it from then on), with redraw.
void ApplyWindowRegion(HWND window, LONG style, int width, int height);

}  // namespace orbrin
