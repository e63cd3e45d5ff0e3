// The drawn push button StdButton: a grey face drawn with PaintCanvas, an
// optional 32 x 32 picture on a coloured band at its left, a caption, three
// looks (normal, hover, pressed), a greyed look when disabled, optional
// auto-sizing to its caption and a tooltip.
#pragma once

#include "libs/comkit/dual_object.h"
#include "libs/comkit/event_source.h"
#include "libs/controls/drawn_control.h"
#include "libs/controls/mod_controls.h"
#include "libs/controls/tooltip_binding.h"

#include "CControls.h"

#include <string>

namespace veltrane::controls {

class StdButton final : public comkit::DualObject<_StdButton, DrawnControl, comkit::EventSource> {
public:
    enum Event : DISPID {
        kClick = 1, kDblClick, kSizeChanged, kMouseDown, kMouseMove, kMouseUp, kKeyDown, kKeyPress, kKeyUp
    };

    // The class factory's creation: fails when an owned object (the drawing
    // canvas or the picture store) cannot be created.
    static HRESULT CreateInstance(REFIID iid, void** out) { return DrawnControl::CreateInstance<StdButton>(iid, out); }

    StdButton();

    // IHostedControl
    HRESULT STDMETHODCALLTYPE InitProperties() override;
    HRESULT STDMETHODCALLTYPE ReadProperties(IPropertyBag* bag) override;
    HRESULT STDMETHODCALLTYPE WriteProperties(IPropertyBag* bag) override;
    HRESULT STDMETHODCALLTYPE Destroy() override;

    // _StdButton
    HRESULT STDMETHODCALLTYPE get_Handle(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_Caption(BSTR value) override;
    HRESULT STDMETHODCALLTYPE get_Caption(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_ToolTip(BSTR value) override;
    HRESULT STDMETHODCALLTYPE get_ToolTip(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_ToolTipTitle(BSTR value) override;
    HRESULT STDMETHODCALLTYPE get_ToolTipTitle(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_ToolTipIcon(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_ToolTipIcon(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_ToolTipStyle(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_ToolTipStyle(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_ForeColor(OLE_COLOR value) override;
    HRESULT STDMETHODCALLTYPE get_ForeColor(OLE_COLOR* value) override;
    HRESULT STDMETHODCALLTYPE put_BackColor(OLE_COLOR value) override;
    HRESULT STDMETHODCALLTYPE get_BackColor(OLE_COLOR* value) override;
    HRESULT STDMETHODCALLTYPE put_TextAlign(TextAlignEnum value) override;
    HRESULT STDMETHODCALLTYPE get_TextAlign(TextAlignEnum* value) override;
    HRESULT STDMETHODCALLTYPE put_DrawColor(OLE_COLOR value) override;
    HRESULT STDMETHODCALLTYPE get_DrawColor(OLE_COLOR* value) override;
    HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE put_BreakWords(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_BreakWords(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE put_HandCursor(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_HandCursor(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE putref_Font(IFontDisp* value) override;
    HRESULT STDMETHODCALLTYPE get_Font(IFontDisp** value) override;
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
    HRESULT STDMETHODCALLTYPE SetTooltipFont(LONG rHwnd) override;

    // The caption's rectangle of the last paint (pixels).
    RECT TextRectangle() const { return textRect_; }

private:
    template <class>
    friend class PropertyTable;
    static const PropertyTable<StdButton>& Table();

    void Redraw(int state) override;
    void Resized() override;
    void RaiseEvent(DISPID id, DISPPARAMS& arguments) override { Fire(id, arguments); }

    void AdjustSize();
    void AdjustSizeIfAuto();
    void RefreshTooltip();
    void SplitDrawColour() { drawSplit_ = SplitColor(drawColor_); }

    TooltipBinding tooltip_;
    comkit::ComPtr<IFontDisp> font_;

    std::wstring caption_;
    std::wstring toolTip_;
    std::wstring toolTipTitle_;
    LONG toolTipIcon_ = 0;
    LONG toolTipStyle_ = 0;
    OLE_COLOR foreColor_ = 0;
    OLE_COLOR backColor_ = 0xFFFFFF;
    LONG textAlign_ = 0;
    OLE_COLOR drawColor_ = 0;
    SplitColour drawSplit_;
    bool enabled_ = true;
    bool breakWords_ = false;
    LONG buttonIcon_ = 1;
    bool buttonActive_ = false;
    bool drawIconBack_ = false;
    bool autoSize_ = false;
    LONG defaultSize_ = 100;
    RECT textRect_{};
};

}  // namespace veltrane::controls
