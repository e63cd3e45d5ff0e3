#include "libs/forms/window_base.h"

#include <utility>

namespace forms {
namespace {

// The module this code is linked into (a program or a component library):
// each module registers its own classes, so a class never routes to the
// procedure of another library, which may be unloaded.
HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

}  // namespace

WindowBase::~WindowBase() { DestroyQuietly(); }

bool WindowBase::RegisterWindowClass(const wchar_t* className, UINT classStyle, HCURSOR cursor, HICON icon) {
    HINSTANCE instance = ThisModule();
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    if (GetClassInfoExW(instance, className, &existing)) {
        if (existing.lpfnWndProc == &WindowBase::Procedure) return true;
        // Left by an earlier load of this library at another address.
        UnregisterClassW(className, instance);
    }
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = classStyle;
    windowClass.lpfnWndProc = &WindowBase::Procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = cursor ? cursor : LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = icon;
    windowClass.lpszClassName = className;
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool WindowBase::CreateBoundWindow(const WindowCreation& creation) {
    if (window_ || !creation.className) return false;
    // The window stores `this` at WM_NCCREATE (Procedure), so messages sent
    // during creation already reach the object.
    return CreateWindowExW(creation.exStyle, creation.className, creation.caption, creation.style, creation.left,
                           creation.top, creation.width, creation.height, creation.parent, creation.menuOrId,
                           ThisModule(), this) != nullptr &&
           window_ != nullptr;
}

void WindowBase::DestroyQuietly() {
    HWND window = std::exchange(window_, nullptr);
    if (!window) return;
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
}

LRESULT CALLBACK WindowBase::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* object = static_cast<WindowBase*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        if (object) {
            object->window_ = window;
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
        }
    }
    auto* object = reinterpret_cast<WindowBase*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!object) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The last message of the window: the object forgets it afterwards.
        LRESULT result = object->HandleMessage(window, message, wParam, lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        if (object->window_ == window) object->window_ = nullptr;
        return result;
    }
    return object->HandleMessage(window, message, wParam, lParam);
}

}  // namespace forms
