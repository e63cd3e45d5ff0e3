// Routes one window's messages to one object's handler (a subclass with
// reference data instead of a generated window-procedure stub).
//
// The handler sees every message first; it returns a result to answer the
// message itself, or nothing to pass it on to the previous procedure. Any
// number of objects may subclass one window: each has its own link, and
// detaching one (in any order) removes that link only. The link is removed
// when the object goes away or the window is destroyed, so the platform
// never calls into a dead object. Attach, Detach and the
// destructor must run on the window's thread.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>

namespace comkit {

class WindowSubclass {
public:
    using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

    WindowSubclass() = default;
    ~WindowSubclass() { Detach(); }
    WindowSubclass(const WindowSubclass&) = delete;
    WindowSubclass& operator=(const WindowSubclass&) = delete;

    // Replaces any earlier attachment. False for an invalid window.
    bool Attach(HWND window, Handler handler);
    void Detach();
    HWND window() const { return window_; }

private:
    static LRESULT CALLBACK Procedure(HWND, UINT, WPARAM, LPARAM, UINT_PTR id, DWORD_PTR self);

    HWND window_ = nullptr;
    Handler handler_;
};

}  // namespace comkit
