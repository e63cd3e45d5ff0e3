/*
 * Wraps a LISTBOX window: the item and selection methods turn into LB_ messages, with LB_ERR
 * translated to false, 0, -1 or an empty string. A subclass hook sends the window's messages to
 * Message, which lets the box handle a mouse press before it calls the event handler. Before
 * Create and after Destroy there is no window, and the item and selection methods do nothing or
 * return those same values.
 */
#include "libs/forms/list_box.h"

#include "libs/forms/font_object.h"
#include "libs/forms/mouse_args.h"

#include <commctrl.h>

namespace forms {

bool ListBox::Create(HWND parent, const RECT& place) {
    if (list_ || !parent) return false;
    // There is no LBS_SORT, so LB_ADDSTRING appends at the end, and no WS_VISIBLE, so the box
    // stays hidden until SetVisible.
    list_ = veltrane::win32::ScopedWindow(CreateWindowExW(
        WS_EX_CLIENTEDGE, L"LISTBOX", L"", WS_CHILD | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
        place.left, place.top, place.right - place.left, place.bottom - place.top, parent, nullptr,
        GetModuleHandleW(nullptr), nullptr));
    if (!list_) return false;
    return hook_.Attach(list_.get(), [this](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        return Message(window, message, wParam, lParam);
    });
}

void ListBox::Destroy() {
    // The hook comes off while the window still exists.
    hook_.Detach();
    list_.Reset();
}

void ListBox::Move(const Placement& place) { MoveTo(list_.get(), place); }

void ListBox::SetVisible(bool visible) {
    if (list_) ShowWindow(list_.get(), visible ? SW_SHOWNA : SW_HIDE);
}

void ListBox::SetFont(comkit::ComPtr<IFontDisp> font) {
    if (!list_ || !font) return;
    font_ = std::move(font);
    SendMessageW(list_.get(), WM_SETFONT, reinterpret_cast<WPARAM>(GdiFontOf(font_.Get())), TRUE);
}

void ListBox::Clear() {
    if (list_) SendMessageW(list_.get(), LB_RESETCONTENT, 0, 0);
}

bool ListBox::AddItem(const std::wstring& text) {
    if (!list_) return false;
    const LRESULT at = SendMessageW(list_.get(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    return at != LB_ERR && at != LB_ERRSPACE;
}

bool ListBox::RemoveItem(int index) {
    if (!list_ || index < 0 || index >= ListCount()) return false;
    return SendMessageW(list_.get(), LB_DELETESTRING, static_cast<WPARAM>(index), 0) != LB_ERR;
}

int ListBox::ListCount() const {
    if (!list_) return 0;
    const LRESULT count = SendMessageW(list_.get(), LB_GETCOUNT, 0, 0);
    return count == LB_ERR ? 0 : static_cast<int>(count);
}

std::wstring ListBox::List(int index) const {
    if (!list_ || index < 0 || index >= ListCount()) return {};
    const LRESULT length = SendMessageW(list_.get(), LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == LB_ERR) return {};
    // LB_GETTEXTLEN leaves out the terminating null that LB_GETTEXT writes: for "Open" the length
    // is 4, the buffer holds 5, and the resize trims it back to 4.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied =
        SendMessageW(list_.get(), LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied == LB_ERR ? 0 : static_cast<size_t>(copied));
    return text;
}

int ListBox::SelectedIndex() const {
    if (!list_) return -1;
    const LRESULT index = SendMessageW(list_.get(), LB_GETCURSEL, 0, 0);
    return index == LB_ERR ? -1 : static_cast<int>(index);
}

bool ListBox::SetSelectedIndex(int index) {
    // -1 passes the range check; with an empty list it is the only index that does.
    if (!list_ || index < -1 || index >= ListCount()) return false;
    // LB_SETCURSEL answers LB_ERR for -1 too, which is a success here.
    const LRESULT result = SendMessageW(list_.get(), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    return index == -1 || result != LB_ERR;
}

std::optional<LRESULT> ListBox::Message(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: {
        // The box selects the entry first; the handler sees the new index.
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        // The box's own handling may notify the parent, which can destroy the window, so the
        // handler is called only if it still exists.
        if (IsWindow(window) && onMouseDown)
            onMouseDown(MouseArgsOf(message == WM_LBUTTONDOWN ? 1 : 2, wParam, lParam));
        return result;
    }
    case WM_LBUTTONDBLCLK: {
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        if (IsWindow(window) && onDblClick) onDblClick();
        return result;
    }
    default:
        return std::nullopt;
    }
}

}  // namespace forms
