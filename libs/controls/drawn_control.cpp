/*
 * Carries a drawn control from its surface window to its events: placement is kept in twips while
 * the window works in pixels, and surface input becomes paint states and container events. For
 * button-like controls the input first updates the held flags and the look, and only then goes out
 * through RaiseEvent. In these rules a mouse hold and a key hold exclude each other, and a timer
 * notices the pointer leaving. Create supplies the site and the window; before it and after
 * Destroy, reports are dropped and ambient values fall back to defaults.
 */
#include "libs/controls/drawn_control.h"

#include "libs/comkit/bstr.h"
#include "libs/controls/event_arguments.h"
#include "libs/controls/mod_controls.h"
#include "libs/controls/mouse_pointers.h"
#include "libs/forms/font_object.h"
#include "libs/forms/twips.h"

namespace veltrane::controls {
namespace {

// After the pointer leaves, the hover look can linger for about this long, until the next tick.
constexpr UINT kHoverIntervalMs = 50;

}  // namespace

// The timer's callback holds a bare this, so it must not outlive the object. Both steps repeat
// those of Destroy, for an object released without that call.
DrawnControl::~DrawnControl() {
    hoverTimer_.Stop();
    surface_.Destroy();
}

// Runs after the constructor, where Owns has set the mask, because a constructor could not return
// the HRESULT. Owns replaces the whole mask: kOwnsPictures alone drops the default canvas, and
// both objects need 1 | 2 = 3.
HRESULT DrawnControl::CreateOwnedObjects() {
    if (owned_ & kOwnsCanvas) {
        HRESULT made = CoCreateInstance(CLSID_PaintCanvas, nullptr, CLSCTX_INPROC_SERVER, IID__PaintCanvas,
                                        canvas_.PutVoid());
        if (FAILED(made)) return made;
    }
    if (owned_ & kOwnsPictures) {
        HRESULT made = CoCreateInstance(CLSID_ResourceBag, nullptr, CLSCTX_INPROC_SERVER, IID__ResourceBag,
                                        pictures_.PutVoid());
        if (FAILED(made)) return made;
    }
    return S_OK;
}

// ---------------------------------------------------------------- contract

HRESULT DrawnControl::Create(IControlSite* site, LONG parentHwnd, LONG left, LONG top, LONG width, LONG height) {
    if (!site) return E_POINTER;
    // A second Create is refused while a window exists; Destroy has to come first.
    if (surface_.Window()) return E_UNEXPECTED;
    parent_ = reinterpret_cast<HWND>(static_cast<LONG_PTR>(parentHwnd));
    if (!IsWindow(parent_)) return E_INVALIDARG;
    // Site and placement are set before the window exists, so a callback during its creation can
    // already read them.
    site_ = comkit::ComPtr<IControlSite>(site);
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    // The far edges are the converted origin plus the converted size, not the converted sum, so
    // rounding cannot make the pixel width depend on the position. At 15 twips to the pixel, left
    // 150 and width 1500 give edges 10 and 110.
    const RECT pixels{forms::TwipsToPixelsX(left), forms::TwipsToPixelsY(top),
                      forms::TwipsToPixelsX(left) + forms::TwipsToPixelsX(width),
                      forms::TwipsToPixelsY(top) + forms::TwipsToPixelsY(height)};
    if (!surface_.Create(parent_, pixels)) {
        // Read before site_.Reset, since releasing the site may overwrite the thread's last error.
        // An error of 0 would convert to S_OK, hence the E_FAIL below.
        const HRESULT failure = HRESULT_FROM_WIN32(GetLastError());
        site_.Reset();
        return FAILED(failure) ? failure : E_FAIL;
    }
    return S_OK;
}

HRESULT DrawnControl::Move(LONG left, LONG top, LONG width, LONG height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (surface_.Window()) {
        MoveWindow(surface_.Window(), forms::TwipsToPixelsX(left), forms::TwipsToPixelsY(top),
                   forms::TwipsToPixelsX(width), forms::TwipsToPixelsY(height), TRUE);
    }
    return S_OK;
}

// The twips are updated before SetWindowPos, because the resize it causes can call back into the
// control and read the placement.
void DrawnControl::SetSizePixels(int width, int height) {
    width_ = forms::PixelsToTwipsX(width);
    height_ = forms::PixelsToTwipsY(height);
    if (surface_.Window()) SetWindowPos(surface_.Window(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
}

bool DrawnControl::KeepMinimumSize(int width, int height) {
    const int current = surface_.ClientWidth(), currentHeight = surface_.ClientHeight();
    // Each dimension grows on its own: a minimum of 40 by 20 on a surface of 100 by 10 gives 100
    // by 20.
    if (current >= width && currentHeight >= height) return false;
    SetSizePixels(current < width ? width : current, currentHeight < height ? height : currentHeight);
    return true;
}

void DrawnControl::SizeToCaption(const std::wstring& caption, bool withPicture, LONG defaultSize) {
    // A caption 80 pixels wide wants 80 + 18 + 12 = 110, or 148 with a picture. With a defaultSize
    // of 120 the widths become 120 and 148.
    const int wanted = surface_.TextWidth(caption) + (withPicture ? 56 : 18) + 12;
    SetSizePixels(wanted > defaultSize ? wanted : static_cast<int>(defaultSize), surface_.ClientHeight());
}

HRESULT DrawnControl::GetPlacement(LONG* left, LONG* top, LONG* width, LONG* height) {
    if (!left || !top || !width || !height) return E_POINTER;
    *left = left_;
    *top = top_;
    *width = width_;
    *height = height_;
    return S_OK;
}

HRESULT DrawnControl::SetVisible(VARIANT_BOOL visible) {
    const bool wasVisible = visible_;
    visible_ = visible != VARIANT_FALSE;
    if (surface_.Window()) ShowWindow(surface_.Window(), visible_ ? SW_SHOWNA : SW_HIDE);
    // Shown runs only on the change from hidden to visible. visible_ starts true, so a first call
    // with true does not trigger it.
    if (visible_ && !wasVisible) Shown();
    return S_OK;
}

HRESULT DrawnControl::GetVisible(VARIANT_BOOL* visible) {
    if (!visible) return E_POINTER;
    *visible = comkit::ToVariantBool(visible_);
    return S_OK;
}

HRESULT DrawnControl::ParentHwnd(LONG* parent) {
    if (!parent) return E_POINTER;
    *parent = static_cast<LONG>(reinterpret_cast<LONG_PTR>(parent_));
    return S_OK;
}

HRESULT DrawnControl::Window(LONG* hwnd) {
    if (!hwnd) return E_POINTER;
    *hwnd = static_cast<LONG>(reinterpret_cast<LONG_PTR>(surface_.Window()));
    return S_OK;
}

// The timer stops first, as a tick uses the window. The site goes last, so that messages sent
// while the window is destroyed still find it.
HRESULT DrawnControl::Destroy() {
    hoverTimer_.Stop();
    surface_.Destroy();
    site_.Reset();
    return S_OK;
}

void DrawnControl::ReportChanged(const wchar_t* key) {
    if (!site_) return;
    comkit::Bstr name(key);
    site_->PropertyChanged(name.Get());
}

// ---------------------------------------------------------------- ambient values

std::wstring DrawnControl::AmbientDisplayName() const {
    comkit::Bstr name;
    if (site_) site_->AmbientDisplayName(name.Put());
    return name.Text();
}

OLE_COLOR DrawnControl::AmbientForeColor() const {
    OLE_COLOR colour = 0;
    if (site_) site_->AmbientForeColor(&colour);
    return colour;
}

OLE_COLOR DrawnControl::AmbientBackColor() const {
    OLE_COLOR colour = 0xFFFFFF;
    if (site_) site_->AmbientBackColor(&colour);
    return colour;
}

comkit::ComPtr<IFontDisp> DrawnControl::AmbientFont() const {
    comkit::ComPtr<IFontDisp> font;
    if (site_) site_->AmbientFont(font.Put());
    // Covers both a control without a site and a site that gave no font.
    if (!font) font = forms::MakeFont(L"Segoe UI", 9);
    return font;
}

// ---------------------------------------------------------------- events

void DrawnControl::RelayMouse(MouseEvent kind, short& button, short& shift, float& x, float& y) {
    const DISPID id = kind == MouseEvent::Down ? events_.mouseDown : kind == MouseEvent::Move ? events_.mouseMove
                                                                                              : events_.mouseUp;
    if (!id) return;
    EventArguments arguments{comkit::ShortRef(&button), comkit::ShortRef(&shift), comkit::SingleRef(&x),
                             comkit::SingleRef(&y)};
    RaiseEvent(id, arguments.Params());
}

// A handler's change is in keyCode when this returns. FramedText passes on the changed code, while
// SurfaceKey hands in its own copy and drops it.
void DrawnControl::RelayKey(KeyEvent kind, short& keyCode, short& shift) {
    const DISPID id = kind == KeyEvent::Down ? events_.keyDown : events_.keyUp;
    if (!id) return;
    EventArguments arguments{comkit::ShortRef(&keyCode), comkit::ShortRef(&shift)};
    RaiseEvent(id, arguments.Params());
}

void DrawnControl::RelayKeyPress(short& keyAscii) {
    if (!events_.keyPress) return;
    EventArguments arguments{comkit::ShortRef(&keyAscii)};
    RaiseEvent(events_.keyPress, arguments.Params());
}

void DrawnControl::RelayClick() {
    if (!events_.click) return;
    DISPPARAMS none{};
    RaiseEvent(events_.click, none);
}

void DrawnControl::RelayDblClick() {
    if (!events_.dblClick) return;
    DISPPARAMS none{};
    RaiseEvent(events_.dblClick, none);
}

// ---------------------------------------------------------------- input rules

void DrawnControl::ShowHandCursor() {
    if (!handCursor_) return;
    surface_.SetCursorShape(IDC_HAND);
    // The shape set above serves later cursor requests; this call changes the pointer at once,
    // without waiting for the next mouse move.
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
}

void DrawnControl::ApplyCursor() {
    // The hand, once shown, stays the shape until the hand cursor is turned off.
    if (!handCursor_) surface_.SetCursorShape(CursorOfMousePointer(mousePointer_));
}

bool DrawnControl::CursorInside() const { return CursorOverWindow(surface_.Window()); }

void DrawnControl::StartHoverTimer() {
    if (!hoverTimer_.Running()) hoverTimer_.Start(kHoverIntervalMs, [this] { HoverTick(); });
}

void DrawnControl::StopHoverTimer() { hoverTimer_.Stop(); }

void DrawnControl::PressByMouse() {
    mouseHeld_ = !keyHeld_;
    if (!mouseHeld_) return;
    Redraw(kPressed);
    ShowHandCursor();
}

void DrawnControl::SurfaceMouse(MouseEvent kind, short button, short shift, float x, float y) {
    if (buttonLike_) {
        switch (kind) {
        case MouseEvent::Down:
            PressByMouse();
            break;
        case MouseEvent::Move:
            if (!keyHeld_) {
                // While the mouse holds the control, moves keep the pressed look but still start
                // the timer, which takes over after the release.
                if (!mouseHeld_) Redraw(kHover);
                ShowHandCursor();
                StartHoverTimer();
            }
            break;
        case MouseEvent::Up:
            mouseHeld_ = false;
            if (!keyHeld_) {
                // Released outside: the pressed look stays until the next
                // hover tick draws the normal state.
                if (CursorInside()) Redraw(kHover);
                ShowHandCursor();
            }
            break;
        }
    }
    RelayMouse(kind, button, shift, x, y);
}

void DrawnControl::SurfaceKey(KeyEvent kind, short keyCode, short shift) {
    if (buttonLike_) {
        if (kind == KeyEvent::Down) {
            // A key that goes down during a mouse press takes no hold, so its release changes
            // nothing in the look either.
            if (mouseHeld_) {
                keyHeld_ = false;
            } else {
                keyHeld_ = true;
                Redraw(kPressed);
            }
        } else {
            keyHeld_ = false;
            if (!mouseHeld_) Redraw(CursorInside() ? kHover : kNormal);
        }
    }
    RelayKey(kind, keyCode, shift);
}

void DrawnControl::SurfaceDblClick() {
    if (buttonLike_ && !keyHeld_) {
        // Draws the pressed look without taking a hold: mouseHeld_ stays as it is.
        Redraw(kPressed);
        ShowHandCursor();
    }
    RelayDblClick();
}

void DrawnControl::SurfaceFocus(bool gained) {
    switch (focusRedraw_) {
    case FocusRedraw::OnLoss:
        if (!gained) Redraw(kNormal);
        break;
    case FocusRedraw::Both:
        Redraw(kNormal);
        break;
    case FocusRedraw::Never:
        break;
    }
}

void DrawnControl::HoverTick() {
    // A held control keeps its look wherever the pointer is. The timer runs on, so the first tick
    // after the release can still find the pointer outside.
    if (mouseHeld_ || keyHeld_) return;
    if (!CursorInside()) {
        hoverTimer_.Stop();
        Redraw(kNormal);
    }
}

}  // namespace veltrane::controls
