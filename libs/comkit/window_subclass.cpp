#include "libs/comkit/window_subclass.h"

#include <commctrl.h>

#include <utility>

namespace comkit {
namespace {

// One subclass id for all objects: a window carries at most one subclass
// per (procedure, id) pair, and each object attaches to one window.
constexpr UINT_PTR kSubclassId = 0x56454C54;  // "VELT"

}  // namespace

bool WindowSubclass::Attach(HWND window, Handler handler) {
    Detach();
    if (!window || !IsWindow(window)) return false;
    handler_ = std::move(handler);
    if (!SetWindowSubclass(window, &WindowSubclass::Procedure, kSubclassId, reinterpret_cast<DWORD_PTR>(this))) {
        handler_ = nullptr;
        return false;
    }
    window_ = window;
    return true;
}

void WindowSubclass::Detach() {
    if (!window_) return;
    RemoveWindowSubclass(window_, &WindowSubclass::Procedure, kSubclassId);
    window_ = nullptr;
}

LRESULT CALLBACK WindowSubclass::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                           DWORD_PTR self) {
    auto* subclass = reinterpret_cast<WindowSubclass*>(self);
    if (message == WM_NCDESTROY) {
        // The window is ending: the object must not point at it any more.
        subclass->Detach();
        return DefSubclassProc(window, message, wParam, lParam);
    }
    // A copy: the handler may detach or destroy the object.
    Handler handler = subclass->handler_;
    if (handler) {
        if (std::optional<LRESULT> answer = handler(window, message, wParam, lParam)) return *answer;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace comkit
