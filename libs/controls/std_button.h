// The drawn push button StdButton: a grey face drawn with PaintCanvas, an
// optional 32 x 32 picture on a coloured band at its left, a caption, three
// looks (normal, hover, pressed), a greyed look when disabled, optional
// auto-sizing to its caption and a tooltip.
#pragma once

#include "libs/controls/captioned_button.h"
#include "libs/controls/tooltip_binding.h"

#include "CControls.h"

#include <string>

namespace veltrane::controls {

class StdButton final : public CaptionedButton<_StdButton, StdButton> {
public:
    StdButton();

    // IHostedControl
    HRESULT STDMETHODCALLTYPE InitProperties() override;
    HRESULT STDMETHODCALLTYPE ReadProperties(IPropertyBag* bag) override;
    HRESULT STDMETHODCALLTYPE Destroy() override;

    // _StdButton, besides the members every captioned button has
    HRESULT STDMETHODCALLTYPE put_ToolTip(BSTR value) override { return Put(L"ToolTip", value); }
    HRESULT STDMETHODCALLTYPE get_ToolTip(BSTR* value) override { return Get(L"ToolTip", value); }
    HRESULT STDMETHODCALLTYPE put_ToolTipTitle(BSTR value) override { return Put(L"ToolTipTitle", value); }
    HRESULT STDMETHODCALLTYPE get_ToolTipTitle(BSTR* value) override { return Get(L"ToolTipTitle", value); }
    HRESULT STDMETHODCALLTYPE put_ToolTipIcon(LONG value) override { return Put(L"ToolTipIcon", value); }
    HRESULT STDMETHODCALLTYPE get_ToolTipIcon(LONG* value) override { return Get(L"ToolTipIcon", value); }
    HRESULT STDMETHODCALLTYPE put_ToolTipStyle(LONG value) override { return Put(L"ToolTipStyle", value); }
    HRESULT STDMETHODCALLTYPE get_ToolTipStyle(LONG* value) override { return Get(L"ToolTipStyle", value); }
    HRESULT STDMETHODCALLTYPE put_BackColor(OLE_COLOR value) override { return Put(L"BackColor", value); }
    HRESULT STDMETHODCALLTYPE get_BackColor(OLE_COLOR* value) override { return Get(L"BackColor", value); }
    HRESULT STDMETHODCALLTYPE put_BreakWords(VARIANT_BOOL value) override { return Put(L"BreakWords", value); }
    HRESULT STDMETHODCALLTYPE get_BreakWords(VARIANT_BOOL* value) override { return Get(L"BreakWords", value); }
    HRESULT STDMETHODCALLTYPE SetTooltipFont(LONG rHwnd) override;

    // The caption's rectangle of the last paint (pixels).
    RECT TextRectangle() const { return textRect_; }

private:
    friend class CaptionedButton<_StdButton, StdButton>;
    template <class>
    friend class PropertyTable;
    static const PropertyTable<StdButton>& Table();

    void Redraw(int state) override;
    void RefreshTooltip();

    TooltipBinding tooltip_;
    std::wstring toolTip_;
    std::wstring toolTipTitle_;
    LONG toolTipIcon_ = 0;
    LONG toolTipStyle_ = 0;
    OLE_COLOR backColor_ = 0xFFFFFF;
    bool breakWords_ = false;
    RECT textRect_{};
};

}  // namespace veltrane::controls
