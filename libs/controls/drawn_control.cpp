#include "libs/controls/drawn_control.h"

#include "libs/comkit/bstr.h"
#include "libs/controls/mod_controls.h"
#include "libs/forms/twips.h"

namespace veltrane::controls {
namespace {

constexpr UINT kHoverIntervalMs = 50;

}  // namespace

DrawnControl::~DrawnControl() {
    hoverTimer_.Stop();
    surface_.Destroy();
}

HRESULT DrawnControl::Create(IControlSite* site, LONG parentHwnd, LONG left, LONG top, LONG width, LONG height) {
    if (!site) return E_POINTER;
    if (surface_.Window()) return E_UNEXPECTED;
    parent_ = reinterpret_cast<HWND>(static_cast<LONG_PTR>(parentHwnd));
    if (!IsWindow(parent_)) return E_INVALIDARG;
    site_ = comkit::ComPtr<IControlSite>(site);
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    const RECT pixels{forms::TwipsToPixelsX(left), forms::TwipsToPixelsY(top),
                      forms::TwipsToPixelsX(left) + forms::TwipsToPixelsX(width),
                      forms::TwipsToPixelsY(top) + forms::TwipsToPixelsY(height)};
    if (!surface_.Create(parent_, pixels)) {
        site_.Reset();
        return HRESULT_FROM_WIN32(GetLastError());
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

void DrawnControl::SetSizePixels(int width, int height) {
    width_ = forms::PixelsToTwipsX(width);
    height_ = forms::PixelsToTwipsY(height);
    if (surface_.Window()) SetWindowPos(surface_.Window(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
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
    visible_ = visible != VARIANT_FALSE;
    if (surface_.Window()) ShowWindow(surface_.Window(), visible_ ? SW_SHOWNA : SW_HIDE);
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

void DrawnControl::ShowHandCursor() {
    if (!handCursor_) return;
    surface_.SetCursorShape(IDC_HAND);
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
}

void DrawnControl::SurfaceMouse(MouseEvent kind, short button, short shift, float x, float y) {
    if (buttonLike_) {
        switch (kind) {
        case MouseEvent::Down:
            if (keyHeld_) {
                mouseHeld_ = false;
            } else {
                mouseHeld_ = true;
                Redraw(kPressed);
                ShowHandCursor();
            }
            break;
        case MouseEvent::Move:
            if (!keyHeld_) {
                if (!mouseHeld_) Redraw(kHover);
                ShowHandCursor();
                if (!hoverTimer_.Running()) hoverTimer_.Start(kHoverIntervalMs, [this] { HoverTick(); });
            }
            break;
        case MouseEvent::Up:
            mouseHeld_ = false;
            if (!keyHeld_) {
                // Released outside: the pressed look stays until the next
                // hover tick draws the normal state.
                if (CursorOverWindow(surface_.Window())) Redraw(kHover);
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
            if (mouseHeld_) {
                keyHeld_ = false;
            } else {
                keyHeld_ = true;
                Redraw(kPressed);
            }
        } else {
            keyHeld_ = false;
            if (!mouseHeld_) Redraw(CursorOverWindow(surface_.Window()) ? kHover : kNormal);
        }
    }
    RelayKey(kind, keyCode, shift);
}

void DrawnControl::SurfaceDblClick() {
    if (buttonLike_ && !keyHeld_) {
        Redraw(kPressed);
        ShowHandCursor();
    }
    RelayDblClick();
}

void DrawnControl::SurfaceFocus(bool gained) {
    if (!gained) Redraw(kNormal);
}

void DrawnControl::HoverTick() {
    if (mouseHeld_ || keyHeld_) return;
    if (!CursorOverWindow(surface_.Window())) {
        hoverTimer_.Stop();
        Redraw(kNormal);
    }
}

}  // namespace veltrane::controls
