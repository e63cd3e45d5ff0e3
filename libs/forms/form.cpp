#include "libs/forms/form.h"

#include "libs/forms/font_object.h"

namespace forms {

Form::Form() : font_(MakeFont(L"Segoe UI", 9)) {}

Form::~Form() {
    // A form destroyed without Unload still removes its window and controls,
    // but raises no events: the derived part is already gone.
    DestroyControls();
    if (window_) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

bool Form::RegisterClassOnce() {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (GetClassInfoExW(instance, ClassName(), &existing)) return true;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &Form::Procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = ClassName();
    return RegisterClassExW(&windowClass) != 0;
}

bool Form::Load(const std::wstring& caption, int width, int height, DWORD style) {
    if (window_) return true;
    if (!RegisterClassOnce()) return false;
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    if (!CreateWindowExW(0, ClassName(), caption.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                         frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                         GetModuleHandleW(nullptr), this))
        return false;
    surface_.Resize(ScaleWidth(), ScaleHeight());
    Cls();
    OnLoad();
    return true;
}

void Form::Show() {
    if (!window_) return;
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
}

void Form::Hide() {
    if (window_) ShowWindow(window_, SW_HIDE);
}

void Form::ShowModal(HWND owner) {
    if (!window_) return;
    if (owner) {
        SetWindowLongPtrW(window_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
        EnableWindow(owner, FALSE);
    }
    Show();
    modalRunning_ = true;
    MSG message;
    while (modalRunning_ && window_ && IsWindowVisible(window_)) {
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    modalRunning_ = false;
    if (owner) {
        // Enabled before this form goes, so the platform activates the owner.
        EnableWindow(owner, TRUE);
        SetActiveWindow(owner);
    }
}

bool Form::Unload(UnloadMode mode) {
    if (!window_) return true;
    if (OnQueryUnload(mode)) return false;
    OnUnload();
    modalRunning_ = false;
    DestroyControls();
    for (auto& [id, handler] : timers_) ::KillTimer(window_, id);
    timers_.clear();
    HWND window = std::exchange(window_, nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
    return true;
}

int Form::ScaleWidth() const {
    RECT client{};
    if (window_) GetClientRect(window_, &client);
    return client.right;
}

int Form::ScaleHeight() const {
    RECT client{};
    if (window_) GetClientRect(window_, &client);
    return client.bottom;
}

void Form::Cls() { surface_.Clear(backColor_); }

void Form::Refresh() {
    if (window_) InvalidateRect(window_, nullptr, FALSE);
}

void Form::SetBackColor(COLORREF colour) {
    backColor_ = colour;
    Cls();
    Refresh();
}

void Form::SetForeColor(COLORREF colour) {
    foreColor_ = colour;
    if (surface_.Dc()) SetTextColor(surface_.Dc(), colour);
}

void Form::SetFont(comkit::ComPtr<IFontDisp> font) {
    if (font) font_ = std::move(font);
}

int Form::TextWidth(const std::wstring& text) {
    SIZE size{};
    HGDIOBJ previous = SelectObject(surface_.Dc(), GdiFontOf(font_.Get()));
    GetTextExtentPoint32W(surface_.Dc(), text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(surface_.Dc(), previous);
    return size.cx;
}

int Form::TextHeight(const std::wstring& text) {
    SIZE size{};
    HGDIOBJ previous = SelectObject(surface_.Dc(), GdiFontOf(font_.Get()));
    GetTextExtentPoint32W(surface_.Dc(), text.empty() ? L"Ag" : text.c_str(),
                          text.empty() ? 2 : static_cast<int>(text.size()), &size);
    SelectObject(surface_.Dc(), previous);
    return size.cy;
}

HostedControl* Form::AddControl(const std::wstring& progId, const std::wstring& name, int index,
                                RECT twipsPlacement, PropertyBag* stored) {
    if (!window_ || controls_.count({name, index})) return nullptr;
    comkit::ComPtr<HostedControl> control = HostedControl::Create(*this, progId, name, index, twipsPlacement);
    if (!control) return nullptr;
    const bool ready = stored ? control->Load(*stored) : SUCCEEDED(control->Control()->InitProperties());
    if (!ready) {
        control->Destroy();
        return nullptr;
    }
    HostedControl* raw = control.Get();
    controls_[{name, index}] = std::move(control);
    return raw;
}

HostedControl* Form::Control(const std::wstring& name, int index) const {
    auto found = controls_.find({name, index});
    return found == controls_.end() ? nullptr : found->second.Get();
}

void Form::RemoveControl(const std::wstring& name, int index) {
    auto found = controls_.find({name, index});
    if (found == controls_.end()) return;
    found->second->Destroy();
    controls_.erase(found);
}

void Form::DestroyControls() {
    for (auto& [key, control] : controls_) control->Destroy();
    controls_.clear();
}

bool Form::SetTimer(UINT id, UINT intervalMs, std::function<void()> onTick) {
    if (!window_ || !::SetTimer(window_, id, intervalMs, nullptr)) return false;
    timers_[id] = std::move(onTick);
    return true;
}

void Form::KillTimer(UINT id) {
    if (window_) ::KillTimer(window_, id);
    timers_.erase(id);
}

void Form::SetMousePointer(LPCWSTR cursor) {
    mousePointer_ = cursor;
    SetCursor(LoadCursorW(nullptr, cursor ? cursor : IDC_ARROW));
}

std::wstring Form::AmbientDisplayName(const HostedControl& control) const {
    // The name the control goes by in its form, as a new control's caption;
    // a member of a control array carries its index.
    return control.Index() < 0 ? control.Name() : control.Name() + L"(" + std::to_wstring(control.Index()) + L")";
}

LRESULT CALLBACK Form::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<Form*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form) return DefWindowProcW(window, message, wParam, lParam);
    return form->Handle(window, message, wParam, lParam);
}

LRESULT Form::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (std::optional<LRESULT> answer = OnMessage(message, wParam, lParam)) return *answer;
    switch (message) {
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) OnActivate();
        break;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) {
            surface_.Resize(LOWORD(lParam), HIWORD(lParam));
            OnResize();
        }
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the surface covers the whole client area
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window_, &paint);
        surface_.PaintTo(dc, paint.rcPaint);
        EndPaint(window_, &paint);
        return 0;
    }
    case WM_PRINTCLIENT: {
        RECT all{0, 0, surface_.Width(), surface_.Height()};
        surface_.PaintTo(reinterpret_cast<HDC>(wParam), all);
        return 0;
    }
    case WM_TIMER:
        if (auto found = timers_.find(static_cast<UINT>(wParam)); found != timers_.end()) {
            std::function<void()> handler = found->second;  // it may kill its own timer
            handler();
        }
        return 0;
    case WM_SETCURSOR:
        if (mousePointer_ && LOWORD(lParam) == HTCLIENT) {
            SetCursor(LoadCursorW(nullptr, mousePointer_));
            return TRUE;
        }
        break;
    case WM_CLOSE:
        Unload(UnloadMode::FormControlMenu);
        return 0;
    case WM_NCDESTROY:
        window_ = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace forms
