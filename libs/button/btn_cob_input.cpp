// The button's input rules: mouse, keyboard, focus, and what the window
// subclasses report (mouse enter and leave, the form's activation).
#include "libs/button/btn_cob.h"

#include "libs/controls/mouse_pointers.h"
#include "libs/win32/message_pump.h"

#include <commctrl.h>
#include <windowsx.h>

namespace orbrin {
namespace {

using veltrane::controls::KeyEvent;
using veltrane::controls::MouseEvent;

constexpr short kLeftButton = 1;
constexpr short kAltShift = 4;

short ShiftNow() {
    short shift = 0;
    if (GetKeyState(VK_SHIFT) < 0) shift |= 1;
    if (GetKeyState(VK_CONTROL) < 0) shift |= 2;
    if (GetKeyState(VK_MENU) < 0) shift |= kAltShift;
    return shift;
}

bool HasExport(const char* function, const wchar_t* module) {
    HMODULE loaded = GetModuleHandleW(module);
    if (loaded) return GetProcAddress(loaded, function) != nullptr;
    loaded = LoadLibraryW(module);
    if (!loaded) return false;
    const bool found = GetProcAddress(loaded, function) != nullptr;
    FreeLibrary(loaded);
    return found;
}

}  // namespace

// ---------------------------------------------------------------- mouse

void BtnCob::SurfaceMouse(MouseEvent kind, short button, short shift, float x, float y) {
    switch (kind) {
    case MouseEvent::Down: MouseDown(button, shift, x, y); break;
    case MouseEvent::Move: MouseMove(button, shift, x, y); break;
    case MouseEvent::Up: MouseUp(button, shift, x, y); break;
    }
}

void BtnCob::MouseDown(short button, short shift, float x, float y) {
    downButton_ = button, downShift_ = shift, downX_ = x, downY_ = y;
    if (button != kLeftButton) return;  // other buttons raise nothing
    focused_ = true;
    mouseIsDown_ = true;
    if (mouseIsOver_ && drawState_ != eStateDown) drawState_ = eStateDown;
    RedrawAll();
    RelayMouse(MouseEvent::Down, button, shift, x, y);
}

void BtnCob::MouseMove(short button, short shift, float x, float y) {
    const HWND own = Surface().Window();
    POINT cursor{};
    GetCursorPos(&cursor);
    if (WindowFromPoint(cursor) != own) {
        mouseIsOver_ = false;
        // With the space bar held (and the capture taken) the button keeps
        // quiet, as it does for the mouse-leave notice.
        if (!spaceIsDown_) RaiseSimple(kMouseLeave);
    }
    RequestLeaveNotice(own);
    if (mouseIsOver_) {
        if (mouseIsDown_) {
            drawState_ = eStateDown;
        } else if (!spaceIsDown_) {
            drawState_ = eStateOver;
        }
        RedrawAll();
    }
    RelayMouse(MouseEvent::Move, button, shift, x, y);
}

void BtnCob::MouseUp(short button, short shift, float x, float y) {
    if (button == kLeftButton) {
        mouseIsDown_ = false;
        const veltrane::controls::ControlSurface& surface = Surface();
        // Strictly inside: the first row and column do not count.
        if (x > 0 && y > 0 && x < surface.ClientWidth() && y < surface.ClientHeight()) {
            if (checkBoxMode_) value_ = !value_;
            RedrawAll();
            RaiseSimple(kClick);
        }
    }
    RelayMouse(MouseEvent::Up, button, shift, x, y);
}

void BtnCob::DoubleClick() {
    if (downButton_ != kLeftButton) return;
    SetCapture(Surface().Window());
    drawState_ = eStateDown;
    RedrawAll();
    MouseDown(downButton_, downShift_, downX_, downY_);
    RaiseSimple(kDblClick);
}

// ---------------------------------------------------------------- keyboard

void BtnCob::SurfaceKey(KeyEvent kind, short keyCode, short shift) {
    if (kind == KeyEvent::Down) {
        KeyDown(keyCode, shift);
    } else {
        KeyUp(keyCode, shift);
    }
}

void BtnCob::KeyDown(short keyCode, short shift) {
    const HWND own = Surface().Window();
    switch (keyCode) {
    case VK_RETURN: RaiseSimple(kClick); break;
    case VK_SPACE:
        if (!mouseIsDown_) {
            if (shift == kAltShift) return;  // Alt+space is the system's
            spaceIsDown_ = true;
            if (checkBoxMode_) {
                value_ = !value_;
                RedrawAll();
            } else if (drawState_ != eStateDown) {
                drawState_ = eStateDown;
                RedrawAll();
            }
        }
        if (GetCapture() != own) {
            ReleaseCapture();
            SetCapture(own);
        }
        break;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        const bool forward = keyCode == VK_RIGHT || keyCode == VK_DOWN;
        if (!Site() || FAILED(Site()->MoveFocus(forward ? VARIANT_TRUE : VARIANT_FALSE))) {
            if (HWND next = GetNextDlgTabItem(GetParent(own), own, !forward)) SetFocus(next);
        }
        break;
    }
    default: break;
    }
    RelayKey(KeyEvent::Down, keyCode, shift);
    // Escape belongs to the form's cancel button, wherever the focus is.
    if (keyCode == VK_ESCAPE && IsWindow(own)) {
        if (HWND form = GetAncestor(own, GA_ROOT); form && form != own) SendMessageW(form, WM_KEYDOWN, VK_ESCAPE, 0);
    }
}

void BtnCob::KeyUp(short keyCode, short shift) {
    if (keyCode != VK_SPACE) return;
    const HWND own = Surface().Window();
    bool click = true;
    if (mouseIsOver_) {
        drawState_ = mouseIsDown_ ? eStateDown : eStateOver;
        click = !mouseIsDown_;
    } else {
        drawState_ = eStateNormal;
    }
    RedrawAll();
    if (click) RaiseSimple(kClick);
    if (GetCapture() != own) {
        SetCapture(own);
    } else {
        ReleaseCapture();
    }
    RelayKey(KeyEvent::Up, keyCode, shift);
    spaceIsDown_ = false;
    mouseIsDown_ = false;
}

HRESULT BtnCob::AccessKeyPressed(SHORT keyCode) {
    if (!enabled_) return S_OK;
    comkit::ComPtr<IUnknown> hold(static_cast<IHostedControl*>(this));
    if (spaceIsDown_) {
        spaceIsDown_ = false;
        mouseIsDown_ = false;
    }
    if (checkBoxMode_) {
        if (keyCode == VK_ESCAPE || keyCode == VK_RETURN) return S_OK;
        const bool wasOn = value_;
        value_ = !value_;
        if (wasOn) drawState_ = eStateNormal;
        RedrawAll();
    }
    // Let the pending messages (the redraw) through before the handler runs.
    veltrane::win32::DoEvents();
    RaiseSimple(kClick);
    return S_OK;
}

// ---------------------------------------------------------------- focus

void BtnCob::SurfaceFocus(bool gained) {
    if (gained) {
        focused_ = true;
        RedrawAll();
        return;
    }
    focused_ = mouseIsDown_ = spaceIsDown_ = false;
    drawState_ = mouseIsOver_ ? eStateOver : eStateNormal;
    RedrawAll();
    if (shownAsDefault_) RedrawAll();
}

std::optional<LRESULT> BtnCob::SurfaceMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        // The second press of a double click is the double click alone.
        DoubleClick();
        return 0;
    case WM_SYSKEYDOWN:
        // Alt with a key: KeyDown as for any key (Alt+space raises none),
        // then the system's handling (which routes access keys to the form).
        KeyDown(static_cast<short>(wParam), ShiftNow());
        return std::nullopt;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT && mousePointer_ == veltrane::controls::kPointerCustom && mouseIcon_) {
            if (comkit::ComPtr<IPicture> icon = mouseIcon_.As<IPicture>(IID_IPicture)) {
                OLE_HANDLE handle = 0;
                if (SUCCEEDED(icon->get_Handle(&handle)) && handle) {
                    SetCursor(reinterpret_cast<HCURSOR>(static_cast<UINT_PTR>(handle)));
                    return TRUE;
                }
            }
        }
        return std::nullopt;
    default: return std::nullopt;
    }
}

void BtnCob::RaiseSimple(DISPID id) {
    DISPPARAMS none{};
    comkit::ComPtr<IUnknown> hold(static_cast<IHostedControl*>(this));
    Fire(id, none);
}

// ---------------------------------------------------------------- subclasses

void BtnCob::StartTracking() {
    leaveTracking_ = HasExport("TrackMouseEvent", L"user32.dll") || HasExport("_TrackMouseEvent", L"comctl32.dll");
    if (!leaveTracking_) return;
    const HWND own = Surface().Window();
    // The form's top-level window, also for a button on a container page.
    LONG formHandle = 0;
    UINT activation = WM_ACTIVATE;
    if (Site() && SUCCEEDED(Site()->FormWindow(&formHandle)) && formHandle) {
        formWindow_ = reinterpret_cast<HWND>(static_cast<LONG_PTR>(formHandle));
    } else {
        // A site that cannot say: its top-level window, which may be an MDI child's frame.
        formWindow_ = GetAncestor(GetParent(own), GA_ROOT);
        activation = WM_NCACTIVATE;
    }
    // Without its own link the button hears no enter or leave: it asks for none.
    leaveTracking_ = ownLink_.Attach(own, [this](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        return Watched(window, message, wParam, lParam, WM_MOUSEMOVE, WM_MOUSELEAVE);
    });
    const bool watchingForm =
        formLink_.Attach(formWindow_, [this, activation](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
            return Watched(window, message, wParam, lParam, activation, activation);
        });
    // A form it cannot watch counts as active, so focus still shows.
    formActive_ = !watchingForm || GetActiveWindow() == formWindow_;
}

void BtnCob::StopTracking() {
    formLink_.Detach();
    ownLink_.Detach();
}

// A watched message goes to the window's own procedure first, then to
// SubclassCallback (through the interface, as any caller would).
std::optional<LRESULT> BtnCob::Watched(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT first,
                                       UINT second) {
    if (message != first && message != second) return std::nullopt;
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    comkit::ComPtr<_BtnCob> self(static_cast<_BtnCob*>(this));
    VARIANT_BOOL handled = VARIANT_FALSE;
    LONG answer = static_cast<LONG>(result);
    LONG handle = static_cast<LONG>(reinterpret_cast<LONG_PTR>(window));
    LONG number = static_cast<LONG>(message);
    LONG first32 = static_cast<LONG>(wParam);
    LONG second32 = static_cast<LONG>(lParam);
    // A callback that fails leaves the window's own answer standing.
    if (FAILED(self->SubclassCallback(VARIANT_FALSE, &handled, &answer, &handle, &number, &first32, &second32)))
        return result;
    return answer == static_cast<LONG>(result) ? result : static_cast<LRESULT>(answer);
}

HRESULT BtnCob::SubclassCallback(VARIANT_BOOL, VARIANT_BOOL* handled, LONG* result, LONG* window, LONG* message,
                                 LONG* wParam, LONG*) {
    if (!handled || !result || !window || !message || !wParam) return E_POINTER;
    switch (static_cast<UINT>(*message)) {
    case WM_ACTIVATE:
    case WM_NCACTIVATE: FormActivation(LOWORD(*wParam) != 0); break;
    case WM_MOUSEMOVE:
        if (!mouseIsOver_) {
            mouseIsOver_ = true;
            RequestLeaveNotice(reinterpret_cast<HWND>(static_cast<LONG_PTR>(*window)));
            if (!spaceIsDown_) drawState_ = eStateOver;
            RedrawAll();
            RaiseSimple(kMouseEnter);
        }
        break;
    case WM_MOUSELEAVE:
        mouseIsOver_ = false;
        if (!spaceIsDown_) {
            // With the space bar held the button keeps its look and says nothing.
            if (enabled_) drawState_ = eStateNormal;
            RedrawAll();
            RaiseSimple(kMouseLeave);
        }
        break;
    default: break;
    }
    return S_OK;
}

void BtnCob::FormActivation(bool active) {
    if (active) {
        formActive_ = true;
        RedrawAll();
        if (shownAsDefault_) RedrawAll();
        return;
    }
    mouseIsDown_ = spaceIsDown_ = focused_ = formActive_ = false;
    drawState_ = eStateNormal;
    RedrawAll();
}

void BtnCob::RequestLeaveNotice(HWND window) {
    if (!leaveTracking_ || !window) return;
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, window, 0};
    TrackMouseEvent(&track);
}

}  // namespace orbrin
