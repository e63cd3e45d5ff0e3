// One- or two-call window routines that every window of the main program
// shares; none of them reports failure (a flash or theme that does not take
// changes nothing the user needs).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace veltrane::app {

// Flashes the window's caption and taskbar button once.
void FlashForm(HWND window);

// Keeps the window above all non-topmost windows, without moving or sizing it.
void SetTopMost(HWND window);

// Opens a web page or folder with the shell; the shell's result (above 32
// on success).
intptr_t ShellOpen(const std::wstring& target);

// The desktop work area in twips (1/1440 inch), the unit of form geometry.
struct WorkArea {
    int32_t left = 0, top = 0, width = 0, height = 0;
};
WorkArea GetWorkArea();

// List views in the system's explorer style, without focus rectangles.
void SetExplorerTheme(HWND window);

}  // namespace veltrane::app
