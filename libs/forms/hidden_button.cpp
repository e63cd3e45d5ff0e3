/*
 * Makes a zero-sized push button without WS_VISIBLE and, when a click handler is given, hooks it
 * so that BM_CLICK runs that handler instead of the button's own processing.
 */
#include "libs/forms/hidden_button.h"

#include <utility>

namespace forms {

bool HiddenButton::Create(HWND parent, const std::wstring& caption, std::function<void()> onClick) {
    if (button_ || !parent) return false;
    button_ = veltrane::win32::ScopedWindow(CreateWindowExW(0, L"BUTTON", caption.c_str(), WS_CHILD | BS_PUSHBUTTON, 0, 0, 0, 0,
                                                  parent, nullptr, GetModuleHandleW(nullptr), nullptr));
    if (!button_) return false;
    onClick_ = std::move(onClick);
    // Without a handler no hook is attached, and Create still succeeds.
    if (!onClick_) return true;
    return hook_.Attach(button_.get(), [this](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != BM_CLICK) return std::nullopt;
        // A copy: the handler may destroy the button.
        std::function<void()> handler = onClick_;
        if (handler) handler();
        return 0;
    });
}

}  // namespace forms
