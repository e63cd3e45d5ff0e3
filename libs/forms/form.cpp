#include "libs/forms/form.h"

#include "libs/forms/font_object.h"
#include "libs/forms/twips.h"

#include <algorithm>
#include <vector>

namespace forms {

namespace {

// The font every form starts from, at each load.
comkit::ComPtr<IFontDisp> DesignFont() { return MakeFont(L"Segoe UI", 9); }

}  // namespace

Form::Form() : font_(DesignFont()) {}

Form::~Form() {
    // A form destroyed without Unload still removes its window and controls,
    // but raises no events: the derived part is already gone.
    DestroyControls();
    DestroyQuietly();
}

template <typename Raise>
void Form::Tell(Raise raise) {
    // A listener may remove itself (or another) while it is told.
    const std::vector<FormEvents*> listeners = listeners_;
    for (FormEvents* listener : listeners)
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) raise(*listener);
}

void Form::AddEventListener(FormEvents& listener) {
    if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end()) listeners_.push_back(&listener);
}

void Form::RemoveEventListener(FormEvents& listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), &listener), listeners_.end());
}

bool Form::Load(const std::wstring& caption, int width, int height, const FormOptions& options) {
    if (Window()) return true;
    if (!RegisterWindowClass(ClassName(), CS_DBLCLKS)) return false;
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, options.style, FALSE, options.exStyle);
    WindowCreation creation;
    creation.className = ClassName();
    creation.caption = caption.c_str();
    creation.style = options.style & ~WS_VISIBLE;
    creation.exStyle = options.exStyle;
    if (options.position) {
        creation.left = options.position->x;
        creation.top = options.position->y;
    }
    creation.width = frame.right - frame.left;
    creation.height = frame.bottom - frame.top;
    creation.parent = options.owner;
    if (!CreateBoundWindow(creation)) return false;
    labels_.SetContainer(Window());
    // A form loaded again starts as at its first load: the text routine
    // changes the form's font in place, and the controls take it as theirs.
    font_ = DesignFont();
    surface_.Resize(ScaleWidth(), ScaleHeight());
    Cls();
    // Resize comes after Load, as the forms are written around; the sizes
    // the window gets while it is created are already on the surface.
    loadRaised_ = true;
    OnLoad();
    Tell([this](FormEvents& listener) { listener.FormLoad(*this); });
    return Window() != nullptr;
}

void Form::Show() {
    if (!Window()) return;
    ShowWindow(Window(), SW_SHOW);
    UpdateWindow(Window());
}

void Form::Hide() {
    if (Window()) ShowWindow(Window(), SW_HIDE);
}

void Form::ShowModal(HWND owner) {
    if (!Window()) return;
    if (owner) {
        SetWindowLongPtrW(Window(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
        EnableWindow(owner, FALSE);
    }
    Show();
    modalRunning_ = true;
    MSG message;
    // A minimized form stays modal: only hiding or unloading ends the show.
    while (modalRunning_ && Window() && IsWindowVisible(Window())) {
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    modalRunning_ = false;
    if (owner && IsWindow(owner)) {
        // Enabled before this form goes, so the platform activates the owner.
        EnableWindow(owner, TRUE);
        SetActiveWindow(owner);
    }
}

bool Form::Unload(UnloadMode mode) {
    if (!Window()) return true;
    bool cancel = OnQueryUnload(mode);
    Tell([&](FormEvents& listener) { listener.FormQueryUnload(*this, mode, cancel); });
    if (cancel || !Window()) return false;
    OnUnload();
    Tell([this](FormEvents& listener) { listener.FormUnload(*this); });
    modalRunning_ = false;
    DestroyControls();
    for (auto& [id, handler] : timers_) ::KillTimer(Window(), id);
    timers_.clear();
    DestroyQuietly();
    loadRaised_ = false;
    return true;
}

bool Form::Visible() const { return Window() && IsWindowVisible(Window()); }

namespace {

RECT WindowRectOf(HWND window) {
    RECT rect{};
    if (window) GetWindowRect(window, &rect);
    return rect;
}

}  // namespace

LONG Form::Left() const { return PixelsToTwipsX(WindowRectOf(Window()).left); }
LONG Form::Top() const { return PixelsToTwipsY(WindowRectOf(Window()).top); }
LONG Form::Width() const {
    const RECT rect = WindowRectOf(Window());
    return PixelsToTwipsX(rect.right - rect.left);
}
LONG Form::Height() const {
    const RECT rect = WindowRectOf(Window());
    return PixelsToTwipsY(rect.bottom - rect.top);
}

void Form::Move(LONG left, LONG top, std::optional<LONG> width, std::optional<LONG> height) {
    if (!Window()) return;
    const RECT rect = WindowRectOf(Window());
    const int widthPixels = width ? TwipsToPixelsX(*width) : rect.right - rect.left;
    const int heightPixels = height ? TwipsToPixelsY(*height) : rect.bottom - rect.top;
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (!width && !height) flags |= SWP_NOSIZE;
    SetWindowPos(Window(), nullptr, TwipsToPixelsX(left), TwipsToPixelsY(top), (std::max)(widthPixels, 0),
                 (std::max)(heightPixels, 0), flags);
}

WindowState Form::State() const {
    if (!Window()) return WindowState::Normal;
    if (IsIconic(Window())) return WindowState::Minimized;
    if (IsZoomed(Window())) return WindowState::Maximized;
    return WindowState::Normal;
}

void Form::SetState(WindowState state) {
    if (!Window() || state == State()) return;
    const int command = state == WindowState::Minimized   ? SW_MINIMIZE
                        : state == WindowState::Maximized ? SW_MAXIMIZE
                                                          : SW_RESTORE;
    ShowWindow(Window(), command);
}

bool Form::Enabled() const { return Window() && IsWindowEnabled(Window()); }

void Form::SetEnabled(bool enabled) {
    if (Window()) EnableWindow(Window(), enabled);
}

std::wstring Form::Caption() const {
    if (!Window()) return {};
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(Window())) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(Window(), text.data(), static_cast<int>(text.size()))));
    return text;
}

void Form::SetCaption(const std::wstring& caption) {
    if (Window()) SetWindowTextW(Window(), caption.c_str());
}

int Form::ScaleWidth() const {
    RECT client{};
    if (Window()) GetClientRect(Window(), &client);
    return client.right;
}

int Form::ScaleHeight() const {
    RECT client{};
    if (Window()) GetClientRect(Window(), &client);
    return client.bottom;
}

void Form::Cls() { surface_.Clear(backColor_); }

void Form::Refresh() {
    if (Window()) InvalidateRect(Window(), nullptr, FALSE);
}

void Form::SetBackColor(COLORREF colour) {
    backColor_ = colour;
    Cls();
    Refresh();
    // A control that fails the notice only keeps its old look until it
    // redraws; the form's colour has changed either way, so nothing to undo.
    for (auto& [key, control] : controls_) static_cast<void>(control->NotifyAmbientChanged(L"BackColor"));
}

void Form::SetForeColor(COLORREF colour) {
    foreColor_ = colour;
    if (surface_.Dc()) SetTextColor(surface_.Dc(), colour);
}

void Form::SetFont(comkit::ComPtr<IFontDisp> font) {
    if (font) font_ = std::move(font);
}

int Form::TextWidth(const std::wstring& text) { return MeasureText(surface_.Dc(), font_.Get(), text).cx; }

int Form::TextHeight(const std::wstring& text) { return MeasureText(surface_.Dc(), font_.Get(), text).cy; }

HostedControl* Form::AddControl(const std::wstring& progId, const std::wstring& name, int index,
                                RECT twipsPlacement, PropertyBag* stored, HWND parent) {
    if (!Window() || controls_.count({name, index})) return nullptr;
    if (parent && parent != Window() && !IsChild(Window(), parent)) return nullptr;  // not a window of this form
    comkit::ComPtr<HostedControl> control = HostedControl::Create(*this, progId, name, index, twipsPlacement, parent);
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

void Form::SetDefaultButton(HostedControl* control) {
    HostedControl* previous = std::exchange(defaultButton_, control);
    if (previous == control) return;
    // As with the back colour: a failed notice leaves only a stale look, the
    // default button has changed regardless.
    if (previous) static_cast<void>(previous->NotifyAmbientChanged(L"DisplayAsDefault"));
    if (control) static_cast<void>(control->NotifyAmbientChanged(L"DisplayAsDefault"));
}

void Form::RemoveControl(const std::wstring& name, int index) {
    auto found = controls_.find({name, index});
    if (found == controls_.end()) return;
    // The controls placed inside this one (a page's) go first, while their
    // window still exists.
    if (HWND window = found->second->Window()) {
        std::vector<std::pair<std::wstring, int>> inside;
        for (const auto& [key, control] : controls_) {
            if (control->Window() && IsChild(window, control->Window())) inside.push_back(key);
        }
        for (const auto& [childName, childIndex] : inside) RemoveControl(childName, childIndex);
        found = controls_.find({name, index});
        if (found == controls_.end()) return;
    }
    if (defaultButton_ == found->second.Get()) defaultButton_ = nullptr;
    if (cancelButton_ == found->second.Get()) cancelButton_ = nullptr;
    found->second->Destroy();
    controls_.erase(found);
}

void Form::DestroyControls() {
    defaultButton_ = cancelButton_ = nullptr;
    for (auto& [key, control] : controls_) control->Destroy();
    controls_.clear();
}

bool Form::SetTimer(UINT id, UINT intervalMs, std::function<void()> onTick) {
    if (!Window() || !::SetTimer(Window(), id, intervalMs, nullptr)) return false;
    timers_[id] = std::move(onTick);
    return true;
}

void Form::KillTimer(UINT id) {
    if (Window()) ::KillTimer(Window(), id);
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

void Form::Mouse(UINT message, WPARAM wParam, LPARAM lParam) {
    MouseArgs args;
    if (GetKeyState(VK_SHIFT) < 0) args.shift |= 1;
    if (GetKeyState(VK_CONTROL) < 0) args.shift |= 2;
    if (GetKeyState(VK_MENU) < 0) args.shift |= 4;
    args.x = static_cast<float>(static_cast<short>(LOWORD(lParam)));
    args.y = static_cast<float>(static_cast<short>(HIWORD(lParam)));
    switch (message) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: args.button = 1; break;
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK: args.button = 2; break;
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK: args.button = 4; break;
    default:
        if (wParam & MK_LBUTTON) args.button |= 1;
        if (wParam & MK_RBUTTON) args.button |= 2;
        if (wParam & MK_MBUTTON) args.button |= 4;
        break;
    }
    switch (message) {
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK: case WM_RBUTTONDBLCLK: case WM_MBUTTONDBLCLK:
        // Captured, so a drag that leaves the window still reports its moves
        // and its release.
        if (buttonsDown_ == 0) SetCapture(Window());
        buttonsDown_ |= args.button;
        OnMouseDown(args);
        Tell([&](FormEvents& listener) { listener.FormMouseDown(*this, args); });
        if (message == WM_LBUTTONDBLCLK) {
            OnDblClick();
            Tell([this](FormEvents& listener) { listener.FormDblClick(*this); });
        }
        break;
    case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_MBUTTONUP:
        buttonsDown_ &= ~args.button;
        if (buttonsDown_ == 0 && GetCapture() == Window()) ReleaseCapture();
        OnMouseUp(args);
        Tell([&](FormEvents& listener) { listener.FormMouseUp(*this, args); });
        break;
    default:
        OnMouseMove(args);
        Tell([&](FormEvents& listener) { listener.FormMouseMove(*this, args); });
        break;
    }
}

LRESULT Form::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (std::optional<LRESULT> answer = OnMessage(message, wParam, lParam)) return *answer;
    switch (message) {
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) {
            OnActivate();
            Tell([this](FormEvents& listener) { listener.FormActivate(*this); });
        }
        break;
    case WM_SIZE:
        // Resize comes for a minimized form too (its surface keeps its size).
        if (wParam != SIZE_MINIMIZED) surface_.Resize(LOWORD(lParam), HIWORD(lParam));
        if (!loadRaised_) return 0;
        OnResize();
        Tell([this](FormEvents& listener) { listener.FormResize(*this); });
        return 0;
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
    case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_MBUTTONUP:
    case WM_LBUTTONDBLCLK: case WM_RBUTTONDBLCLK: case WM_MBUTTONDBLCLK:
    case WM_MOUSEMOVE:
        Mouse(message, wParam, lParam);
        return 0;
    case WM_CAPTURECHANGED:
        buttonsDown_ = 0;
        break;
    case WM_ERASEBKGND:
        return 1;  // the surface covers the whole client area
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(Window(), &paint);
        surface_.PaintTo(dc, paint.rcPaint);
        labels_.Paint(dc);
        EndPaint(Window(), &paint);
        return 0;
    }
    case WM_PRINTCLIENT: {
        RECT all{0, 0, surface_.Width(), surface_.Height()};
        surface_.PaintTo(reinterpret_cast<HDC>(wParam), all);
        labels_.Paint(reinterpret_cast<HDC>(wParam));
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
    case WM_SYSCHAR: {
        // Alt with a control's access key, from the form or any of its controls.
        for (auto& [key, control] : controls_) {
            if (control->HasAccessKey(static_cast<wchar_t>(wParam))) {
                const comkit::ComPtr<HostedControl> hold(control);
                const auto upper = reinterpret_cast<UINT_PTR>(CharUpperW(reinterpret_cast<LPWSTR>(wParam)));
                // A key the control refuses goes on to the system's own handling.
                if (FAILED(hold->PressAccessKey(static_cast<SHORT>(upper)))) break;
                return 0;
            }
        }
        break;
    }
    case WM_KEYDOWN:
        // Enter and Escape belong to the default and cancel buttons; the
        // system has nothing to do with them, so a refusal changes nothing.
        if (wParam == VK_RETURN && defaultButton_) {
            static_cast<void>(defaultButton_->PressAccessKey(VK_RETURN));
            return 0;
        }
        if (wParam == VK_ESCAPE && cancelButton_) {
            static_cast<void>(cancelButton_->PressAccessKey(VK_ESCAPE));
            return 0;
        }
        break;
    case WM_CLOSE:
        Unload(UnloadMode::FormControlMenu);
        return 0;
    case WM_NCDESTROY:
        loadRaised_ = false;
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace forms
