// Routines the drawn controls share (the library module ModControls).
#pragma once

#include "suite/window/window_placement.h"

#include <windows.h>

#include <cstdint>

namespace veltrane::controls {

// A colour value 0x00BBGGRR split into its four bytes in memory order.
struct SplitColour {
    uint8_t red = 0, green = 0, blue = 0, fourth = 0;
};
SplitColour SplitColor(uint32_t colour);

// A colour value as drawing needs it: a value with the high bit set names a
// system colour (its low byte is the COLOR_ index) and becomes that colour
// now; any other value is 0x00BBGGRR already.
COLORREF DrawingColour(uint32_t colour);

using suite::GetWorkArea;
using suite::WorkArea;
using suite::WorkAreaFromPixels;

// The cursor counts as over the window when it lies in its rectangle with
// all four edges inside (right and bottom, one past the last pixel, too).
bool CursorOverWindow(HWND window);
bool PointInsideEdges(const RECT& rectangle, POINT point);

}  // namespace veltrane::controls
