/*
 * Loads an icon in two system sizes and sends each to the end of a window's owner chain and to the
 * window.
 */
#include "suite/window/form_icon.h"

namespace veltrane::app {

namespace {

HWND TopmostOwner(HWND window) {
    HWND top = window;
    // A window without an owner is its own top and gets each message twice.
    for (HWND owner = GetWindow(top, GW_OWNER); owner; owner = GetWindow(top, GW_OWNER)) top = owner;
    return top;
}

void SendIcon(HWND top, HWND window, const wchar_t* iconName, WPARAM which, int cx, int cy) {
    // A failed load yields 0, and WM_SETICON with 0 removes the icon.
    const auto icon = reinterpret_cast<LPARAM>(
        LoadImageW(GetModuleHandleW(nullptr), iconName, IMAGE_ICON, GetSystemMetrics(cx), GetSystemMetrics(cy),
                   LR_SHARED));
    SendMessageW(top, WM_SETICON, which, icon);
    SendMessageW(window, WM_SETICON, which, icon);
}

}  // namespace

void SetFormIcon(HWND window, const wchar_t* iconName) {
    const HWND top = TopmostOwner(window);
    SendIcon(top, window, iconName, ICON_BIG, SM_CXICON, SM_CYICON);
    SendIcon(top, window, iconName, ICON_SMALL, SM_CXSMICON, SM_CYSMICON);
}

}  // namespace veltrane::app
