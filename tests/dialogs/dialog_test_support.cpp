/*
 * Gives the dialog tests a white popup to own their dialogs, and helpers that click a window with
 * synchronous messages, find its first visible child and read its place inside its parent.
 */
#include "tests/dialogs/dialog_test_support.h"

namespace veltrane::testing {

bool OwnerWindow::Open(int left, int top, int width, int height) {
    forms::FormOptions options;
    options.style = WS_POPUP;
    options.position = POINT{left, top};
    if (!Load(L"Owner", width, height, options)) return false;
    SetBackColor(RGB(0xFF, 0xFF, 0xFF));
    Cls();
    Refresh();
    Show();
    return true;
}

void ClickWindow(HWND window, int x, int y) {
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

HWND FirstVisibleChild(HWND window) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child)) return child;
    return nullptr;
}

RECT PlaceInParent(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    // GetWindowRect gives screen coordinates, which the null source stands for; the RECT is passed
    // as its two corner points.
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

}  // namespace veltrane::testing
