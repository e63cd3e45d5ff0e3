// The picture tiles: StdBoxCtrl, the tab bar's tile (a face coloured by the
// host's four triples, a green title strip, soft shadows, a 105-pixel
// picture and a caption in the lower quarter), and its flat twin StdOptCtrl
// (the back colour only, a 70-pixel picture, a bottom shadow for hover and
// press). One implementation: the twin differs in its paint and in a
// BackColor put that does not repaint.
//
// Most setters store without repainting; the hosts call ForceDraw. A mouse
// move repaints the hover look only on the first move, while the hover timer
// is off. Pictures show only with ButtonActive.
#pragma once

#include "libs/controls/captioned_button.h"
#include "libs/controls/tooltip_binding.h"

#include <array>

namespace veltrane::controls {

template <class Interface, class Derived>
class PictureTile : public CaptionedButton<Interface, Derived> {
public:
    HRESULT STDMETHODCALLTYPE InitProperties() override;
    HRESULT STDMETHODCALLTYPE ReadProperties(IPropertyBag* bag) override;
    HRESULT STDMETHODCALLTYPE Destroy() override {
        (void)tooltip_.Destroy();  // the window goes anyway; its tip with it
        return DrawnControl::Destroy();
    }

    HRESULT STDMETHODCALLTYPE put_ToolTip(BSTR value) override { return this->Put(L"ToolTip", value); }
    HRESULT STDMETHODCALLTYPE get_ToolTip(BSTR* value) override { return this->Get(L"ToolTip", value); }
    HRESULT STDMETHODCALLTYPE put_ToolTipTitle(BSTR value) override { return this->Put(L"ToolTipTitle", value); }
    HRESULT STDMETHODCALLTYPE get_ToolTipTitle(BSTR* value) override { return this->Get(L"ToolTipTitle", value); }
    HRESULT STDMETHODCALLTYPE put_ToolTipIcon(LONG value) override { return this->Put(L"ToolTipIcon", value); }
    HRESULT STDMETHODCALLTYPE get_ToolTipIcon(LONG* value) override { return this->Get(L"ToolTipIcon", value); }
    HRESULT STDMETHODCALLTYPE put_ToolTipStyle(LONG value) override { return this->Put(L"ToolTipStyle", value); }
    HRESULT STDMETHODCALLTYPE get_ToolTipStyle(LONG* value) override { return this->Get(L"ToolTipStyle", value); }
    HRESULT STDMETHODCALLTYPE put_BackColor(OLE_COLOR value) override { return this->Put(L"BackColor", value); }
    HRESULT STDMETHODCALLTYPE get_BackColor(OLE_COLOR* value) override { return this->Get(L"BackColor", value); }
    HRESULT STDMETHODCALLTYPE put_BreakWords(VARIANT_BOOL value) override { return this->Put(L"BreakWords", value); }
    HRESULT STDMETHODCALLTYPE get_BreakWords(VARIANT_BOOL* value) override { return this->Get(L"BreakWords", value); }
    HRESULT STDMETHODCALLTYPE get_ButtonIcon2(LONG* value) override { return this->Get(L"ButtonIcon2", value); }
    HRESULT STDMETHODCALLTYPE put_ButtonIcon2(LONG value) override { return this->Put(L"ButtonIcon2", value); }
    HRESULT STDMETHODCALLTYPE get_ButtonIcon3(LONG* value) override { return this->Get(L"ButtonIcon3", value); }
    HRESULT STDMETHODCALLTYPE put_ButtonIcon3(LONG value) override { return this->Put(L"ButtonIcon3", value); }
    HRESULT STDMETHODCALLTYPE SetTooltipFont(LONG rHwnd) override { return tooltip_.SetFontToWindow(rHwnd); }
    HRESULT STDMETHODCALLTYPE ForceDraw(VARIANT* result) override {
        if (result) VariantInit(result);
        Redraw(kNormal);
        return S_OK;
    }

    // The caption's rectangle of the last paint (pixels).
    RECT TextRectangle() const { return textRect_; }

protected:
    template <class>
    friend class PropertyTable;
    friend class CaptionedButton<Interface, Derived>;

    PictureTile() { this->DeclareEventInterface(Derived::kEvents); }

    static const PropertyTable<Derived>& Table();
    void Redraw(int state) override;
    void SurfaceMouse(MouseEvent kind, short button, short shift, float x, float y) override;
    void RefreshTooltip() {
        (void)tooltip_.Refresh(toolTip_, toolTipTitle_, toolTipIcon_, toolTipStyle_, this->Surface().Window());
    }
    void PaintTile(class CanvasPaint& paint, int state, LONG width, LONG height);
    void PaintFlat(class CanvasPaint& paint, int state, LONG width, LONG height);

    TooltipBinding tooltip_;
    std::wstring toolTip_;
    std::wstring toolTipTitle_;
    LONG toolTipIcon_ = 0;
    LONG toolTipStyle_ = 0;
    OLE_COLOR backColor_ = 0;
    bool breakWords_ = false;
    LONG buttonIcon2_ = 62;
    LONG buttonIcon3_ = 62;
    // The four face triples (rest, hover, pressed, selected at rest); black
    // until the host sets them; never stored.
    std::array<std::array<BYTE, 3>, 4> faces_{};
    RECT textRect_{};
};

class StdBoxCtrl final : public PictureTile<_StdBoxCtrl, StdBoxCtrl> {
public:
    static constexpr const IID& kEvents = DIID___StdBoxCtrl;
    static constexpr bool kFlat = false;

    HRESULT STDMETHODCALLTYPE SetColorsEx(BYTE* eR1, BYTE* eG1, BYTE* eB1, BYTE* eR2, BYTE* eG2, BYTE* eB2, BYTE* eR3,
                                          BYTE* eG3, BYTE* eB3, BYTE* eR4, BYTE* eG4, BYTE* eB4) override;
};

class StdOptCtrl final : public PictureTile<_StdOptCtrl, StdOptCtrl> {
public:
    static constexpr const IID& kEvents = DIID___StdOptCtrl;
    static constexpr bool kFlat = true;
};

extern template class PictureTile<_StdBoxCtrl, StdBoxCtrl>;
extern template class PictureTile<_StdOptCtrl, StdOptCtrl>;

}  // namespace veltrane::controls
