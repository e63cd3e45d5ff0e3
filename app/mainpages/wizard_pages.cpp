#include "app/mainpages/wizard_pages.h"

#include "app/mainpages/page_colours.h"
#include "app/mainpages/page_steps.h"
#include "app/mainpages/tab_area_pages.h"
#include "app/mainwindow/page_state.h"
#include "suite/config/settings.h"

#include <algorithm>

namespace veltrane::app::pages {

namespace {

constexpr ControlRef kMain0{L"CmdMain", 0}, kMain1{L"CmdMain", 1}, kLink0{L"BtnOptional", 0};
constexpr ControlRef kPicBox{L"PicBox"}, kDesc{L"LabDesc"}, kBar{L"ProgrLoad"};

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int32_t kPictureSize = 150;

enum class Layout { Centred, Side };

// The state line of a switch step and its switch button (CmdMain(1)).
struct Toggle {
    int32_t PageSettings::*setting;
    const wchar_t* statusLabel;  // a label above the state line; nullptr: none
    const wchar_t* onText;
    const wchar_t* offText;
    const wchar_t* buttonWhenOn;
    const wchar_t* buttonWhenOff;
    bool orangeWhenOn;  // turning protection off is the warning colour
};

constexpr Toggle kRtpToggle{&PageSettings::rtProtection, L"TEXT_RTP_STATUS", L"TEXT_RTP_ON", L"TEXT_RTP_OFF",
                            L"BUTTON_TURN_OFF_RTP", L"BUTTON_TURN_ON_RTP", true};
constexpr Toggle kPushToggle{&PageSettings::pushMsgs, nullptr, L"TEXT_PUSHMSG_ENABLED", L"TEXT_PUSHMSG_DISABLED",
                             L"BUTTON_OFF_PUSHMSG", L"BUTTON_ON_PUSHMSG", false};
constexpr Toggle kImproveToggle{&PageSettings::htiProgram, nullptr, L"TEXT_IMPROVE_ENABLED", L"TEXT_IMPROVE_DISABLED",
                                L"BUTTON_OFF_IMRPOVE", L"BUTTON_ON_IMRPOVE", false};

struct WizardPage {
    int32_t frame;
    Layout layout;
    int32_t picture;      // picture store id; 0: none, the rotation draws the box
    int32_t pictureLift;  // the picture's top is (SH - 215) / 2 - lift
    const wchar_t* textKey;  // pieces: title, (subtitle,) description
    const wchar_t* mainKey;
    const wchar_t* mainKeyFromMain;  // CmdMain(0) when the page was opened from the main screen
    const wchar_t* secondKey;        // the grey CmdMain(1); nullptr: hidden
    const wchar_t* linkKey;          // BtnOptional(0)
    const Toggle* toggle;
    bool progress;  // LabDesc and ProgrLoad, which the update monitor fills
    const wchar_t* firstTitleFont;  // the title's font on the first paint (later paints: Segoe UI)
};

constexpr const wchar_t* kSegoe = L"Segoe UI";
constexpr const wchar_t* kSegoeLight = L"Segoe UI Light";

constexpr WizardPage kPages[] = {
    {screen::kWelcome, Layout::Centred, 62, 70, L"TDESC_WELCOME_PAGE", L"BUTTON_GETTING_STARTED", nullptr, nullptr,
     L"BUTTON_LEARN_MORE", nullptr, false, kSegoe},
    {screen::kSetup, Layout::Centred, 62, 70, L"TDESC_SETUP_PAGE", L"BUTTON_START", nullptr, nullptr,
     L"BUTTON_LEARN_MORE", nullptr, false, kSegoe},
    {screen::kUpdateOffer, Layout::Centred, 63, 50, L"TDESC_UPDATE_PAGE", L"BUTTON_UPDATE_NOW", nullptr,
     L"BUTTON_NOT_NOW", L"BUTTON_LEARN_MORE", nullptr, false, kSegoe},
    {screen::kUpdating, Layout::Side, 0, 50, L"TDESC_UPDATING_PAGE", L"BUTTON_CANCEL", nullptr, nullptr,
     L"TEXT_LEARN_MORE_ABOUT_UPDATES", nullptr, true, kSegoe},
    {screen::kRtpStep, Layout::Side, 149, 50, L"TDESC_REALTIME_PAGE", L"BUTTON_NEXT", L"BUTTON_GO_BACK2", nullptr,
     L"BUTTON_LEARN_ABOUT_RTP", &kRtpToggle, false, kSegoe},
    {screen::kPushMsgsStep, Layout::Side, 146, 50, L"TDESC_PUSHMSG_PAGE", L"BUTTON_NEXT", nullptr, nullptr,
     L"BUTTON_LEARN_MORE_PUSHMSG", &kPushToggle, false, kSegoe},
    {screen::kImproveStep, Layout::Side, 147, 50, L"TDESC_IMPROVE_PAGE", L"BUTTON_FINISH", nullptr, nullptr,
     L"BUTTON_LEARN_MORE_IMPROVE", &kImproveToggle, false, kSegoe},
    {screen::kReady, Layout::Centred, 66, 50, L"TDESC_READY_PAGE", L"BUTTON_SCAN_NOW", nullptr, L"BUTTON_INI_SKIP",
     L"BUTTON_LEARN_MORE", nullptr, false, kSegoe},
    // The update failed screen: the centred family with the failure picture;
    // its first paint draws the title in the light face.
    {screen::kUpdateFailed, Layout::Centred, 90, 50, L"TDESC_UPDATE_FAILED", L"BUTTON_RETRY2", nullptr,
     L"BUTTON_SKIP_CONTINUE", L"BUTTON_LEARN_MORE", nullptr, false, kSegoeLight},
};

const WizardPage* PageOf(int32_t frame) {
    for (const WizardPage& page : kPages)
        if (page.frame == frame) return &page;
    return nullptr;
}

// The screen's frame, and whether this is the first paint after entry.
struct Frame : ScreenFrame {
    bool first;
};

// The buttons at the bottom right, 8 from the right edge and 8 apart.
void PlaceButtons(PageSurface& s, const WizardPage& page, const Frame& f) {
    if (page.secondKey)
        PlaceButtonRowAt(s, {kMain0, kMain1}, f.W - 8 - f.S, f.H - 50);
    else
        PlaceButtonRowAt(s, {kMain0}, f.W - 8 - f.S, f.H - 50);
}

void SetUpPicture(PageSurface& s, const WizardPage& page, double left, int32_t top) {
    s.MoveSize(kPicBox, {left, static_cast<double>(top), kPictureSize, kPictureSize});
    if (page.picture) {
        s.DrawBoxPicture(kPicBox, page.picture, 255, 0);
    } else {
        // The updating page's picture turns: the window's rotation draws its frames.
        s.ClearBox(kPicBox);
        s.StartRotation();
    }
    s.SetVisible(kPicBox, true);
}

void PaintCentred(PageSurface& s, const WizardPage& page, const Frame& f, int32_t picTop) {
    const double picLeft = (f.W - f.S - kPictureSize) / 2.0 + f.S;
    if (f.first)
        SetUpPicture(s, page, picLeft, picTop);
    else
        s.Move(kPicBox, picLeft, picTop);
    const int32_t y1 = s.PaintFormText({s.TextPart(page.textKey, 0), f.first ? page.firstTitleFont : kSegoe, 22, kGood,
                                        f.S, picTop + kPictureSize, 10, kFormCentredLine});
    const int32_t y2 =
        s.PaintFormText({s.TextPart(page.textKey, 1), kSegoeLight, 14, 0, f.S, y1, 10, kFormCentredWrapped});
    if (f.first) SetUpButton(s, kLink0, page.linkKey);
    s.Move(kLink0, (f.W - f.S - s.Place(kLink0).width) / 2.0 + f.S, y2 + 10);
}

void PaintToggle(PageSurface& s, const Toggle& toggle, const Frame& f, int32_t y3, int32_t textX) {
    int32_t stateTop = y3 + 40;
    if (toggle.statusLabel)
        stateTop = s.PaintFormText({s.Text(toggle.statusLabel), kSegoe, 14, 0, 1, y3 + 40, textX, kFormLine});
    // The stored setting, read again on every paint: the switch's click
    // changes it, and so do the background program's quick settings panel
    // and another instance while the step is shown (the window repaints it
    // periodically). On is a stored 1 only, as for the settings pages' switches
    // and the background program, and as the switch's click counts it.
    s.RefreshSettings();
    const bool on = SwitchOn(s.Settings().*toggle.setting);
    int32_t stateBottom = 0;
    {
        BoldTitle bold(s, false);
        stateBottom = s.PaintFormText(
            {s.Text(on ? toggle.onText : toggle.offText), kSegoe, 14, on ? kGood : kWarning, 1, stateTop, f.S + 290,
             kFormWrapped});
    }
    // The switch offers the other state. Set up on the first paint, and again
    // when the setting changed outside the step since it was set up (the
    // click sets it up itself).
    const wchar_t* offer = on ? toggle.buttonWhenOn : toggle.buttonWhenOff;
    if (f.first || s.GetText(kMain1, L"Caption") != s.Text(offer)) {
        const bool orange = on && toggle.orangeWhenOn;
        s.SetNumber(kMain1, L"BackColor", static_cast<int32_t>(orange ? kWarning : kGood));
        s.SetNumber(kMain1, L"ForeColor", static_cast<int32_t>(kWhite));
        SetUpButton(s, kMain1, offer);
    }
    s.Move(kMain1, f.S + 290, stateBottom + 30);
    if (f.first) s.SetVisible(kMain1, true);
}

void PlaceProgress(PageSurface& s, const Frame& f) {
    const Box desc = s.Place(kDesc);
    s.MoveSize(kDesc, {f.S + 260.0, f.H - 315.0, std::max(0.0, f.W - 270.0), desc.height});
    const Box placed = s.Place(kDesc);
    // A window narrower than the column still gets a bar of one pixel.
    s.MoveSize(kBar, {f.S + 270.0, placed.top + placed.height + 40, std::max(1.0, f.W - 310.0), s.Place(kBar).height});
}

void PaintSide(PageSurface& s, const WizardPage& page, const Frame& f, int32_t picTop) {
    const int32_t textX = f.S + 250;
    if (f.first)
        SetUpPicture(s, page, f.S + 40.0, picTop);
    else
        s.Move(kPicBox, f.S + 40.0, picTop);
    const int32_t y1 = s.PaintFormText({s.TextPart(page.textKey, 0), f.first ? page.firstTitleFont : kSegoe, 22, kGood,
                                        1, 90, textX, kFormLine});
    const int32_t y2 = s.PaintFormText({s.TextPart(page.textKey, 1), kSegoeLight, 14, 0, 1, y1, textX, kFormLine});
    const int32_t y3 = s.PaintFormText({s.TextPart(page.textKey, 2), kSegoe, 10, 0, 1, y2 + 10, textX, kFormWrapped});
    if (page.toggle) PaintToggle(s, *page.toggle, f, y3, textX);
    if (page.progress) {
        if (f.first) s.SetText(kDesc, L"Caption", s.Text(L"TEXT_PLEASE_WAIT"));
        PlaceProgress(s, f);
        if (f.first) {
            // The bar's value and visibility are the update monitor's.
            s.Invoke(kBar, L"SetBackColorEx", static_cast<int32_t>(s.FormBackColour()));
            s.SetNumber(kBar, L"BarType", 0);
            s.SetVisible(kDesc, true);
        }
    }
    if (f.first) SetUpButton(s, kLink0, page.linkKey);
    s.Move(kLink0, textX, f.H - 95 - s.Place(kLink0).height);
}

}  // namespace

bool IsWizardScreen(int32_t frame) { return PageOf(frame) != nullptr; }

void PaintWizardScreen(PageSurface& s, int32_t frame, int32_t offset) {
    const WizardPage* page = PageOf(frame);
    if (!page) return;
    const Frame f{ScreenFrameOf(s, offset), !s.Visible(kMain0)};
    const int32_t picTop = N((f.H - 215) / 2.0 - page->pictureLift);
    if (f.first) {
        const bool fromMain = page->mainKeyFromMain && s.PrevFrame() == screen::kMain;
        SetUpButton(s, kMain0, fromMain ? page->mainKeyFromMain : page->mainKey);
        if (page->secondKey) SetUpButton(s, kMain1, page->secondKey, true);
    }
    PlaceButtons(s, *page, f);
    if (f.first) {
        s.SetVisible(kMain0, true);
        if (page->secondKey) s.SetVisible(kMain1, true);
    }
    if (page->layout == Layout::Centred)
        PaintCentred(s, *page, f, picTop);
    else
        PaintSide(s, *page, f, picTop);
    if (f.first) s.SetVisible(kLink0, true);
}

}  // namespace veltrane::app::pages
