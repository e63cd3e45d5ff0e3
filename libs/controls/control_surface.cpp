/*
 * Runs a child window whose picture lives in a back buffer: drawing goes into the buffer, and
 * painting only copies from it. Window messages enter at HandleMessage, which passes them to the
 * listener once ready_ is set and keeps the listener alive meanwhile. Handle lets the listener
 * answer first and then turns input into its calls. The buttonsDown_ mask ties presses, capture
 * and clicks together across messages.
 */
#include "libs/controls/control_surface.h"

#include "libs/controls/mod_controls.h"
#include "libs/forms/font_object.h"

#include <windowsx.h>

namespace veltrane::controls {
namespace {

constexpr wchar_t kClassName[] = L"VeltraneDrawnControl";

// The Shift argument of the mouse and key events: 1 Shift, 2 Ctrl, 4 Alt.
short ShiftState() {
    // GetKeyState is negative while the key is down. Shift with Alt gives 1 + 4 = 5.
    short shift = 0;
    if (GetKeyState(VK_SHIFT) < 0) shift |= 1;
    if (GetKeyState(VK_CONTROL) < 0) shift |= 2;
    if (GetKeyState(VK_MENU) < 0) shift |= 4;
    return shift;
}

}  // namespace

ControlSurface::~ControlSurface() { Destroy(); }

// Fails if a window already exists. CS_DBLCLKS is needed for the double-click messages that Handle
// deals with; without it a second press would arrive as a plain one.
bool ControlSurface::Create(HWND parent, const RECT& pixels) {
    // One class per library, shared by its controls; `this` is kept in the
    // window from its first message (WindowBase).
    if (Window() || !RegisterWindowClass(kClassName, CS_DBLCLKS)) return false;
    forms::WindowCreation creation;
    creation.className = kClassName;
    creation.style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP;
    creation.left = pixels.left;
    creation.top = pixels.top;
    creation.width = pixels.right - pixels.left;
    creation.height = pixels.bottom - pixels.top;
    creation.parent = parent;
    if (!CreateBoundWindow(creation)) return false;
    // Sized by hand because the WM_SIZE sent during creation went to the default procedure while
    // ready_ was still false.
    buffer_.Resize(ClientWidth(), ClientHeight());
    ready_ = true;
    return true;
}

void ControlSurface::Destroy() {
    // Cleared first, so messages sent while the window is being destroyed no longer reach the
    // listener.
    ready_ = false;
    DestroyQuietly();
}

// Changes only the image; Refresh is what brings it to the screen.
void ControlSurface::Clear() { buffer_.Clear(backColor_); }

void ControlSurface::Refresh() {
    // Marks the window for a later WM_PAINT. No erase is asked for, since the buffer covers the
    // area.
    if (Window()) InvalidateRect(Window(), nullptr, FALSE);
}

int ControlSurface::ClientWidth() const {
    RECT client{};
    if (Window()) GetClientRect(Window(), &client);
    return client.right;
}

int ControlSurface::ClientHeight() const {
    RECT client{};
    if (Window()) GetClientRect(Window(), &client);
    return client.bottom;
}

void ControlSurface::SetForeColor(OLE_COLOR colour) {
    foreColor_ = DrawingColour(colour);
    if (buffer_.Dc()) SetTextColor(buffer_.Dc(), foreColor_);
}

// Does not touch the image; the colour shows after the next Clear.
void ControlSurface::SetBackColor(OLE_COLOR colour) { backColor_ = DrawingColour(colour); }

void ControlSurface::SetFont(IFontDisp* font) {
    font_ = comkit::ComPtr<IFontDisp>(font);
    if (buffer_.Dc()) SelectObject(buffer_.Dc(), forms::GdiFontOf(font));
}

void ControlSurface::SetEnabled(bool enabled) {
    if (Window()) EnableWindow(Window(), enabled);
}

int ControlSurface::TextWidth(const std::wstring& text) const {
    SIZE size{};
    if (!buffer_.Dc()) return 0;
    GetTextExtentPoint32W(buffer_.Dc(), text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// An empty text is measured as "Ag", so it still has the height of a line. Without a drawing
// context the result is 0.
int ControlSurface::TextHeight(const std::wstring& text) const {
    SIZE size{};
    if (!buffer_.Dc()) return 0;
    const std::wstring measured = text.empty() ? L"Ag" : text;
    GetTextExtentPoint32W(buffer_.Dc(), measured.c_str(), static_cast<int>(measured.size()), &size);
    return size.cy;
}

// The coordinate macros keep the sign, which matters while the mouse is captured: 5 pixels left of
// the window is -5, where LOWORD would give 65531.
void ControlSurface::Mouse(MouseEvent kind, WPARAM wParam, LPARAM lParam, short button) {
    listener_.SurfaceMouse(kind, button, ShiftState(), static_cast<float>(GET_X_LPARAM(lParam)),
                           static_cast<float>(GET_Y_LPARAM(lParam)));
}

LRESULT ControlSurface::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The listener hears the window once it is made (not its creation messages).
    if (!ready_) return DefWindowProcW(window, message, wParam, lParam);
    // The control may be released by a handler of this message.
    const comkit::ComPtr<IUnknown> hold = listener_.SurfaceHold();
    // Kept as a separate call so that the hold outlasts every listener call made inside it.
    return Handle(window, message, wParam, lParam);
}

LRESULT ControlSurface::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The button of a mouse message: 1 left, 2 right, 4 middle.
    auto buttonOf = [](UINT m) -> short {
        switch (m) {
        case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: return 1;
        case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK: return 2;
        default: return 4;
        }
    };
    // Comes before the switch, so an answer replaces even painting and button tracking for that
    // message.
    if (std::optional<LRESULT> answer = listener_.SurfaceMessage(message, wParam, lParam)) return *answer;
    switch (message) {
    case WM_ERASEBKGND:
        // Reports the background as erased, which avoids a flash before WM_PAINT copies the image.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint also validates the update region; without it Windows would keep sending
        // WM_PAINT.
        HDC dc = BeginPaint(window, &paint);
        buffer_.PaintTo(dc, paint.rcPaint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_PRINTCLIENT: {
        // The persistent image as it is, for whoever asks for a copy
        // (captures, and tests reading the pixels back).
        RECT all{0, 0, buffer_.Width(), buffer_.Height()};
        buffer_.PaintTo(reinterpret_cast<HDC>(wParam), all);
        return 0;
    }
    case WM_SIZE:
        // The buffer is resized before the listener is told, so that it can redraw at the new size
        // at once.
        buffer_.Resize(LOWORD(lParam), HIWORD(lParam));
        listener_.SurfaceResized();
        return 0;
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
        // Captured, so the control hears the release outside itself too.
        if (buttonsDown_ == 0) SetCapture(window);
        // One bit per button. With left and right down the mask is 3; releasing left leaves 2 and
        // the capture stays until right is released too.
        buttonsDown_ |= buttonOf(message);
        // Only the left button takes the focus, and SetFocus notifies the listener before it hears
        // the press.
        if (message == WM_LBUTTONDOWN && GetFocus() != window) SetFocus(window);
        Mouse(MouseEvent::Down, wParam, lParam, buttonOf(message));
        return 0;
    case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_MBUTTONUP: {
        const short button = buttonOf(message);
        // Read before the bit is cleared, and before ReleaseCapture, whose WM_CAPTURECHANGED
        // resets the whole mask.
        const bool wasDown = (buttonsDown_ & button) != 0;
        buttonsDown_ &= ~button;
        if (buttonsDown_ == 0 && GetCapture() == window) ReleaseCapture();
        Mouse(MouseEvent::Up, wParam, lParam, button);
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT client{};
        GetClientRect(window, &client);
        // A click needs a left press that began here and a release inside the client area; a
        // release outside gives only the Up call. The second release of a double click passes this
        // test too, so the listener hears Click again after DblClick.
        if (wasDown && button == 1 && PtInRect(&client, at)) listener_.SurfaceClick();
        return 0;
    }
    case WM_LBUTTONDBLCLK: case WM_RBUTTONDBLCLK: case WM_MBUTTONDBLCLK:
        // The second press of a double click: MouseDown, then DblClick.
        if (buttonsDown_ == 0) SetCapture(window);
        // This message replaces the button-down message, so the press must be recorded here for
        // the release to match it.
        buttonsDown_ |= buttonOf(message);
        Mouse(MouseEvent::Down, wParam, lParam, buttonOf(message));
        if (message == WM_LBUTTONDBLCLK) listener_.SurfaceDblClick();
        return 0;
    case WM_MOUSEMOVE: {
        // Unlike Down and Up, a move reports all the held buttons added together, so left and
        // right give 3.
        short held = 0;
        if (wParam & MK_LBUTTON) held |= 1;
        if (wParam & MK_RBUTTON) held |= 2;
        if (wParam & MK_MBUTTON) held |= 4;
        Mouse(MouseEvent::Move, wParam, lParam, held);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Once the capture is lost the release may go elsewhere; forgetting the presses keeps a
        // later stray release from counting as a click.
        buttonsDown_ = 0;
        return 0;
    case WM_SETCURSOR:
        // Only the client area gets the surface's cursor; other parts fall through to the default
        // procedure.
        if (LOWORD(lParam) == HTCLIENT) {
            SetCursor(LoadCursorW(nullptr, cursor_ ? cursor_ : IDC_ARROW));
            return TRUE;
        }
        break;
    case WM_KEYDOWN:
        listener_.SurfaceKey(KeyEvent::Down, static_cast<short>(wParam), ShiftState());
        return 0;
    case WM_KEYUP:
        listener_.SurfaceKey(KeyEvent::Up, static_cast<short>(wParam), ShiftState());
        return 0;
    case WM_CHAR:
        listener_.SurfaceKeyPress(static_cast<short>(wParam));
        return 0;
    case WM_SYSCHAR:
        // Alt with a key is the form's: it routes access keys to its controls.
        if (HWND form = GetAncestor(window, GA_ROOT); form && form != window) {
            return SendMessageW(form, message, wParam, lParam);
        }
        break;
    case WM_SETFOCUS:
        listener_.SurfaceFocus(true);
        return 0;
    case WM_KILLFOCUS:
        listener_.SurfaceFocus(false);
        return 0;
    case WM_GETDLGCODE:
        // Asks the dialog keyboard handling for arrows and characters. Tab is not claimed, so it
        // can still move the focus.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace veltrane::controls
