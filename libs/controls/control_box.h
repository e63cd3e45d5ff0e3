// The caption-bar box ControlBox: minimize, maximize/restore and close of a
// borderless window, as three StdControlButton children hosted through the
// same contract as any control (the box is their container). It draws
// nothing itself; it turns the children's clicks into WindowResize and
// WindowUnload requests to its host and keeps the window state the host
// accepted and the rectangle to restore to.
#pragma once

#include "libs/comkit/dual_object.h"
#include "libs/comkit/event_source.h"
#include "libs/controls/drawn_control.h"
#include "libs/controls/tooltip_binding.h"
#include "libs/forms/hosted_control.h"

#include "CControls.h"

#include <array>
#include <string>

namespace veltrane::controls {

// Plays two roles at once: a control towards its host and a container towards its buttons. The
// ambient values and ControlEvent serve the buttons, while the events and properties serve the
// host.
class ControlBox final : public comkit::DualObject<_ControlBox, DrawnControl, comkit::EventSource>,
                         public forms::ControlContainer {
public:
    enum Event : DISPID { kWindowResize = 1, kWindowUnload = 2 };
    // The first three nonzero values equal the numbers sent with WindowResize: 1 minimize, 2
    // maximize, 3 restore. A refused maximize, restore or close falls back to kNone, not to the
    // state before it.
    enum WindowStateValue : LONG { kNone = 0, kMinimizeRequested = 1, kMaximized = 2, kRestored = 3, kClosing = 4 };

    static HRESULT CreateInstance(REFIID iid, void** out) { return DrawnControl::CreateInstance<ControlBox>(iid, out); }

    ControlBox();

    // IHostedControl
    HRESULT STDMETHODCALLTYPE Create(IControlSite* site, LONG parentHwnd, LONG left, LONG top, LONG width,
                                     LONG height) override;
    // Run after Create, because it passes colours and flags to buttons that must already exist.
    // ReadProperties is the alternative for a stored box, and only that one creates tooltips.
    HRESULT STDMETHODCALLTYPE InitProperties() override;
    HRESULT STDMETHODCALLTYPE ReadProperties(IPropertyBag* bag) override;
    HRESULT STDMETHODCALLTYPE WriteProperties(IPropertyBag* bag) override;
    // Also called by Create when a child cannot be made, so it has to cope with a partly filled
    // children_.
    HRESULT STDMETHODCALLTYPE Destroy() override;

    // _ControlBox
    HRESULT STDMETHODCALLTYPE get_CloseOnly(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE put_CloseOnly(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_MinText(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_MinText(BSTR value) override;
    HRESULT STDMETHODCALLTYPE get_MaxText(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_MaxText(BSTR value) override;
    HRESULT STDMETHODCALLTYPE get_RestoreText(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_RestoreText(BSTR value) override;
    HRESULT STDMETHODCALLTYPE get_CloseText(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_CloseText(BSTR value) override;
    HRESULT STDMETHODCALLTYPE get_WindowState(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_MaxButtonEnabled(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE put_MaxButtonEnabled(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_MinButtonEnabled(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE put_MinButtonEnabled(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_CloseButtonEnabled(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE put_CloseButtonEnabled(VARIANT_BOOL value) override;
    // The three Raise methods run the same handlers as the clicks. They do not look at the enabled
    // flags, and they return S_OK even when the host refuses.
    HRESULT STDMETHODCALLTYPE RaiseResize() override;
    HRESULT STDMETHODCALLTYPE RaiseClose() override;
    HRESULT STDMETHODCALLTYPE RaiseMinimize() override;

    // forms::ControlContainer: the children's container.
    HWND ContainerWindow() const override { return Surface().Window(); }
    std::wstring AmbientDisplayName(const forms::HostedControl& control) const override { return control.Name(); }
    comkit::ComPtr<IFontDisp> AmbientFont() const override;
    // Gives the buttons the colour that the box itself took from its host.
    OLE_COLOR AmbientBackColor() const override { return backColor_; }
    OLE_COLOR AmbientForeColor() const override { return DrawnControl::AmbientForeColor(); }
    void ControlEvent(forms::HostedControl& control, DISPID event, DISPPARAMS& arguments) override;

private:
    template <class>
    friend class PropertyTable;
    static const PropertyTable<ControlBox>& Table();

    // Index into children_ and tooltips_, and the order of the parallel arrays in the
    // implementation.
    enum Child { kMin = 0, kMaxRes = 1, kClose = 2 };

    void Redraw(int state) override;
    // Restores the fixed size for the current closeOnly_, so a width or height set from outside
    // does not last.
    void Resized() override;
    void RaiseEvent(DISPID id, DISPPARAMS& arguments) override { Fire(id, arguments); }

    // Needs the surface window, which becomes the buttons' parent.
    HRESULT CreateChildren();
    // The children's draw colour and enabled state from the box.
    void DressChildren();
    void ArrangeButtons();
    void MinTextChanged();
    void MaxTextChanged();
    void RestoreTextChanged();
    void CloseTextChanged();
    void EnabledChanged();

    void MinimizeClicked();
    void MaxRestoreClicked();
    void CloseClicked();
    // Raises WindowResize; true when the host refused.
    bool RequestResize(LONG event);

    // Null before Create and after Destroy, so uses check the pointer first.
    std::array<comkit::ComPtr<forms::HostedControl>, 3> children_;
    // Their texts are set on property changes even in a newly placed box, whose tooltips have no
    // window.
    std::array<TooltipBinding, 3> tooltips_;
    OLE_COLOR backColor_ = 0;
    bool maxEnabled_ = true;
    bool minEnabled_ = true;
    bool closeEnabled_ = true;
    bool closeOnly_ = false;
    std::wstring minText_ = L"Minimize";
    std::wstring maxText_ = L"Maximize";
    std::wstring restoreText_ = L"Restore";
    std::wstring closeText_ = L"Close";
    // The last state requested and not refused. A refused minimize is the exception and stays
    // recorded.
    LONG windowState_ = kNone;
    // Filled with the work area on a maximize request and passed by reference with each
    // WindowResize, so the host can replace the values.
    LONG restoreLeft_ = 0, restoreTop_ = 0, restoreWidth_ = 0, restoreHeight_ = 0;
    // The host's answer, written through a reference during an event. Each handler clears it
    // before finishing, and MinimizeClicked relies on that because it does not clear it first.
    VARIANT_BOOL reject_ = VARIANT_FALSE;
};

}  // namespace veltrane::controls
