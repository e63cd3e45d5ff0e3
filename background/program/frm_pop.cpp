#include "background/program/frm_pop.h"

#include "libs/comkit/bstr.h"
#include "libs/comkit/late_binding.h"
#include "libs/forms/font_object.h"
#include "libs/forms/placement.h"
#include "libs/forms/transparency.h"
#include "libs/forms/twips.h"
#include "libs/win32/scoped_handles.h"
#include "suite/window/window_placement.h"

#include <cwchar>
#include <iterator>

namespace veltrane::background {
namespace {

// Fade-in ends at 240 (then the panel is shown at full 255), fade-out at 5.
constexpr forms::FadeLimits kFade{30, 240, 5};
constexpr int kCornerEllipse = 6;  // pixels

constexpr wchar_t kSwitchProgId[] = L"CControls.RadioButton";
constexpr wchar_t kButtonProgId[] = L"MultiBtnCtrl.BtnCob";

// The fixed texts (left, top, width, height in twips).
struct LabelRow {
    const wchar_t* name;
    const wchar_t* caption;
    RECT twips;
    COLORREF colour;
    bool centred;
};
constexpr LabelRow kLabels[] = {
    {L"Label1", L"Veltrane", {0, 75, 4335, 375}, RGB(255, 255, 255), true},
    {L"Label2", L"Real-time Protection", {120, 960, 4335, 375}, RGB(0, 0, 0), false},
    {L"Label4", L"Parental Control", {120, 1560, 4335, 375}, RGB(0, 0, 0), false},
    {L"Label5", L"Ad Blocker", {120, 2160, 4335, 375}, RGB(0, 0, 0), false},
};

// The switches, the setting each one writes and shows.
struct SwitchRow {
    const wchar_t* name;
    const wchar_t* setting;
    bool BackgroundSettings::*shown;
    RECT twips;
};
constexpr SwitchRow kSwitches[] = {
    {L"RadRTP", L"RTProtection", &BackgroundSettings::RTProtection, {3240, 960, 900, 405}},
    {L"RadPC", L"ParentalControl", &BackgroundSettings::ParentalControl, {3240, 1560, 900, 405}},
    {L"RadAdB", L"AdBlocker", &BackgroundSettings::AdBlocker, {3240, 2160, 900, 405}},
};

constexpr RECT kBandTwips{0, -120, 4575, 615};
constexpr RECT kCloseButtonTwips{3840, 60, 375, 375};

}  // namespace

FrmPop::FrmPop(PanelHost host) : host_(std::move(host)) {}

FrmPop::~FrmPop() {
    if (Loaded()) static_cast<void>(Unload());
}

bool FrmPop::Open() {
    if (Loaded()) return true;
    forms::FormOptions options;
    options.style = WS_POPUP;
    options.exStyle = WS_EX_TOOLWINDOW;  // no taskbar button for the panel
    if (!Load(L"Veltrane", forms::TwipsToPixelsX(kWidthTwips), forms::TwipsToPixelsY(kHeightTwips), options))
        return false;
    // Every step below goes on whatever the one before it did.
    SetEnabled(false);  // no input while it fades in
    SetBackColor(RGB(255, 255, 255));
    SetFont(forms::MakeFont(L"Calibri", 11.25));
    win32::ScopedGdiObject region(CreateRoundRectRgn(0, 0, ScaleWidth(), ScaleHeight(), kCornerEllipse, kCornerEllipse));
    // The window owns the region once it has taken it.
    if (region && SetWindowRgn(Window(), static_cast<HRGN>(region.get()), TRUE)) region.Release();
    labels_.SetContainer(Window());
    AddControls();
    PaintPanel();
    // An unknown taskbar edge leaves the panel where it is; the slide starts
    // below the place either way.
    static_cast<void>(forms::PlaceAboveTaskbar(Window(), host_.taskbar));
    RECT placed{};
    GetWindowRect(Window(), &placed);
    topTwips_ = forms::PixelsToTwipsY(placed.top) + kSlideStartTwips;
    MoveToTop();
    suite::SetTopMost(Window());
    static_cast<void>(forms::SetTransparent(Window(), 0));
    UpdateConfigs();
    StartFade();
    ShowWindow(Window(), SW_SHOWNOACTIVATE);
    return true;
}

void FrmPop::AddControls() {
    for (const LabelRow& row : kLabels) {
        forms::Label& label = labels_.Add(row.name);
        label.SetCaption(row.caption);
        label.SetForeColor(row.colour);
        label.SetFont(forms::MakeFont(L"Calibri", 14.25));
        if (row.centred) label.SetAlignment(forms::LabelAlignment::Center);
        label.Move(forms::PlacementOfTwips(row.twips));
    }
    for (const SwitchRow& row : kSwitches) AddControl(kSwitchProgId, row.name, kNoIndex, row.twips);
    if (forms::HostedControl* close = AddControl(kButtonProgId, L"BtnCob2", kNoIndex, kCloseButtonTwips)) {
        comkit::Bstr caption(L"X");
        static_cast<void>(close->Put(L"ButtonStyle", comkit::LongValue(3)));
        static_cast<void>(close->Put(L"BackColor", comkit::LongValue(static_cast<LONG>(kBandColour))));
        static_cast<void>(close->Put(L"ForeColor", comkit::LongValue(static_cast<LONG>(RGB(255, 255, 255)))));
        static_cast<void>(close->PutRef(L"Font", forms::MakeFont(L"Tahoma", 9.75, true).Get()));
        static_cast<void>(close->Put(L"Caption", comkit::TextValue(caption.Get())));
    }
}

void FrmPop::PaintPanel() {
    Cls();
    const RECT band = forms::Rounded(forms::PlacementOfTwips(kBandTwips));
    win32::ScopedGdiObject brush(CreateSolidBrush(kBandColour));
    FillRect(Dc(), &band, static_cast<HBRUSH>(brush.get()));
    labels_.Paint(Dc());
    Refresh();
}

void FrmPop::MoveToTop() {
    // Kept in twips: 15-twip steps are whole pixels only at 96 dots per inch.
    RECT now{};
    GetWindowRect(Window(), &now);
    const LONG top = forms::RoundHalfEven(topTwips_ / forms::TwipsPerPixelY());
    SetWindowPos(Window(), nullptr, now.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FrmPop::BringForward() {
    if (!Loaded()) return;
    UpdateConfigs();
    suite::SetTopMost(Window());
    SetForegroundWindow(Window());
}

bool FrmPop::SwitchValue(const wchar_t* name) {
    forms::HostedControl* control = Control(name);
    if (!control) return false;
    comkit::Variant value;
    if (FAILED(control->Get(L"Value", &value.get()))) return false;
    return value.get().vt == VT_BOOL && value.get().boolVal != VARIANT_FALSE;
}

void FrmPop::SetSwitch(const wchar_t* name, bool on) {
    if (forms::HostedControl* control = Control(name))
        static_cast<void>(control->Put(L"Value", comkit::BoolValue(on)));
}

void FrmPop::UpdateConfigs() { ShowStoredSettings(nullptr); }

void FrmPop::ShowStoredSettings(const wchar_t* kept) {
    if (!Loaded() || !host_.settings) return;
    const BackgroundSettings& settings = host_.settings();
    for (const SwitchRow& row : kSwitches)
        if (!kept || wcscmp(kept, row.name) != 0) SetSwitch(row.name, settings.*row.shown);
}

void FrmPop::StartFade() {
    fading_ = true;
    SetTimer(kFadeTimer, kFadeIntervalMs, [this] { FadeTick(); });
}

void FrmPop::FadeTick() {
    const forms::AppliedFadeTick step = forms::FadeWindowStep(Window(), opacity_, !closing_, kFade);
    topTwips_ += closing_ ? kSlideTwips : -kSlideTwips;
    MoveToTop();
    opacity_ = step.tick.applied;
    if (!step.tick.finished) return;
    KillTimer(kFadeTimer);
    fading_ = false;
    if (opacity_ > kFade.hidden) {
        closing_ = true;  // the next fade goes out
        static_cast<void>(forms::SetTransparent(Window(), 255));
        SetEnabled(true);
    } else {
        closing_ = false;
        Hide();
        static_cast<void>(Unload());
    }
}

void FrmPop::CloseButtonClick() {
    SetEnabled(false);
    StartFade();
}

void FrmPop::SwitchClicked(const std::wstring& name, bool on) {
    for (const SwitchRow& row : kSwitches) {
        if (name != row.name) continue;
        // The other switches may show a setting switched elsewhere since the
        // panel last read them (the main window): they show the stored
        // settings first, so the block applied below never takes a stale
        // value of the other site switch. The clicked one keeps the click.
        ShowStoredSettings(row.name);
        // A failed write is not shown here: the settings watch's next tick
        // shows and applies the stored value.
        if (host_.writeSetting) static_cast<void>(host_.writeSetting(row.setting, on ? 1 : 0));
        if (name != L"RadRTP" && host_.applySiteBlock) host_.applySiteBlock(SwitchValue(L"RadAdB"), SwitchValue(L"RadPC"));
    }
}

void FrmPop::ControlEvent(forms::HostedControl& control, DISPID event, DISPPARAMS& arguments) {
    constexpr DISPID kClick = 1;
    if (event != kClick) return;
    if (control.Name() == L"BtnCob2") {
        CloseButtonClick();
        return;
    }
    // The switch's Click carries its new value.
    bool on = false;
    if (arguments.cArgs >= 1) {
        const VARIANT& argument = arguments.rgvarg[0];
        if (argument.vt == (VT_BOOL | VT_BYREF) && argument.pboolVal) on = *argument.pboolVal != VARIANT_FALSE;
        else if (argument.vt == VT_BOOL) on = argument.boolVal != VARIANT_FALSE;
    }
    SwitchClicked(control.Name(), on);
}

void FrmPop::OnUnload() {
    KillTimer(kFadeTimer);
    fading_ = false;
    labels_ = forms::LabelLayer();
}

}  // namespace veltrane::background
