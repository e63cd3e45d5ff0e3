/*
 * Shows a help page in a topmost panel at the right edge of the screen, with a web viewer inside a
 * picture container and a close button above it. Loading makes the controls, places them, sets up
 * the viewer and navigates last, when the event handler is already connected. The first navigation
 * event then installs the filter and lets input through to the container. A failed step does not
 * stop the load: the first failure is kept and the panel opens with what it has.
 */
#include "helpviewer/program/frm_pop.h"

#include "libs/comkit/bstr.h"
#include "libs/comkit/late_binding.h"
#include "libs/forms/font_object.h"
#include "libs/forms/twips.h"
#include "outside/htmlview/html_view.h"
#include "suite/window/window_placement.h"

#include <exdisp.h>

#include <utility>

namespace veltrane::quenlit {
namespace {

// The viewer's settings, in the order they are set: offline and silent (no
// dialogs, not even for a missing page), theatre mode, and no menu, status
// or address bar, not full screen.
struct ViewSetting {
    DISPID id;
    bool value;
};
constexpr ViewSetting kViewSettings[] = {
    {htmlview::kDispidOffline, true},     {htmlview::kDispidSilent, true},
    {htmlview::kDispidTheaterMode, true}, {htmlview::kDispidMenuBar, false},
    {htmlview::kDispidStatusBar, false},  {htmlview::kDispidAddressBar, false},
    {htmlview::kDispidFullScreen, false},
};

constexpr DISPID kCloseClick = 1;  // BtnCob's Click
constexpr LONG kButtonStyleFlat = 3;

LONG ScreenWidthPixels() { return GetSystemMetrics(SM_CXSCREEN); }
LONG ScreenHeightPixels() { return GetSystemMetrics(SM_CYSCREEN); }

}  // namespace

FrmPop::FrmPop(std::wstring pagePath, ViewFactory createView, std::string documentClass)
    : pagePath_(std::move(pagePath)), createView_(std::move(createView)), filter_(std::move(documentClass)) {}

// OnUnload may have released the view already, so each step of ReleaseView has to bear a second
// call.
FrmPop::~FrmPop() { ReleaseView(); }

void FrmPop::ReleaseView() {
    filter_.Remove();
    if (wbEvents_) {
        // The handler holds a bare pointer to this form, so it is cleared before the connection
        // and the viewer go.
        wbEvents_->SetHandler(nullptr);
        wbEvents_->Disconnect();
    }
    // The viewer goes with the panel, before its window's parent does.
    wb_.Reset();
    viewWindow_ = nullptr;
}

// Keeps the first failure only: a later one, often just its consequence, does not replace it, and
// a success does not clear it.
void FrmPop::NoteFailure(HRESULT result) {
    if (FAILED(result) && SUCCEEDED(setupFailure_)) setupFailure_ = result;
}

void FrmPop::CreateControls() {
    SetBackColor(kPanelBackColour);
    SetFont(forms::MakeFont(L"Segoe UI", 9.75));

    // The viewer's container takes no input until the filter is on the page.
    if (picture1_.Create(Window(), L"Picture1", {0, 0, ScaleWidth(), ScaleHeight()})) {
        picture1_.SetBackColor(kPanelBackColour);
        // The clip styles keep the container's own painting off the viewer's window inside it.
        SetWindowLongPtrW(picture1_.Window(), GWL_STYLE,
                          GetWindowLongPtrW(picture1_.Window(), GWL_STYLE) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
        EnableWindow(picture1_.Window(), FALSE);
        picture1_.SetVisible(true);
    } else {
        NoteFailure(HRESULT_FROM_WIN32(GetLastError()));
    }
    if (createView_ && picture1_.Window()) {
        HRESULT created = createView_(picture1_.Window(), wb_.Put(), &viewWindow_);
        // A factory that reports success but hands over no viewer counts as a failure, or the
        // empty panel would leave no trace.
        if (SUCCEEDED(created) && !wb_) created = E_POINTER;
        NoteFailure(created);
    }
    if (wb_) {
        // Connected here, before OnLoad navigates, so the first page's events are not missed. A
        // navigation error counts like a finished page, since otherwise a missing page would leave
        // the container disabled.
        wbEvents_ = comkit::EventSink::Make(DIID_DWebBrowserEvents2);
        wbEvents_->SetHandler([this](DISPID id, DISPPARAMS*) {
            if (id == htmlview::kEventNavigateComplete2 || id == htmlview::kEventDocumentComplete ||
                id == htmlview::kEventNavigateError)
                NavigationEvent();
        });
        NoteFailure(wbEvents_->Connect(wb_.Get()));
    }

    const LONG size = kCloseButtonSize;
    forms::HostedControl* box =
        AddControl(L"MultiBtnCtrl.BtnCob", L"CBox", kNoIndex,
                   {forms::PixelsToTwipsX(kCloseButtonInset), forms::PixelsToTwipsY(kCloseButtonInset),
                    forms::PixelsToTwipsX(size), forms::PixelsToTwipsY(size)});
    // Without the button the rest of the load still runs, and PlaceControls copes with its
    // absence.
    if (!box) {
        NoteFailure(REGDB_E_CLASSNOTREG);  // the button's library is not registered
        return;
    }
    comkit::Bstr caption(L"X");
    NoteFailure(box->Put(L"ButtonStyle", comkit::LongValue(kButtonStyleFlat)));
    NoteFailure(box->Put(L"BackColor", comkit::LongValue(static_cast<LONG>(kCloseBackColour))));
    NoteFailure(box->Put(L"ForeColor", comkit::LongValue(static_cast<LONG>(RGB(255, 255, 255)))));
    comkit::ComPtr<IFontDisp> font = forms::MakeFont(L"Tahoma", 12, true);
    NoteFailure(box->PutRef(L"Font", font.Get()));
    NoteFailure(box->Put(L"Caption", comkit::TextValue(caption.Get())));
}

void FrmPop::OnLoad() {
    CreateControls();

    // Against the right edge, as high as the screen; the 15 pixels beyond
    // the edge are converted with the vertical twips per pixel.
    const LONG width = forms::PixelsToTwipsX(kPanelWidth);
    const LONG height = forms::PixelsToTwipsY(ScreenHeightPixels());
    // On a screen 1920 pixels wide at 15 twips per pixel in both directions, this is 28800 - width
    // + 225.
    const LONG left = forms::PixelsToTwipsX(ScreenWidthPixels()) - width + forms::PixelsToTwipsY(kPanelOverhang);
    Move(left, 0, width, height);
    // Called outright as well, so the layout does not depend on the move raising a resize.
    PlaceControls();

    // The settings come before the navigation so that offline and silent already hold for the
    // first page.
    ConfigureView();
    suite::SetTopMost(Window());
    NavigateToPage();
}

// Without a viewer there is nothing to set. A refused setting is noted and the remaining ones are
// still tried.
void FrmPop::ConfigureView() {
    if (!wb_) return;
    for (const ViewSetting& setting : kViewSettings)
        NoteFailure(comkit::LateInvokeId(wb_.Get(), setting.id, DISPATCH_PROPERTYPUT,
                                         {comkit::BoolValue(setting.value)}));
}

void FrmPop::NavigateToPage() {
    if (!wb_) return;
    comkit::Bstr path(pagePath_.c_str());
    NoteFailure(
        comkit::LateInvokeId(wb_.Get(), htmlview::kDispidNavigate2, DISPATCH_METHOD, {comkit::TextValue(path.Get())}));
}

// Fits the controls to the visible part of the panel, measured from its present left edge. With
// equal twips per pixel in both directions, that is the panel's width less the 15 pixels beyond
// the screen.
void FrmPop::PlaceControls() {
    if (!Window()) return;
    // What of the panel is on the screen: the part left of the screen's edge.
    const double visibleWidth =
        (forms::PixelsToTwipsX(ScreenWidthPixels()) - Left()) / static_cast<double>(forms::TwipsPerPixelX());
    if (forms::HostedControl* box = CloseButton()) {
        // Right and bottom are handed on as width and height, so the button keeps its size and
        // only its inset is set again.
        const RECT place = box->Placement();
        box->Move(forms::PixelsToTwipsX(kCloseButtonInset), forms::PixelsToTwipsY(kCloseButtonInset), place.right,
                  place.bottom);
        // Above the page, which lies under the whole panel.
        SetWindowPos(box->Window(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    picture1_.Move({0, 0, visibleWidth, static_cast<double>(ScaleHeight())});
    // Comes after the container's move because it reads the container's new height.
    forms::MoveTo(viewWindow_, {0, 0, visibleWidth, static_cast<double>(picture1_.ScaleHeight())});
}

void FrmPop::OnResize() { PlaceControls(); }

void FrmPop::OnActivate() { suite::SetTopMost(Window()); }

// Runs for each navigation event, but does nothing once the filter is in. If an install did not
// take, the next event tries again.
void FrmPop::NavigationEvent() {
    if (filter_.Installed()) return;
    // The filter goes in before the container is enabled, so no input reaches the page ahead of
    // it. The container is enabled whatever the install's outcome, while the counter rises only on
    // success.
    filter_.Install(picture1_.Window());
    if (filter_.Installed()) ++filterInstalls_;
    EnableWindow(picture1_.Window(), TRUE);
    suite::SetTopMost(Window());
}

void FrmPop::OnUnload() { ReleaseView(); }

void FrmPop::ControlEvent(forms::HostedControl& control, DISPID event, DISPPARAMS&) {
    if (control.Name() == L"CBox" && event == kCloseClick) Unload(forms::UnloadMode::Code);
}

}  // namespace veltrane::quenlit
