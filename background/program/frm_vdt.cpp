/*
 * Shows a notice whose fades are both driven by one timer. Open builds the window at opacity 0,
 * adds, places and paints its contents, then starts the timer. FadeTick moves opacity_ in the
 * direction closing_ gives and, when a fade ends, leaves the notice standing or unloads it. Clicks
 * arrive through ControlEvent; the buttons and the close box all end in CloseBoxClick, which turns
 * the fade outwards. OnUnload drops what Open made, so the form can be opened again.
 */
#include "background/program/frm_vdt.h"

#include "libs/comkit/bstr.h"
#include "libs/comkit/late_binding.h"
#include "libs/controls/notice_backdrop.h"
#include "libs/forms/font_object.h"
#include "libs/forms/placement.h"
#include "libs/forms/transparency.h"
#include "libs/forms/twips.h"
#include "suite/window/form_icon.h"
#include "suite/window/window_placement.h"

namespace veltrane::background {
namespace {

// The fade-in ends at 255, already opaque, so FadeTick needs no extra step to full opacity; the
// fade-out ends at 5.
constexpr forms::FadeLimits kFade{20, 255, 5};

constexpr wchar_t kButtonProgId[] = L"MultiBtnCtrl.BtnCob";
constexpr wchar_t kControlBoxProgId[] = L"CControls.ControlBox";
constexpr COLORREF kButtonColour = RGB(35, 163, 28);

// The three texts (left, top, width, height in twips) and their keys.
struct LabelRow {
    const wchar_t* name;
    // Looked up through host_.text in AddControls; without that function the label stays empty.
    const wchar_t* key;
    RECT twips;
    const wchar_t* font;
    double points;
    bool bold;
    COLORREF colour;
    bool wrap;
};
constexpr LabelRow kLabels[] = {
    {L"Label1", L"UPDATE_AVAILABLE", {1560, 600, 6255, 375}, L"Calibri", 15.75, true, RGB(64, 64, 64), false},
    {L"Label2", L"UPDATE_IMPORTANT", {1560, 1080, 5055, 735}, L"Calibri", 11.25, false, RGB(0, 0, 0), true},
    {L"Label3", L"UPDATE_DOWANT", {1560, 1920, 5055, 375}, L"Calibri", 11.25, true, RGB(0, 0, 0), false},
};

// CmdMain(index) and the key of its caption.
constexpr const wchar_t* kButtonKeys[] = {L"UPDATE_ASKMELATER", L"UPDATE_UPDATENOW"};
constexpr RECT kControlBoxTwips{0, 0, 480, 375};

constexpr LONG kNoticePicture = 65;  // beside the texts, over the backdrop's header

}  // namespace

FrmVDT::FrmVDT(NoticeHost host) : host_(std::move(host)) {}

// Unloading has to happen here: from the base class's destructor, OnUnload would no longer reach
// this class's override.
FrmVDT::~FrmVDT() {
    if (Loaded()) static_cast<void>(Unload());
}

bool FrmVDT::Open() {
    if (Loaded()) return true;
    forms::FormOptions options;
    options.style = WS_POPUP;
    options.exStyle = WS_EX_TOOLWINDOW;
    if (!Load(L"Veltrane", forms::TwipsToPixelsX(kWidthTwips), forms::TwipsToPixelsY(kHeightTwips), options))
        return false;
    // Invisible from its first moment: it only ever appears fading in.
    static_cast<void>(forms::SetTransparent(Window(), 0));
    SetBackColor(kBackColour);
    SetFont(forms::MakeFont(L"Calibri", 11.25, true));
    app::SetFormIcon(Window(), L"APPICON");
    suite::SetTopMost(Window());
    // Its own canvas and picture store; without them it shows without pictures.
    created_ = CoCreateInstance(CLSID_PaintCanvas, nullptr, CLSCTX_INPROC_SERVER, IID__PaintCanvas, canvas_.PutVoid());
    const HRESULT bag =
        CoCreateInstance(CLSID_ResourceBag, nullptr, CLSCTX_INPROC_SERVER, IID__ResourceBag, pictures_.PutVoid());
    // Keeps the first failure: a failed canvas outranks the picture store's result, which is taken
    // only when the canvas was made.
    if (SUCCEEDED(created_)) created_ = bag;
    static_cast<void>(forms::PlaceAboveTaskbar(Window(), host_.taskbar));  // an unknown edge leaves it in place
    labels_.SetContainer(Window());
    AddControls();
    OnResize();
    ObjectPaintEx();
    // An earlier showing leaves closing_ true and the opacity at its low end; without these resets
    // a reopened notice would start by fading out.
    opacity_ = 0;
    closing_ = false;
    buttonPressed_ = false;
    SetTimer(kFadeTimer, kFadeIntervalMs, [this] { FadeTick(); });
    ShowWindow(Window(), SW_SHOWNOACTIVATE);
    return true;
}

void FrmVDT::AddControls() {
    for (int index = 0; index < 2; ++index) {
        // The index picks the caption key here and the action in CommandClick, so kButtonKeys has
        // to keep its order.
        forms::HostedControl* button = AddControl(kButtonProgId, L"CmdMain", index, {0, 0, 1200, 450});
        if (!button) continue;
        const std::wstring text = host_.text ? host_.text(kButtonKeys[index]) : std::wstring();
        comkit::Bstr caption(text.c_str());
        static_cast<void>(button->Put(L"ButtonStyle", comkit::LongValue(3)));
        static_cast<void>(button->Put(L"BackColor", comkit::LongValue(static_cast<LONG>(kButtonColour))));
        static_cast<void>(button->Put(L"ForeColor", comkit::LongValue(static_cast<LONG>(RGB(255, 255, 255)))));
        static_cast<void>(button->PutRef(L"Font", forms::MakeFont(L"Tahoma", 9.75, true).Get()));
        static_cast<void>(button->Put(L"Caption", comkit::TextValue(caption.Get())));
        static_cast<void>(button->Put(L"AutoSize", comkit::BoolValue(true)));
    }
    if (forms::HostedControl* box = AddControl(kControlBoxProgId, L"CBox", kNoIndex, kControlBoxTwips))
        static_cast<void>(box->Put(L"CloseOnly", comkit::BoolValue(true)));
    for (const LabelRow& row : kLabels) {
        forms::Label& label = labels_.Add(row.name);
        label.SetCaption(host_.text ? host_.text(row.key) : std::wstring());
        label.SetFont(forms::MakeFont(row.font, row.points, row.bold));
        label.SetForeColor(row.colour);
        label.SetWordWrap(row.wrap);
        label.Move(forms::PlacementOfTwips(row.twips));
    }
}

void FrmVDT::OnResize() {
    // In pixels from the right and bottom edges: the close box in the
    // corner, the two buttons right-aligned in the bottom band.
    const auto placementPixels = [](forms::HostedControl* control) {
        const RECT twips = control->Placement();
        return SIZE{forms::TwipsToPixelsX(twips.right), forms::TwipsToPixelsY(twips.bottom)};
    };
    const auto moveTo = [](forms::HostedControl* control, int x, int y, SIZE size) {
        control->Move(forms::PixelsToTwipsX(x), forms::PixelsToTwipsY(y), forms::PixelsToTwipsX(size.cx),
                      forms::PixelsToTwipsY(size.cy));
    };
    if (forms::HostedControl* box = Control(L"CBox")) {
        const SIZE size = placementPixels(box);
        moveTo(box, ScaleWidth() - size.cx - 4, 4, size);
    }
    forms::HostedControl* later = Control(L"CmdMain", 0);
    forms::HostedControl* now = Control(L"CmdMain", 1);
    // With one button missing, the other is not moved and stays at the corner AddControls gave it.
    if (!later || !now) return;
    // The size is read back from the control because AutoSize is on, so the width need not still
    // be 1200 twips.
    const SIZE laterSize = placementPixels(later);
    // Worked at 96 dots per inch, with 80-pixel (1200-twip) buttons and a client width of 461:
    // later starts at 461 - 8 - 80 = 373, now at 373 - 8 - 80 = 285.
    const int laterLeft = ScaleWidth() - 8 - laterSize.cx;
    moveTo(later, laterLeft, ScaleHeight() - 40, laterSize);
    const SIZE nowSize = placementPixels(now);
    moveTo(now, laterLeft - 8 - nowSize.cx, ScaleHeight() - 40, nowSize);
}

void FrmVDT::ObjectPaintEx() {
    Cls();
    const int width = ScaleWidth();
    const int height = ScaleHeight();
    // Without its canvas the notice shows its texts and buttons only; the
    // reason stays in paintResult.
    paintResult_ = canvas_ ? controls::PaintNoticeBackdrop(canvas_.Get(), pictures_.Get(), Dc(), width, height,
                                                           kNoticePicture)
                           : created_;
    // A backdrop painted without the picture store still reports the store's failure, so a success
    // code here means both objects were made.
    if (SUCCEEDED(paintResult_) && FAILED(created_)) paintResult_ = created_;
    labels_.Paint(Dc());
    Refresh();
}

void FrmVDT::FadeTick() {
    const forms::AppliedFadeTick step = forms::FadeWindowStep(Window(), opacity_, !closing_, kFade);
    opacity_ = step.tick.applied;
    if (!step.tick.finished) return;
    KillTimer(kFadeTimer);
    // Both fades finish here and the level tells them apart: 255 is above 5, so the notice stays;
    // 5 or less unloads it.
    if (opacity_ > kFade.hidden) {
        suite::SetTopMost(Window());
    } else {
        static_cast<void>(Unload());
    }
}

void FrmVDT::CloseBoxClick() {
    // Works at any time: during the fade-in the fade turns back from here.
    closing_ = true;
    // FadeTick stopped the timer if the fade-in had finished, so it is started again. opacity_ is
    // left alone: a close at 120 goes down from 120.
    SetTimer(kFadeTimer, kFadeIntervalMs, [this] { FadeTick(); });
}

void FrmVDT::CommandClick(int index) {
    // One press counts: both buttons go grey at once, so a second click
    // during the fade-out neither starts nor ends an update.
    if (buttonPressed_) return;
    // The flag holds the rule by itself, as the results of disabling the buttons are ignored.
    buttonPressed_ = true;
    for (int button = 0; button < 2; ++button)
        if (forms::HostedControl* control = Control(L"CmdMain", button))
            static_cast<void>(control->Put(L"Enabled", comkit::BoolValue(false)));
    if (index == 1 && host_.updateNow) host_.updateNow();
    CloseBoxClick();
}

void FrmVDT::ControlEvent(forms::HostedControl& control, DISPID event, DISPPARAMS&) {
    constexpr DISPID kButtonClick = 1;
    constexpr DISPID kWindowUnload = 2;
    if (control.Name() == L"CmdMain" && event == kButtonClick) CommandClick(control.Index());
    else if (control.Name() == L"CBox" && event == kWindowUnload) CloseBoxClick();
}

void FrmVDT::OnActivate() { suite::SetTopMost(Window()); }

// Open fills the label layer afresh, so the old one is dropped. The timer is stopped here too
// because an unload can come in mid-fade, from the destructor for one.
void FrmVDT::OnUnload() {
    KillTimer(kFadeTimer);
    labels_ = forms::LabelLayer();
    canvas_ = {};
    pictures_ = {};
}

}  // namespace veltrane::background
