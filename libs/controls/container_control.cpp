#include "libs/controls/container_control.h"

#include "libs/comkit/bstr.h"
#include "libs/comkit/late_binding.h"
#include "libs/controls/event_arguments.h"
#include "libs/controls/property_table.h"
#include "libs/forms/font_object.h"
#include "libs/forms/twips.h"

namespace veltrane::controls {
namespace {

constexpr int kMinimumWidth = 20, kMinimumHeight = 10;  // in the page's scale

}  // namespace

ContainerControl::ContainerControl() {
    DeclareEventInterface(DIID___ContainerControl);
    SetStandardEvents({kClick, kDblClick, kMouseDown, kMouseMove, kMouseUp, kKeyDown, kKeyPress, kKeyUp});
    Owns(0);  // draws nothing: no canvas, pictures or tooltip
}

const PropertyTable<ContainerControl>& ContainerControl::Table() {
    using C = ContainerControl;
    // A new page has pointer 1 and pixels; the keys' defaults are 0, so both
    // are stored, and a bag without "ScaleMode" loads 0 (keep the scale).
    static const PropertyTable<C> table{
        {L"ForeColor", &C::foreColor_, kAmbientFore, kAmbientFore, kToSurfaceFore},
        {L"BackColor", &C::backColor_, kAmbientBack, kAmbientBack, kToSurfaceBack},
        {L"Font", &C::font_, kAmbientFont, kAmbientFont, kToSurfaceFont},
        {L"Enabled", &C::enabled_, Flag(true), Flag(true), kToSurfaceEnabled},
        {L"MousePointer", &C::mousePointer_, Number(1), Number(0), kToSurfaceCursor},
        {L"ScaleMode", &C::scaleMode_, Number(kScalePixels), Number(0), 0, &C::ApplyScale},
    };
    return table;
}

HRESULT ContainerControl::Create(IControlSite* site, LONG parentHwnd, LONG left, LONG top, LONG width, LONG height) {
    if (HRESULT created = DrawnControl::Create(site, parentHwnd, left, top, width, height); FAILED(created))
        return created;
    HWND window = Surface().Window();
    // Children are drawn by themselves, not over by the page.
    SetWindowLongPtrW(window, GWL_STYLE, GetWindowLongPtrW(window, GWL_STYLE) | WS_CLIPCHILDREN);
    // The wheel stops here: it becomes ScrollEvent and goes no further.
    // Without the link the page still works, it only never scrolls.
    (void)wheel_.Attach(window, [this](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_MOUSEWHEEL) return std::nullopt;
        wheelDelta_ = static_cast<short>(HIWORD(wParam));
        comkit::ComPtr<IUnknown> hold = SurfaceHold();
        EventArguments arguments{comkit::ShortRef(&wheelDelta_)};
        Fire(kScrollEvent, arguments.Params());
        return 0;
    });
    return S_OK;
}

HRESULT ContainerControl::Destroy() {
    wheel_.Detach();  // the window's own procedure again
    return DrawnControl::Destroy();
}

HRESULT ContainerControl::InitProperties() {
    Table().Init(*this);
    ApplyScale();
    Resized();
    return S_OK;
}

HRESULT ContainerControl::ReadProperties(IPropertyBag* bag) {
    if (HRESULT read = Table().Read(*this, bag); FAILED(read)) return read;
    ApplyScale();
    Resized();
    return S_OK;
}

HRESULT ContainerControl::WriteProperties(IPropertyBag* bag) { return Table().Write(*this, bag); }

// ---------------------------------------------------------------- scale

void ContainerControl::ApplyScale() {
    if (scaleMode_ != kScaleKeep) surfaceScale_ = scaleMode_;
}

double ContainerControl::ScaleUnitsPerPixelX() const {
    return surfaceScale_ == kScaleTwips ? forms::PixelsToTwipsX(1000) / 1000.0 : 1.0;
}

double ContainerControl::ScaleUnitsPerPixelY() const {
    return surfaceScale_ == kScaleTwips ? forms::PixelsToTwipsY(1000) / 1000.0 : 1.0;
}

void ContainerControl::Resized() {
    const int width = Surface().ClientWidth(), height = Surface().ClientHeight();
    const bool narrow = width * ScaleUnitsPerPixelX() < kMinimumWidth;
    const bool low = height * ScaleUnitsPerPixelY() < kMinimumHeight;
    if (narrow || low) {
        SetSizePixels(narrow ? kMinimumWidth : width, low ? kMinimumHeight : height);
        return;  // the resize that follows reports the size
    }
    LONG left = 0, top = 0, twipsWidth = 0, twipsHeight = 0;
    if (FAILED(GetPlacement(&left, &top, &twipsWidth, &twipsHeight))) return;
    EventArguments arguments{comkit::LongRef(&twipsWidth), comkit::LongRef(&twipsHeight)};
    Fire(kSizeChanged, arguments.Params());
}

// ---------------------------------------------------------------- input

void ContainerControl::SurfaceMouse(MouseEvent kind, short button, short shift, float x, float y) {
    // The wheel goes to the window with the focus.
    if (kind == MouseEvent::Down && Surface().Window() && GetFocus() != Surface().Window()) {
        SetFocus(Surface().Window());
    }
    x = static_cast<float>(x * ScaleUnitsPerPixelX());
    y = static_cast<float>(y * ScaleUnitsPerPixelY());
    RelayMouse(kind, button, shift, x, y);
}

// ---------------------------------------------------------------- members

void ContainerControl::SelectCurrentFont() {
    if (font_) Surface().SetFont(font_.Get());
}

HRESULT ContainerControl::TextWidth(BSTR* rText, float* width) {
    if (!rText || !width) return E_POINTER;
    SelectCurrentFont();
    *width = static_cast<float>(Surface().TextWidth(comkit::Bstr::ToString(*rText)));  // pixels in any scale
    return S_OK;
}

HRESULT ContainerControl::TextHeight(BSTR* rText, float* height) {
    if (!rText || !height) return E_POINTER;
    SelectCurrentFont();
    *height = static_cast<float>(Surface().TextHeight(comkit::Bstr::ToString(*rText)));
    return S_OK;
}

HRESULT ContainerControl::get_DeviceContextHandl(LONG* value) {
    if (!value) return E_POINTER;
    SelectCurrentFont();  // hosts draw with the font as it is now
    *value = static_cast<LONG>(reinterpret_cast<LONG_PTR>(Surface().Dc()));
    return S_OK;
}

HRESULT ContainerControl::ClsFrame() {
    Surface().Clear();
    Surface().Refresh();
    return S_OK;
}

HRESULT ContainerControl::SetAutoRedraw(VARIANT_BOOL* rVal) {
    // The page's image is always kept (hosts draw once and then move the
    // page), so there is nothing to switch; nothing is stored either.
    return rVal ? S_OK : E_POINTER;
}

HRESULT ContainerControl::put_ScaleMode(LONG value) { return Table().Put(*this, L"ScaleMode", value); }
HRESULT ContainerControl::get_ScaleMode(LONG* value) { return Table().Get(*this, L"ScaleMode", value); }
HRESULT ContainerControl::put_MousePointer(LONG value) { return Table().Put(*this, L"MousePointer", value); }
HRESULT ContainerControl::get_MousePointer(LONG* value) { return Table().Get(*this, L"MousePointer", value); }
HRESULT ContainerControl::put_ForeColor(OLE_COLOR value) { return Table().Put(*this, L"ForeColor", value); }
HRESULT ContainerControl::get_ForeColor(OLE_COLOR* value) { return Table().Get(*this, L"ForeColor", value); }
HRESULT ContainerControl::put_BackColor(OLE_COLOR value) { return Table().Put(*this, L"BackColor", value); }
HRESULT ContainerControl::get_BackColor(OLE_COLOR* value) { return Table().Get(*this, L"BackColor", value); }
HRESULT ContainerControl::put_Enabled(VARIANT_BOOL value) { return Table().Put(*this, L"Enabled", value); }
HRESULT ContainerControl::get_Enabled(VARIANT_BOOL* value) { return Table().Get(*this, L"Enabled", value); }
HRESULT ContainerControl::putref_Font(IFontDisp* value) { return Table().Put(*this, L"Font", value); }
HRESULT ContainerControl::get_Font(IFontDisp** value) { return Table().Get(*this, L"Font", value); }

}  // namespace veltrane::controls
