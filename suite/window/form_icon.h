// Gives a window of the program its icon: the big and the small image of
// the program's own icon resource, sent to the window's topmost owner first
// (which carries the taskbar button) and then to the window itself.
#pragma once

#include <windows.h>

namespace veltrane::app {

// iconName is the resource name ("APPICON"). Shared icons: nothing to free.
void SetFormIcon(HWND window, const wchar_t* iconName);

}  // namespace veltrane::app
