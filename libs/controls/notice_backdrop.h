// The backdrop of the suite's small notice windows (the engine's threat
// toast and the background process's update notice): a soft edge of three
// black lines over the bottom band, the header picture in the top-left
// corner and the notice's own picture at the left, drawn through the
// window's canvas from its picture store.
#pragma once

#include "Graph.h"
#include "ResMgr.h"

#include <windows.h>

namespace veltrane::controls {

// Draws on `dc` (width x height pixels, already cleared): black lines at
// alphas 40, 20 and 5 across the full width at height - 49 to - 47, picture
// 58 (ELEMENT_HEADER) at (4, 4) in 100 x 26, and `sidePicture` at
// x 10, y (height - 130) / 2 + 10 in 80 x 80. S_OK, or the first failure of
// the canvas or the picture store (what could be drawn is drawn).
[[nodiscard]] HRESULT PaintNoticeBackdrop(_PaintCanvas* canvas, _ResourceBag* pictures, HDC dc, int width, int height,
                                          LONG sidePicture);

}  // namespace veltrane::controls
