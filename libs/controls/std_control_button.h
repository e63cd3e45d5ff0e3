// The caption button StdControlButton: the small button of a window's caption
// bar (three make a ControlBox). The twin of StdButton without tooltip, back
// colour and word breaking: it shows a centred picture or a caption, its draw
// colour is also its background, it has a mouse pointer, and losing the
// focus keeps its look.
#pragma once

#include "libs/comkit/dual_object.h"
#include "libs/comkit/event_source.h"
#include "libs/controls/drawn_control.h"
#include "libs/controls/mod_controls.h"

#include "CControls.h"

#include <string>

namespace veltrane::controls {

class StdControlButton final
    : public comkit::DualObject<_StdControlButton, DrawnControl, comkit::EventSource> {
public:
    enum Event : DISPID {
        kClick = 1, kDblClick, kSizeChanged, kMouseDown, kMouseMove, kMouseUp, kKeyDown, kKeyPress, kKeyUp
    };

    static HRESULT CreateInstance(REFIID iid, void** out) {
        return DrawnControl::CreateInstance<StdControlButton>(iid, out);
    }

    StdControlButton();

    HRESULT STDMETHODCALLTYPE InitProperties() override;
    HRESULT STDMETHODCALLTYPE ReadProperties(IPropertyBag* bag) override;
    HRESULT STDMETHODCALLTYPE WriteProperties(IPropertyBag* bag) override;

    HRESULT STDMETHODCALLTYPE get_Handle(LONG* value) override { return Window(value); }
    HRESULT STDMETHODCALLTYPE put_DrawColor(OLE_COLOR value) override;
    HRESULT STDMETHODCALLTYPE get_DrawColor(OLE_COLOR* value) override;
    HRESULT STDMETHODCALLTYPE put_ForeColor(OLE_COLOR value) override;
    HRESULT STDMETHODCALLTYPE get_ForeColor(OLE_COLOR* value) override;
    HRESULT STDMETHODCALLTYPE putref_Font(IFontDisp* value) override;
    HRESULT STDMETHODCALLTYPE get_Font(IFontDisp** value) override;
    HRESULT STDMETHODCALLTYPE put_MousePointer(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_MousePointer(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_Caption(BSTR value) override;
    HRESULT STDMETHODCALLTYPE get_Caption(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE put_HandCursor(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_HandCursor(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE get_ButtonIcon(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_ButtonIcon(LONG value) override;
    HRESULT STDMETHODCALLTYPE put_ButtonActive(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_ButtonActive(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE put_DrawIconBack(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_DrawIconBack(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE put_AutoSize(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_AutoSize(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE put_DefaultSize(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_DefaultSize(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_TextAlign(TextAlignEnum value) override;
    HRESULT STDMETHODCALLTYPE get_TextAlign(TextAlignEnum* value) override;

private:
    template <class>
    friend class PropertyTable;
    static const PropertyTable<StdControlButton>& Table();

    void Redraw(int state) override;
    void Resized() override;
    void RaiseEvent(DISPID id, DISPPARAMS& arguments) override { Fire(id, arguments); }

    void AdjustSize();
    void AdjustSizeIfAuto();
    void SplitDrawColour() { drawSplit_ = SplitColor(drawColor_); }

    comkit::ComPtr<IFontDisp> font_;
    std::wstring caption_;
    OLE_COLOR foreColor_ = 0;
    OLE_COLOR drawColor_ = 0;
    SplitColour drawSplit_;
    LONG textAlign_ = 0;
    bool enabled_ = true;
    LONG buttonIcon_ = 39;
    bool buttonActive_ = false;
    bool drawIconBack_ = false;
    bool autoSize_ = false;
    LONG defaultSize_ = 100;
};

}  // namespace veltrane::controls
