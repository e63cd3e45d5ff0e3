// The page ContainerControl: a window on which hosts place controls (they
// are its child windows, so moving the page moves them) or draw text into
// its persistent image, with its surface's properties passed through, the
// mouse and keys relayed as they come, a minimum size with SizeChanged, and
// the mouse wheel reported as ScrollEvent. The wheel reaches the window with
// the focus, so a click gives the page the focus.
//
// Scale modes: 1 twips (the page's start), 3 pixels; 0 keeps the scale in
// force. Relayed X and Y are in that scale.
#pragma once

#include "libs/comkit/dual_object.h"
#include "libs/comkit/event_source.h"
#include "libs/comkit/window_subclass.h"
#include "libs/controls/drawn_control.h"

#include "CControls.h"

namespace veltrane::controls {

class ContainerControl final : public comkit::DualObject<_ContainerControl, DrawnControl, comkit::EventSource> {
public:
    enum Event : DISPID {
        kClick = 1, kDblClick, kSizeChanged, kMouseDown, kMouseMove, kMouseUp, kKeyDown, kKeyPress, kKeyUp,
        kScrollEvent
    };
    enum Scale : LONG { kScaleKeep = 0, kScaleTwips = 1, kScalePixels = 3 };

    static HRESULT CreateInstance(REFIID iid, void** out) {
        return DrawnControl::CreateInstance<ContainerControl>(iid, out);
    }

    ContainerControl();

    HRESULT STDMETHODCALLTYPE Create(IControlSite* site, LONG parentHwnd, LONG left, LONG top, LONG width,
                                     LONG height) override;
    HRESULT STDMETHODCALLTYPE Destroy() override;
    HRESULT STDMETHODCALLTYPE InitProperties() override;
    HRESULT STDMETHODCALLTYPE ReadProperties(IPropertyBag* bag) override;
    HRESULT STDMETHODCALLTYPE WriteProperties(IPropertyBag* bag) override;

    HRESULT STDMETHODCALLTYPE TextWidth(BSTR* rText, float* width) override;
    HRESULT STDMETHODCALLTYPE TextHeight(BSTR* rText, float* height) override;
    HRESULT STDMETHODCALLTYPE put_ScaleMode(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_ScaleMode(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_Handle(LONG* value) override { return Window(value); }
    HRESULT STDMETHODCALLTYPE get_DeviceContextHandl(LONG* value) override;
    HRESULT STDMETHODCALLTYPE ClsFrame() override;
    HRESULT STDMETHODCALLTYPE SetAutoRedraw(VARIANT_BOOL* rVal) override;
    HRESULT STDMETHODCALLTYPE put_MousePointer(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_MousePointer(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_ForeColor(OLE_COLOR value) override;
    HRESULT STDMETHODCALLTYPE get_ForeColor(OLE_COLOR* value) override;
    HRESULT STDMETHODCALLTYPE put_BackColor(OLE_COLOR value) override;
    HRESULT STDMETHODCALLTYPE get_BackColor(OLE_COLOR* value) override;
    HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE putref_Font(IFontDisp* value) override;
    HRESULT STDMETHODCALLTYPE get_Font(IFontDisp** value) override;

private:
    template <class>
    friend class PropertyTable;
    static const PropertyTable<ContainerControl>& Table();

    // The page draws nothing of its own: its image is the hosts'.
    void Redraw(int) override {}
    void RaiseEvent(DISPID id, DISPPARAMS& arguments) override { Fire(id, arguments); }
    void Resized() override;
    void SurfaceMouse(MouseEvent kind, short button, short shift, float x, float y) override;
    void SurfaceKey(KeyEvent kind, short keyCode, short shift) override { RelayKey(kind, keyCode, shift); }
    void SurfaceDblClick() override { RelayDblClick(); }
    void SurfaceFocus(bool) override {}

    void ApplyScale();
    // The page's own font object selected into its image as it is now: the
    // hosts change its name, size and weight in place.
    void SelectCurrentFont();
    double ScaleUnitsPerPixelX() const;
    double ScaleUnitsPerPixelY() const;

    comkit::WindowSubclass wheel_;
    comkit::ComPtr<IFontDisp> font_;
    OLE_COLOR foreColor_ = 0;
    OLE_COLOR backColor_ = 0;
    bool enabled_ = true;
    LONG scaleMode_ = kScalePixels;
    LONG surfaceScale_ = kScaleTwips;  // the scale in force (0 keeps it)
    short wheelDelta_ = 0;
};

}  // namespace veltrane::controls
