// The one way a window of the programs keeps its object: the object's
// address goes in with the creation parameters, is stored in the window at
// WM_NCCREATE (before any other message of the window), and one message
// switch, HandleMessage, answers everything. The link is cleared when the
// window is destroyed and before the object goes, so the platform never
// calls into a dead object.
//
// Forms, the drawn controls' surfaces and the background process's hidden
// form are built on it. A window made elsewhere (or one whose own procedure
// must later be put back) is hooked with comkit::WindowSubclass instead.
#pragma once

#include <windows.h>

namespace forms {

// Where and how a window is created.
struct WindowCreation {
    const wchar_t* className = nullptr;
    const wchar_t* caption = L"";
    DWORD style = WS_OVERLAPPEDWINDOW;
    DWORD exStyle = 0;
    int left = CW_USEDEFAULT;
    int top = CW_USEDEFAULT;
    int width = CW_USEDEFAULT;
    int height = CW_USEDEFAULT;
    HWND parent = nullptr;  // the owner of a top-level window
    HMENU menuOrId = nullptr;
};

class WindowBase {
public:
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    HWND Window() const { return window_; }

protected:
    WindowBase() = default;
    // A window still there is destroyed without calling back: the derived
    // part of the object is already gone.
    virtual ~WindowBase();

    // Registers a window class that routes to HandleMessage (once per name
    // and process; a class that exists already is accepted).
    static bool RegisterWindowClass(const wchar_t* className, UINT classStyle = 0, HCURSOR cursor = nullptr,
                                    HICON icon = nullptr);
    // Creates the window bound to this object. False when a window exists
    // already or creation failed.
    bool CreateBoundWindow(const WindowCreation& creation);
    // Destroys the window without letting its last messages reach the object.
    void DestroyQuietly();

    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
};

}  // namespace forms
