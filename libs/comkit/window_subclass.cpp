#include "libs/comkit/window_subclass.h"

#include <commctrl.h>

#include <utility>

namespace comkit {
namespace {

// A window carries one subclass per (procedure, id) pair. Every object gets
// its own id (its address: live objects never share one, and an object
// holds at most one link), so several objects on one window each keep their
// own link and removing one, in any order, takes out only that link.
UINT_PTR SubclassId(const WindowSubclass* object) {
    return reinterpret_cast<UINT_PTR>(object);
}

}  // namespace

bool WindowSubclass::Attach(HWND window, Handler handler) {
    Detach();
    if (!window || !IsWindow(window)) return false;
    handler_ = std::move(handler);
    if (!SetWindowSubclass(window, &WindowSubclass::Procedure, SubclassId(this), reinterpret_cast<DWORD_PTR>(this))) {
        handler_ = nullptr;
        return false;
    }
    window_ = window;
    return true;
}

void WindowSubclass::Detach() {
    if (!window_) return;
    RemoveWindowSubclass(window_, &WindowSubclass::Procedure, SubclassId(this));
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
