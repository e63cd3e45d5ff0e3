// The drawn vertical scroll bar StdVScroll: a light track 16 pixels wide and
// an 80-pixel thumb dragged with the mouse or moved with the arrow keys. No
// arrow buttons, no paging. Every change of Value raises ValueChanged with
// the value (by reference: a handler's assignment changes it) and its
// percentage text. Steps and drags saturate and stay within Min..Max; a
// stored range with no room (Max not above Min, or a bar too short to move
// its thumb) keeps the thumb at the top, leaves drags without effect and
// reads "0%".
#pragma once

#include "libs/comkit/dual_object.h"
#include "libs/comkit/event_source.h"
#include "libs/controls/drawn_control.h"

#include "CControls.h"

namespace veltrane::controls {

class StdVScroll final : public comkit::DualObject<_StdVScroll, DrawnControl, comkit::EventSource> {
public:
    enum Event : DISPID {
        kClick = 1, kDblClick, kMouseDown, kMouseMove, kMouseUp, kKeyDown, kKeyPress, kKeyUp, kValueChanged
    };
    static constexpr int kThumbHeight = 80;
    static constexpr int kWidthTwips = 240;

    static HRESULT CreateInstance(REFIID iid, void** out) { return DrawnControl::CreateInstance<StdVScroll>(iid, out); }

    StdVScroll();

    HRESULT STDMETHODCALLTYPE InitProperties() override;
    HRESULT STDMETHODCALLTYPE ReadProperties(IPropertyBag* bag) override;
    HRESULT STDMETHODCALLTYPE WriteProperties(IPropertyBag* bag) override;

    HRESULT STDMETHODCALLTYPE get_Handle(LONG* value) override { return Window(value); }
    HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE put_HandCursor(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_HandCursor(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE get_Max(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_Max(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_Min(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_Min(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_Value(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_Value(LONG value) override;

private:
    template <class>
    friend class PropertyTable;
    static const PropertyTable<StdVScroll>& Table();

    void Redraw(int state) override;
    void Resized() override;
    void Shown() override;
    void RaiseEvent(DISPID id, DISPPARAMS& arguments) override { Fire(id, arguments); }
    void HoverTick() override;

    // Its own input rules.
    void SurfaceMouse(MouseEvent kind, short button, short shift, float x, float y) override;
    void SurfaceKey(KeyEvent kind, short keyCode, short shift) override;

    // Thumb top from the value; travel from the height.
    void Layout();
    bool OnThumb(float y) const { return y >= thumbTop_ && y <= thumbTop_ + kThumbHeight; }
    bool RangeUsable() const { return max_ > min_ && travel_ > 0; }
    // The value setter's steps after storing: percentage, event, notice, paint.
    void ValueStored(bool report, int state);
    void RaiseValueChanged(const std::wstring& percent);

    bool enabled_ = true;
    LONG min_ = 0;
    LONG max_ = 100;
    LONG value_ = 20;
    LONG thumbTop_ = 3;
    LONG travel_ = 0;
    float grabOffset_ = 0;
};

}  // namespace veltrane::controls
