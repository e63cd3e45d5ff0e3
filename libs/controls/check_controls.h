// The check controls: StdCheckBox, a 30 x 30 mark that a click can only turn
// on (Click says whether the value changed; a host grouping several clears
// the others itself), and RadioButton, a 60 x 27 switch that each click
// inverts (Click hands the stored value itself to the handler). Pictures
// only: no caption, font or relayed input. Their mouse rules are their own:
// the press clicks, the look depends on value and enabled only, and the
// hover timer just repaints once the cursor has gone.
//
// The stored enabled value governs clicks, the hand cursor and the opacity;
// only the Enabled put hands it to the window, so a control loaded disabled
// still gets the mouse (and ignores clicks).
#pragma once

#include "libs/comkit/dual_object.h"
#include "libs/comkit/event_source.h"
#include "libs/controls/drawn_control.h"
#include "libs/controls/property_table.h"
#include "libs/controls/tooltip_binding.h"

#include "CControls.h"

#include <string>

namespace veltrane::controls {

// What tells the two apart.
struct CheckLook {
    int width, height;      // pixels, whatever the container asks
    LONG pictureOn, pictureOff;
};

template <class Interface, class Derived>
class CheckControl : public comkit::DualObject<Interface, DrawnControl, comkit::EventSource> {
public:
    enum Event : DISPID { kClick = 1, kMouseMove };

    static HRESULT CreateInstance(REFIID iid, void** out) { return DrawnControl::CreateInstance<Derived>(iid, out); }

    HRESULT STDMETHODCALLTYPE InitProperties() override;
    HRESULT STDMETHODCALLTYPE ReadProperties(IPropertyBag* bag) override;
    HRESULT STDMETHODCALLTYPE WriteProperties(IPropertyBag* bag) override { return Table().Write(Self(), bag); }
    HRESULT STDMETHODCALLTYPE Destroy() override {
        (void)tooltip_.Destroy();  // the window goes anyway; its tip with it
        return DrawnControl::Destroy();
    }

    HRESULT STDMETHODCALLTYPE get_WndHandle(LONG* value) override { return this->Window(value); }
    HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL value) override { return Put(L"BUTTONENABLED", value); }
    HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* value) override { return Get(L"BUTTONENABLED", value); }
    HRESULT STDMETHODCALLTYPE put_Value(VARIANT_BOOL value) override { return Put(L"BUTTONVALUE", value); }
    HRESULT STDMETHODCALLTYPE get_Value(VARIANT_BOOL* value) override { return Get(L"BUTTONVALUE", value); }
    HRESULT STDMETHODCALLTYPE put_BackColor(OLE_COLOR value) override { return Put(L"BackColor", value); }
    HRESULT STDMETHODCALLTYPE get_BackColor(OLE_COLOR* value) override { return Get(L"BackColor", value); }
    HRESULT STDMETHODCALLTYPE put_ToolTip(BSTR value) override { return Put(L"ToolTip", value); }
    HRESULT STDMETHODCALLTYPE get_ToolTip(BSTR* value) override { return Get(L"ToolTip", value); }
    HRESULT STDMETHODCALLTYPE put_ToolTipTitle(BSTR value) override { return Put(L"ToolTipTitle", value); }
    HRESULT STDMETHODCALLTYPE get_ToolTipTitle(BSTR* value) override { return Get(L"ToolTipTitle", value); }
    HRESULT STDMETHODCALLTYPE put_ToolTipIcon(LONG value) override { return Put(L"ToolTipIcon", value); }
    HRESULT STDMETHODCALLTYPE get_ToolTipIcon(LONG* value) override { return Get(L"ToolTipIcon", value); }
    HRESULT STDMETHODCALLTYPE put_ToolTipStyle(LONG value) override { return Put(L"ToolTipStyle", value); }
    HRESULT STDMETHODCALLTYPE get_ToolTipStyle(LONG* value) override { return Get(L"ToolTipStyle", value); }
    HRESULT STDMETHODCALLTYPE SetTooltipFont(LONG rHwnd) override { return tooltip_.SetFontToWindow(rHwnd); }

protected:
    template <class>
    friend class PropertyTable;

    CheckControl() {
        this->DeclareEventInterface(Derived::kEvents);
        this->Owns(kOwnsCanvas | kOwnsPictures);
    }

    static const PropertyTable<Derived>& Table();
    Derived& Self() { return static_cast<Derived&>(*this); }
    template <class In>
    HRESULT Put(const wchar_t* key, In value) {
        return Table().Put(Self(), key, value);
    }
    template <class Out>
    HRESULT Get(const wchar_t* key, Out* value) {
        return Table().Get(Self(), key, value);
    }

    void RaiseEvent(DISPID id, DISPPARAMS& arguments) override { this->Fire(id, arguments); }
    void Redraw(int state) override;
    void Resized() override;
    void HoverTick() override;
    void SurfaceMouse(MouseEvent kind, short button, short shift, float x, float y) override;
    // Clicks, key events and double clicks are neither handled nor relayed.
    void SurfaceKey(KeyEvent, short, short) override {}
    void SurfaceKeyPress(short) override {}
    void SurfaceClick() override {}
    void SurfaceDblClick() override {}
    void SurfaceFocus(bool) override {}

    void ApplyEnabled();
    void RefreshTooltip() {
        (void)tooltip_.Refresh(toolTip_, toolTipTitle_, toolTipIcon_, toolTipStyle_, this->Surface().Window());
    }

    bool value_ = false;
    bool enabled_ = true;
    OLE_COLOR backColor_ = 0;
    std::wstring toolTip_;
    std::wstring toolTipTitle_;
    LONG toolTipIcon_ = 0;
    LONG toolTipStyle_ = 0;
    TooltipBinding tooltip_;
};

class StdCheckBox final : public CheckControl<_StdCheckBox, StdCheckBox> {
public:
    static constexpr const IID& kEvents = DIID___StdCheckBox;
    static constexpr CheckLook kLook{30, 30, 56, 57};

    HRESULT STDMETHODCALLTYPE SetCheckBoxState(VARIANT_BOOL rState) override;

    // The press of the left button on an enabled mark: it can only check.
    void Toggle();
};

class RadioButton final : public CheckControl<_RadioButton, RadioButton> {
public:
    static constexpr const IID& kEvents = DIID___RadioButton;
    static constexpr CheckLook kLook{60, 27, 54, 55};

    // Each press inverts; the handler gets the stored value by reference.
    void Toggle();
};

extern template class CheckControl<_StdCheckBox, StdCheckBox>;
extern template class CheckControl<_RadioButton, RadioButton>;

}  // namespace veltrane::controls
