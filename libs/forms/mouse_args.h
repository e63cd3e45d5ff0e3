// The mouse event arguments of a child control's window message: the button
// (1 left, 2 right, 4 middle), shift (1 Shift, 2 Ctrl, 4 Alt) and the point
// in pixels of the window.
#pragma once

#include "libs/forms/form.h"

#include <windows.h>

namespace forms {

inline MouseArgs MouseArgsOf(short button, WPARAM keys, LPARAM point) {
    MouseArgs args;
    args.button = button;
    if (keys & MK_SHIFT) args.shift |= 1;
    if (keys & MK_CONTROL) args.shift |= 2;
    if (GetKeyState(VK_MENU) < 0) args.shift |= 4;
    args.x = static_cast<float>(static_cast<short>(LOWORD(point)));
    args.y = static_cast<float>(static_cast<short>(HIWORD(point)));
    return args;
}

}  // namespace forms
