// Placement routines every program with windows shares: the desktop work
// area in twips (the unit of form geometry) and keeping a window on top.
#pragma once

#include <windows.h>

#include <cstdint>

namespace veltrane::suite {

// The desktop's work area (primary screen without docked bars) in twips.
struct WorkArea {
    int32_t left = 0, top = 0, width = 0, height = 0;
};

// Pixels to twips, each value rounded to the nearest whole twip, halves to even.
WorkArea WorkAreaFromPixels(const RECT& pixels, double twipsPerPixelX, double twipsPerPixelY);

// False when the system does not give the work area; `area` is then unchanged.
[[nodiscard]] bool GetWorkArea(WorkArea& area);

// Keeps the window above all non-topmost windows, without moving or sizing it.
void SetTopMost(HWND window);

}  // namespace veltrane::suite
