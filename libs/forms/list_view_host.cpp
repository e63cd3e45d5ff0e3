/*
 * Wraps a native report list and turns its raw button messages into a fixed sequence of callbacks.
 * Create makes the window and then hooks it, so Message runs ahead of the list and decides when
 * DefSubclassProc lets the list act. pressInProgress_ links a press to its release: the branch
 * that clears it raises ItemClick and MouseUp, so one press gives them once. Handlers and the
 * list's own processing can destroy the window, hence the IsWindow tests.
 */
#include "libs/forms/list_view_host.h"

#include "libs/forms/font_object.h"
#include "libs/forms/mouse_args.h"

#include <commctrl.h>

#include <utility>

namespace forms {

namespace {

short ButtonOf(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: return 1;
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK: return 2;
    default: return 4;
    }
}

}  // namespace

bool ListViewHost::Create(HWND parent, const RECT& place, DWORD style, DWORD exStyle) {
    if (list_ || !parent) return false;
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&init);
    list_ = veltrane::win32::ScopedWindow(CreateWindowExW(0, WC_LISTVIEWW, L"",
                                                WS_CHILD | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | style,
                                                place.left, place.top, place.right - place.left,
                                                place.bottom - place.top, parent, nullptr, GetModuleHandleW(nullptr),
                                                nullptr));
    if (!list_) return false;
    // The same bits serve as mask and value, so only the given styles are switched on and the
    // others stay as they are.
    if (exStyle) SendMessageW(list_.get(), LVM_SETEXTENDEDLISTVIEWSTYLE, exStyle, exStyle);
    // The callback holds a raw this, so the host must stay at one address while hooked; the
    // destructor detaches before list_ goes.
    return hook_.Attach(list_.get(), [this](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        return Message(window, message, wParam, lParam);
    });
}

void ListViewHost::Move(const Placement& place) { MoveTo(list_.get(), place); }

void ListViewHost::SetVisible(bool visible) {
    if (list_) ShowWindow(list_.get(), visible ? SW_SHOWNA : SW_HIDE);
}

void ListViewHost::SetFont(comkit::ComPtr<IFontDisp> font) {
    if (!list_ || !font) return;
    font_ = std::move(font);
    SendMessageW(list_.get(), WM_SETFONT, reinterpret_cast<WPARAM>(GdiFontOf(font_.Get())), TRUE);
}

// The message gives a zero-based row or -1, and it also finds rows under the columns after the
// first. Adding 1 keeps 0 free for none: row 0 becomes 1, while a point on empty space gives 0.
int ListViewHost::ItemAt(POINT at) const {
    LVHITTESTINFO hit{};
    hit.pt = at;
    const LRESULT item = SendMessageW(list_.get(), LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    return item >= 0 && (hit.flags & LVHT_ONITEM) ? static_cast<int>(item) + 1 : 0;
}

std::optional<LRESULT> ListViewHost::Message(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: {
        const short button = ButtonOf(message);
        // The casts to short keep the sign: a low word of 65531 is -5, a point left of the window.
        const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (onMouseDown) onMouseDown(MouseArgsOf(button, wParam, lParam));
        if (!IsWindow(window)) return 0;
        // Set before the list acts, because the release can be dispatched inside the call below;
        // that nested message clears the flag, and the test after the call sees it.
        pressInProgress_ = true;
        // The list selects the item and may run its drag loop here, which
        // takes the release away from this window.
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        if (!IsWindow(window) || !pressInProgress_) return result;  // the release came and was handled
        const int key = button == 1 ? VK_LBUTTON : VK_RBUTTON;
        if (GetCapture() == window || GetKeyState(key) < 0) return result;  // the release is still to come
        // Cleared before the handlers run, so a release that still turns up later raises nothing
        // more.
        pressInProgress_ = false;
        const int item = ItemAt(at);
        if (item && onItemClick) onItemClick(item);
        // No release message exists here, so the point is that of the press and the key flags are
        // 0: Shift and Ctrl are not reported, while Alt is still read from the keyboard.
        if (onMouseUp) onMouseUp(MouseArgsOf(button, 0, lParam));
        return result;
    }
    case WM_LBUTTONUP: case WM_RBUTTONUP: {
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        // A release without a recorded press raises nothing. The second release of a double click
        // is such a case, since WM_LBUTTONDBLCLK does not set the flag.
        if (!std::exchange(pressInProgress_, false) || !IsWindow(window)) return result;
        const short button = ButtonOf(message);
        const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const int item = ItemAt(at);
        if (item && onItemClick) onItemClick(item);
        if (onMouseUp) onMouseUp(MouseArgsOf(button, wParam, lParam));
        return result;
    }
    case WM_LBUTTONDBLCLK: {
        // The platform treats the second press as a press too.
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        if (IsWindow(window) && onDblClick) onDblClick();
        return result;
    }
    default:
        return std::nullopt;
    }
}

}  // namespace forms
