// The first-run wizard's and the update's screens on a recording surface
// (800 x 600): the centred pages (welcome, setup, update offer, ready, update
// failed) and the side pages (updating, the three switch steps), each on its
// first paint and on repaints, at rest and during a slide.
#include "app/mainpages/wizard_pages.h"
#include "app/mainwindow/page_state.h"
#include "tests/mainpages/recording_surface.h"

#include <gtest/gtest.h>

namespace veltrane::app::pages {
namespace {

using fake::DrawnText;
using fake::FakeControl;
using fake::RecordingSurface;

// Both values are in Windows colour order, 0x00BBGGRR: 0x0080FF is red 255, green 128, blue 0.
// Read as 0x00RRGGBB the orange would be a blue.
constexpr uint32_t kGreen = 0x1CA323, kOrange = 0x0080FF;

// The surface a test paints on, made new for each case so that no control state carries over. The
// mark <#> divides a text into the pieces a page draws one by one: title and description on a
// centred page; title, subtitle and description on a side page. A key without a text here comes
// back as itself, which is why the tests compare captions with keys.
struct Window : RecordingSurface {
    Window() {
        formScale = {0, 0, 800, 600};
        texts[L"TDESC_WELCOME_PAGE"] = L"Welcome<#>Thank you for choosing the suite.";
        texts[L"TDESC_UPDATE_FAILED"] = L"Update failed<#>The databases could not be updated.";
        texts[L"TDESC_REALTIME_PAGE"] = L"Real-time<#>Always on guard<#>Watches every file.";
        texts[L"TDESC_UPDATING_PAGE"] = L"Updating<#>Getting the newest databases<#>This takes a moment.";
    }
    // Returns a copy, so a box taken before a repaint still holds the old place afterwards. Index
    // -1 stands for a control that is not part of an array.
    Box Of(const wchar_t* name, int32_t index = -1) { return At(name, index).place; }
    std::wstring Caption(const wchar_t* name, int32_t index) { return At(name, index).texts[L"Caption"]; }
};

// What one centred page must show; the same test body runs over each row of the table below.
struct CentredCase {
    int32_t frame;
    int32_t picture, pictureTop;
    const wchar_t* textKey;
    const wchar_t* mainKey;
    const wchar_t* secondKey;  // nullptr: no second button
    const wchar_t* titleFont;  // on the first paint
};

// The first two pages have their picture at 122 and one button; the other three have it at 142 and
// two buttons. Only the update failed page starts with the light title font.
const CentredCase kCentred[] = {
    {screen::kWelcome, 62, 122, L"TDESC_WELCOME_PAGE", L"BUTTON_GETTING_STARTED", nullptr, L"Segoe UI"},
    {screen::kSetup, 62, 122, L"TDESC_SETUP_PAGE", L"BUTTON_START", nullptr, L"Segoe UI"},
    {screen::kUpdateOffer, 63, 142, L"TDESC_UPDATE_PAGE", L"BUTTON_UPDATE_NOW", L"BUTTON_NOT_NOW", L"Segoe UI"},
    {screen::kReady, 66, 142, L"TDESC_READY_PAGE", L"BUTTON_SCAN_NOW", L"BUTTON_INI_SKIP", L"Segoe UI"},
    {screen::kUpdateFailed, 90, 142, L"TDESC_UPDATE_FAILED", L"BUTTON_RETRY2", L"BUTTON_SKIP_CONTINUE",
     L"Segoe UI Light"},
};

// Checks the layout as a chain: the title starts at the picture's lower edge, the description at
// the title's lower edge, and the link 10 pixels under the description. A change of one height
// therefore moves what follows, and the expected values are taken from the recorded bottoms and
// not from fixed numbers.
TEST(WizardCentredPages, FirstPaintLaysOutPictureTextsAndButtons) {
    for (const CentredCase& c : kCentred) {
        SCOPED_TRACE(c.frame);
        Window s;
        WizardScreens screens(s);
        screens.Paint(c.frame, 0);
        ASSERT_EQ(screens.LastFailure(), "");

        const FakeControl& pic = s.At(L"PicBox");
        // Centred in the window: (800 - 150) / 2 = 325.
        EXPECT_EQ(pic.place.left, 325);
        EXPECT_EQ(pic.place.top, c.pictureTop);
        EXPECT_EQ(pic.place.width, 150);
        EXPECT_EQ(pic.place.height, 150);
        EXPECT_EQ(pic.picture, c.picture);
        EXPECT_EQ(pic.pictureAlpha, 255);
        EXPECT_EQ(pic.pictureAngle, 0);
        EXPECT_TRUE(pic.visible);

        ASSERT_EQ(s.drawn.size(), 2u);
        const DrawnText& title = s.drawn[0];
        EXPECT_EQ(title.text.text, s.TextPart(c.textKey, 0));
        EXPECT_EQ(title.text.fontName, c.titleFont);
        EXPECT_EQ(title.text.fontSize, 22);
        EXPECT_EQ(title.text.colour, kGreen);
        EXPECT_EQ(title.text.top, c.pictureTop + 150);
        EXPECT_EQ(title.text.x, 10);
        EXPECT_EQ(title.text.flags, 0x40025);
        EXPECT_FALSE(title.bold);
        const DrawnText& desc = s.drawn[1];
        EXPECT_EQ(desc.text.text, s.TextPart(c.textKey, 1));
        EXPECT_EQ(desc.text.fontName, L"Segoe UI Light");
        EXPECT_EQ(desc.text.fontSize, 14);
        EXPECT_EQ(desc.text.colour, 0u);
        EXPECT_EQ(desc.text.top, title.bottom);
        EXPECT_EQ(desc.text.flags, 0x40015);

        EXPECT_EQ(s.Caption(L"CmdMain", 0), c.mainKey);
        const Box main = s.Of(L"CmdMain", 0);
        // The main button is anchored by its right edge, 8 pixels from the window's, so its left
        // depends on the width the button was given. The second button ends 8 pixels before that
        // left edge: a main button 120 wide would start at 672 and the second would end at 664.
        EXPECT_EQ(main.left + main.width, 800 - 8);
        EXPECT_EQ(main.top, 550);
        EXPECT_TRUE(s.At(L"CmdMain", 0).visible);
        if (c.secondKey) {
            const FakeControl& second = s.At(L"CmdMain", 1);
            EXPECT_EQ(second.texts.at(L"Caption"), c.secondKey);
            EXPECT_EQ(second.numbers.at(L"BackColor"), 0xDADADA);
            EXPECT_EQ(second.numbers.at(L"ForeColor"), 0x5A5A5A);
            EXPECT_EQ(second.place.left + second.place.width, main.left - 8);
            EXPECT_EQ(second.place.top, main.top);
            EXPECT_TRUE(second.visible);
        } else {
            // Not touched at all, which is stricter than hidden: a page with one button makes no
            // call on the second.
            EXPECT_EQ(s.At(L"CmdMain", 1).touches, 0);
        }
        const Box link = s.Of(L"BtnOptional", 0);
        EXPECT_EQ(s.Caption(L"BtnOptional", 0), L"BUTTON_LEARN_MORE");
        // The link is centred by its own width, so the check holds for whatever width its caption
        // led to.
        EXPECT_EQ(link.left, (800 - link.width) / 2);
        EXPECT_EQ(link.top, desc.bottom + 10);
        EXPECT_TRUE(s.At(L"BtnOptional", 0).visible);
        EXPECT_EQ(s.rotations, 0);
    }
}

// Paints twice on the same screens object, at rest and then at offset 20, since the second paint
// of a page takes another road: it moves the controls but does not draw the picture again.
TEST(WizardCentredPages, RepaintMovesWithTheSlideAndKeepsCaptionsAndPicture) {
    for (const CentredCase& c : kCentred) {
        SCOPED_TRACE(c.frame);
        Window s;
        WizardScreens screens(s);
        screens.Paint(c.frame, 0);
        const Box restMain = s.Of(L"CmdMain", 0);
        // Changes the text behind the caption's key after the first paint. A repaint that set the
        // caption again would show "changed", so finding the old caption below proves that it was
        // left alone.
        s.texts[c.mainKey] = L"changed";
        // Empties the record so that indexes 0 and 1 below mean the title and description of the
        // second paint.
        s.drawn.clear();
        // At offset 20 the content is centred in the 780 pixels that remain: the picture goes to
        // (780 - 150) / 2 + 20 = 335, ten to the right of its 325 at rest, while the right-hand
        // button goes twenty to the left.
        screens.Paint(c.frame, 20);
        ASSERT_EQ(screens.LastFailure(), "");
        // Content placed from the left moves right by half the offset
        // (centred), buttons anchored to the right edge move left by all of it.
        EXPECT_EQ(s.Of(L"PicBox").left, (800 - 20 - 150) / 2.0 + 20);
        EXPECT_EQ(s.Of(L"CmdMain", 0).left, restMain.left - 20);
        EXPECT_EQ(s.Caption(L"CmdMain", 0), c.mainKey);
        // The count covers both paints, so 1 means that the picture was drawn on the first only.
        EXPECT_EQ(s.At(L"PicBox").pictureDraws, 1);
        ASSERT_EQ(s.drawn.size(), 2u);
        EXPECT_EQ(s.drawn[0].text.anchor, 20);
        EXPECT_EQ(s.drawn[0].text.fontName, L"Segoe UI");  // also the update failed screen's
        const Box link = s.Of(L"BtnOptional", 0);
        EXPECT_EQ(link.left, (800 - 20 - link.width) / 2 + 20);
    }
}

TEST(WizardCentredPages, UpdateFailedWithoutDescriptionKeepsTheLinkBelowTheTitle) {
    Window s;
    // Without the <#> mark the text has a first piece only, and the description is empty. It is
    // still drawn, because the link's place is worked out from its lower edge.
    s.texts[L"TDESC_UPDATE_FAILED"] = L"Update failed";
    WizardScreens screens(s);
    screens.Paint(screen::kUpdateFailed, 0);
    ASSERT_EQ(screens.LastFailure(), "");
    ASSERT_EQ(s.drawn.size(), 2u);
    EXPECT_EQ(s.drawn[1].text.text, L"");
    EXPECT_EQ(s.Of(L"BtnOptional", 0).top, s.drawn[1].bottom + 10);
}

// One step with a switch. The pointer to member names the setting the step shows, so one test body
// can set and change any of the three.
struct SideCase {
    int32_t frame;
    int32_t picture;
    int32_t PageSettings::*setting;
    const wchar_t* onText;
    const wchar_t* offText;
    const wchar_t* buttonOn;
    const wchar_t* buttonOff;
    // The switch's colour while the setting is on; while it is off the switch is green in each of
    // the steps.
    uint32_t switchOnColour;
};

// Only the protection step warns with an orange switch when its setting is on, as the click would
// then turn protection off.
const SideCase kSwitchSteps[] = {
    {screen::kRtpStep, 149, &PageSettings::rtProtection, L"TEXT_RTP_ON", L"TEXT_RTP_OFF", L"BUTTON_TURN_OFF_RTP",
     L"BUTTON_TURN_ON_RTP", kOrange},
    {screen::kPushMsgsStep, 146, &PageSettings::pushMsgs, L"TEXT_PUSHMSG_ENABLED", L"TEXT_PUSHMSG_DISABLED",
     L"BUTTON_OFF_PUSHMSG", L"BUTTON_ON_PUSHMSG", kGreen},
    {screen::kImproveStep, 147, &PageSettings::htiProgram, L"TEXT_IMPROVE_ENABLED", L"TEXT_IMPROVE_DISABLED",
     L"BUTTON_OFF_IMRPOVE", L"BUTTON_ON_IMRPOVE", kGreen},
};

TEST(WizardSwitchSteps, StateLineAndSwitchFollowTheSetting) {
    for (const SideCase& c : kSwitchSteps) {
        for (const bool on : {true, false}) {
            // The last digit tells the state in a failure message: 1 for on, 0 for off.
            SCOPED_TRACE(c.frame * 10 + on);
            Window s;
            s.settings.*c.setting = on ? 1 : 0;
            WizardScreens screens(s);
            screens.Paint(c.frame, 0);
            ASSERT_EQ(screens.LastFailure(), "");

            const FakeControl& pic = s.At(L"PicBox");
            EXPECT_EQ(pic.place.left, 40);
            EXPECT_EQ(pic.place.top, 142);
            EXPECT_EQ(pic.picture, c.picture);
            // The pointers taken here and below point into the record of drawn texts and end with
            // the clear before the second paint; nothing after it may use them.
            const DrawnText* title = &s.drawn.at(0);
            EXPECT_EQ(title->text.x, 250);
            EXPECT_EQ(title->text.top, 90);
            EXPECT_EQ(title->text.colour, kGreen);
            EXPECT_EQ(title->text.fontSize, 22);
            EXPECT_EQ(title->text.flags, 0x40024);
            const DrawnText* subtitle = &s.drawn.at(1);
            EXPECT_EQ(subtitle->text.top, title->bottom);
            EXPECT_EQ(subtitle->text.fontName, L"Segoe UI Light");
            const DrawnText* desc = &s.drawn.at(2);
            EXPECT_EQ(desc->text.top, subtitle->bottom + 10);
            EXPECT_EQ(desc->text.fontSize, 10);
            EXPECT_EQ(desc->text.flags, 0x40014);

            const DrawnText* state = s.Find(on ? c.onText : c.offText);
            ASSERT_NE(state, nullptr);
            EXPECT_EQ(s.Find(on ? c.offText : c.onText), nullptr);
            EXPECT_EQ(state->text.colour, on ? kGreen : kOrange);
            EXPECT_EQ(state->text.x, 290);
            EXPECT_TRUE(state->bold);
            EXPECT_FALSE(s.bold[0]);  // normal again after the state line
            // The protection step draws a label between description and state line, so the 40
            // pixel gap stands above the label there and above the state line on the other two
            // steps.
            if (c.frame == screen::kRtpStep) {
                const DrawnText* label = s.Find(L"TEXT_RTP_STATUS");
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(label->text.top, desc->bottom + 40);
                EXPECT_EQ(state->text.top, label->bottom);
            } else {
                EXPECT_EQ(state->text.top, desc->bottom + 40);
            }

            const FakeControl& toggle = s.At(L"CmdMain", 1);
            EXPECT_EQ(toggle.texts.at(L"Caption"), on ? c.buttonOn : c.buttonOff);
            EXPECT_EQ(static_cast<uint32_t>(toggle.numbers.at(L"BackColor")), on ? c.switchOnColour : kGreen);
            EXPECT_EQ(toggle.numbers.at(L"ForeColor"), 0xFFFFFF);
            EXPECT_EQ(toggle.place.left, 290);
            EXPECT_EQ(toggle.place.top, state->bottom + 30);
            EXPECT_TRUE(toggle.visible);

            const Box link = s.Of(L"BtnOptional", 0);
            EXPECT_EQ(link.left, 250);
            EXPECT_EQ(link.top + link.height, 600 - 95);
            const Box main = s.Of(L"CmdMain", 0);
            EXPECT_EQ(main.left + main.width, 792);
            EXPECT_EQ(main.top, 550);

            // The switch's click changes the setting and sets the switch up
            // itself; the next paint reads the state line afresh and leaves
            // the switch as the click set it.
            s.settings.*c.setting = on ? 0 : 1;
            s.At(L"CmdMain", 1).texts[L"Caption"] = on ? c.buttonOff : c.buttonOn;
            // A marker colour that matches neither the green nor the orange expected above, so it
            // can still be there after the repaint only if the paint did not set the colour.
            s.At(L"CmdMain", 1).numbers[L"BackColor"] = 0x123456;
            s.drawn.clear();
            // On a side page everything placed from the left moves by the whole offset, not by
            // half as on a centred page: 290 becomes 296, 40 becomes 46 and 250 becomes 256.
            screens.Paint(c.frame, 6);
            ASSERT_EQ(screens.LastFailure(), "");
            const DrawnText* after = s.Find(on ? c.offText : c.onText);
            ASSERT_NE(after, nullptr);
            EXPECT_EQ(after->text.colour, on ? kOrange : kGreen);
            EXPECT_EQ(after->text.x, 296);
            EXPECT_EQ(s.Caption(L"CmdMain", 1), on ? c.buttonOff : c.buttonOn);
            EXPECT_EQ(s.At(L"CmdMain", 1).numbers.at(L"BackColor"), 0x123456);
            EXPECT_EQ(s.Of(L"PicBox").left, 46);
            EXPECT_EQ(s.Of(L"CmdMain", 1).left, 296);
            EXPECT_EQ(s.Of(L"BtnOptional", 0).left, 256);
        }
    }
}

// A setting switched outside the window while its step is shown (the quick
// settings panel): every paint reads the stored settings again, and the
// state line and the switch show the stored value. On is a stored 1 only.
TEST(WizardSwitchSteps, EveryPaintShowsTheStoredSetting) {
    // The value of the first paint and the one stored before the second. The last pair checks that
    // a stored 2 counts as off, so a test for "not zero" in the page would fail here.
    const struct {
        int32_t shown, stored;
    } changes[] = {{1, 0}, {0, 1}, {1, 2}};
    for (const SideCase& c : kSwitchSteps) {
        for (const auto& change : changes) {
            SCOPED_TRACE(c.frame * 100 + change.shown * 10 + change.stored);
            Window s;
            s.settings.*c.setting = change.shown;
            WizardScreens screens(s);
            screens.Paint(c.frame, 0);
            ASSERT_EQ(screens.LastFailure(), "");
            EXPECT_EQ(s.refreshes, 1);

            // The surface keeps the old value in its settings and gets the new one as the stored
            // copy, so the change can reach the page only through the refresh a paint asks for.
            // The counter shows one refresh per paint.
            PageSettings stored = s.settings;
            stored.*c.setting = change.stored;
            s.stored = stored;
            s.drawn.clear();
            screens.Paint(c.frame, 0);
            ASSERT_EQ(screens.LastFailure(), "");
            EXPECT_EQ(s.refreshes, 2);
            const bool on = change.stored == 1;
            const DrawnText* state = s.Find(on ? c.onText : c.offText);
            ASSERT_NE(state, nullptr);
            EXPECT_EQ(s.Find(on ? c.offText : c.onText), nullptr);
            EXPECT_EQ(state->text.colour, on ? kGreen : kOrange);
            const FakeControl& toggle = s.At(L"CmdMain", 1);
            EXPECT_EQ(toggle.texts.at(L"Caption"), on ? c.buttonOn : c.buttonOff);
            EXPECT_EQ(static_cast<uint32_t>(toggle.numbers.at(L"BackColor")), on ? c.switchOnColour : kGreen);
            // The switch is placed again from the new state line's lower edge, as the two state
            // texts need not end at the same height.
            EXPECT_EQ(toggle.place.top, state->bottom + 30);
            EXPECT_TRUE(toggle.visible);
        }
    }
}

TEST(WizardSwitchSteps, ProtectionStepOpenedFromTheMainScreenGoesBack) {
    // The caption depends on the screen before: "go back" only when that was the main screen,
    // "next" inside the wizard.
    for (const int32_t prev : {screen::kMain, screen::kUpdating, screen::kUpdateOffer}) {
        Window s;
        s.prevFrame = prev;
        WizardScreens screens(s);
        screens.Paint(screen::kRtpStep, 0);
        EXPECT_EQ(s.Caption(L"CmdMain", 0), prev == screen::kMain ? L"BUTTON_GO_BACK2" : L"BUTTON_NEXT");
    }
    // The other half of the rule: the messages step offers "next" even when it comes from the main
    // screen, so going back belongs to the protection step.
    Window push;
    push.prevFrame = screen::kMain;
    WizardScreens screens(push);
    screens.Paint(screen::kPushMsgsStep, 0);
    EXPECT_EQ(push.Caption(L"CmdMain", 0), L"BUTTON_NEXT");
}

TEST(WizardUpdatingPage, StartsTheRotationAndPlacesTheMonitorsControls) {
    Window s;
    // The page sets left, top and width of these two controls but keeps their height. The bar's
    // top is reckoned from the label's height: 285 + 17 + 40 = 342.
    s.At(L"LabDesc").place.height = 17;
    s.At(L"ProgrLoad").place.height = 21;
    WizardScreens screens(s);
    screens.Paint(screen::kUpdating, 0);
    ASSERT_EQ(screens.LastFailure(), "");
    const FakeControl& pic = s.At(L"PicBox");
    EXPECT_EQ(pic.place.left, 40);
    EXPECT_EQ(pic.place.top, 142);
    EXPECT_EQ(pic.place.width, 150);
    // The page clears the picture box and starts the rotation instead of drawing a picture itself.
    EXPECT_EQ(pic.pictureDraws, 0);
    EXPECT_EQ(pic.clears, 1);
    EXPECT_TRUE(pic.visible);
    EXPECT_EQ(s.rotations, 1);
    EXPECT_EQ(s.Caption(L"CmdMain", 0), L"BUTTON_CANCEL");
    EXPECT_EQ(s.At(L"CmdMain", 1).touches, 0);
    EXPECT_EQ(s.Caption(L"BtnOptional", 0), L"TEXT_LEARN_MORE_ABOUT_UPDATES");
    ASSERT_EQ(s.drawn.size(), 3u);  // title, subtitle, description; no state line

    const FakeControl& desc = s.At(L"LabDesc");
    EXPECT_EQ(desc.texts.at(L"Caption"), L"TEXT_PLEASE_WAIT");
    EXPECT_EQ(desc.place.left, 260);
    EXPECT_EQ(desc.place.top, 600 - 315);
    // The label runs from 260 to 790 and the bar from 270 to 760, which leaves 10 and 40 pixels
    // free on the right.
    EXPECT_EQ(desc.place.width, 800 - 270);
    EXPECT_EQ(desc.place.height, 17);
    EXPECT_TRUE(desc.visible);
    const FakeControl& bar = s.At(L"ProgrLoad");
    EXPECT_EQ(bar.place.left, 270);
    EXPECT_EQ(bar.place.top, 285 + 17 + 40);
    EXPECT_EQ(bar.place.width, 800 - 310);
    EXPECT_EQ(bar.place.height, 21);
    // The record holds the method's name and its argument in decimal, here 15790320. The later
    // check of the list's size shows that a repaint does not call it again.
    EXPECT_EQ(bar.invoked, std::vector<std::wstring>{L"SetBackColorEx " + std::to_wstring(0xF0F0F0)});
    EXPECT_EQ(bar.numbers.at(L"BarType"), 0);
    EXPECT_FALSE(bar.visible);  // the update monitor shows it

    // The monitor writes its progress into LabDesc; a repaint (a slide
    // frame, the periodic repaint) keeps it and the turning picture.
    s.At(L"LabDesc").texts[L"Caption"] = L"Downloading 42%";
    screens.Paint(screen::kUpdating, 10);
    ASSERT_EQ(screens.LastFailure(), "");
    EXPECT_EQ(s.Caption(L"LabDesc", -1), L"Downloading 42%");
    EXPECT_EQ(s.rotations, 1);
    EXPECT_EQ(s.At(L"PicBox").clears, 1);
    EXPECT_EQ(s.Of(L"LabDesc").left, 270);
    EXPECT_EQ(s.Of(L"ProgrLoad").left, 280);
    EXPECT_EQ(s.At(L"ProgrLoad").invoked.size(), 1u);

    // A window narrower than the column keeps a label of no width and a bar of one pixel.
    s.formScale.width = 200;
    // The widths would be 200 - 270 = -70 and 200 - 310 = -110; the page holds them at 0 and 1
    // instead of handing a negative width to a control.
    screens.Paint(screen::kUpdating, 0);
    EXPECT_EQ(s.Of(L"LabDesc").width, 0);
    EXPECT_EQ(s.Of(L"ProgrLoad").width, 1);
}

TEST(WizardScreensGuard, AFailedControlEndsThePaintAndResetsTheWeight) {
    Window s;
    // Makes the first control of the page fail. Paint must not let the error out but keep it as
    // text in LastFailure, and must leave both weights normal so that the next text is not drawn
    // bold by accident.
    s.failingControl = L"PicBox";
    s.settings.rtProtection = 1;
    WizardScreens screens(s);
    screens.Paint(screen::kRtpStep, 0);
    EXPECT_NE(screens.LastFailure(), "");
    EXPECT_FALSE(s.bold[0]);
    EXPECT_FALSE(s.bold[1]);
    // Frames that are no wizard screen draw nothing.
    Window other;
    EXPECT_FALSE(IsWizardScreen(screen::kMain));
    EXPECT_TRUE(IsWizardScreen(screen::kUpdateFailed));
    // The free function gets a frame that is not one of the wizard's and must return before it
    // touches a control or draws a text.
    PaintWizardScreen(other, screen::kScanDone, 0);
    EXPECT_EQ(other.ControlCalls(), 0);
    EXPECT_TRUE(other.drawn.empty());
}

}  // namespace
}  // namespace veltrane::app::pages
