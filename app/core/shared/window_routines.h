// One- or two-call window routines that every window of the main program
// shares; none of them reports failure (a flash or theme that does not take
// changes nothing the user needs).
#pragma once

#include "suite/window/window_placement.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace veltrane::app {

using suite::GetWorkArea;
using suite::SetTopMost;
using suite::WorkArea;

// Flashes the window's caption and taskbar button once.
void FlashForm(HWND window);

// Opens a web page or folder with the shell; the shell's result (above 32
// on success).
intptr_t ShellOpen(const std::wstring& target);

// List views in the system's explorer style, without focus rectangles.
void SetExplorerTheme(HWND window);

}  // namespace veltrane::app
