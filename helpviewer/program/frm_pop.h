// FrmPop: the help panel, the content form of its VFXForm host. A page
// viewer fills it and shows one help page; a red close button in the
// top-left corner closes it. The panel is 420 pixels wide, as high as the
// screen, with its rightmost 15 pixels beyond the screen's right edge, and
// topmost. The viewer is driven late-bound by the browser control's
// dispatch ids; at its first navigation event the panel puts the pane
// filter on the viewer's document window and lets the page take input.
#pragma once

#include "helpviewer/program/pane_filter.h"
#include "libs/comkit/com_ptr.h"
#include "libs/comkit/event_sink.h"
#include "libs/forms/picture_box.h"
#include "libs/vfxform/hosted_form.h"

#include <windows.h>
#include <oaidl.h>

#include <functional>
#include <string>

namespace veltrane::quenlit {

// Makes the page viewer inside `parent`: its dispatch object and its
// window (the one the panel sizes).
using ViewFactory = std::function<HRESULT(HWND parent, IDispatch** view, HWND* window)>;

// The panel's fixed measures, in pixels.
inline constexpr LONG kPanelWidth = 420;
inline constexpr LONG kPanelOverhang = 15;   // beyond the screen's right edge
inline constexpr LONG kCloseButtonSize = 25;
inline constexpr LONG kCloseButtonInset = 4;
inline constexpr COLORREF kPanelBackColour = RGB(240, 240, 240);
inline constexpr COLORREF kCloseBackColour = RGB(255, 0, 0);

class FrmPop final : public vfx::HostedForm {
public:
    // `documentClass`: the class name of the viewer's document window.
    FrmPop(std::wstring pagePath, ViewFactory createView, std::string documentClass);
    ~FrmPop() override;

    // Nothing in the panel maximizes or minimizes it, and it paints nothing
    // of its own.
    LONG ImMaximized() const override { return 0; }
    LONG Minimized() const override { return 0; }
    void ResetMinimized() override {}
    void ObjectPaintEx(LONG) override {}

    // The first failure of building the panel (the viewer made, configured
    // and sent to the page; the close button made and set up); S_OK when
    // there was none. The panel stays open with what it has.
    HRESULT SetupFailure() const { return setupFailure_; }
    const PaneFilter& Filter() const { return filter_; }
    int FilterInstalls() const { return filterInstalls_; }
    HWND PictureWindow() const { return picture1_.Window(); }
    HWND ViewWindow() const { return viewWindow_; }
    forms::HostedControl* CloseButton() const { return Control(L"CBox"); }

protected:
    const wchar_t* ClassName() const override { return L"VeltraneHelpPanel"; }
    void OnLoad() override;
    void OnResize() override;
    void OnActivate() override;
    void OnUnload() override;
    void ControlEvent(forms::HostedControl& control, DISPID event, DISPPARAMS& arguments) override;

private:
    void CreateControls();
    void PlaceControls();
    void ConfigureView();
    void NavigateToPage();
    void NavigationEvent();
    // Filter off, events disconnected, viewer released.
    void ReleaseView();
    void NoteFailure(HRESULT result);

    std::wstring pagePath_;
    ViewFactory createView_;
    forms::PictureBox picture1_;
    comkit::ComPtr<IDispatch> wb_;
    HWND viewWindow_ = nullptr;
    comkit::ComPtr<comkit::EventSink> wbEvents_;
    PaneFilter filter_;
    int filterInstalls_ = 0;
    HRESULT setupFailure_ = S_OK;
};

}  // namespace veltrane::quenlit
