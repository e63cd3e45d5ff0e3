// StdButton hosted on a form as the programs host it: created by ProgID,
// its look read back pixel by pixel in each paint state, its properties set
// late-bound and persisted through a property bag, its events received.
#include "tests/controls/button_form.h"

#include "libs/comkit/bstr.h"
#include "libs/comkit/late_binding.h"
#include "libs/controls/mod_controls.h"
#include "libs/forms/control_events.h"
#include "libs/forms/font_object.h"
#include "libs/forms/picture_box.h"
#include "libs/win32/message_pump.h"
#include "libs/forms/property_bag.h"
#include "libs/forms/twips.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <string>

using namespace veltrane::testing;
using forms::HostedControl;

namespace {

// The dispatch IDs under which the events arrive, counted up from 1, so kSizeChanged is 3 and
// kKeyUp is 9. Inserting a name in the middle would shift the ones after it.
enum ButtonEvent : DISPID { kClick = 1, kDblClick, kSizeChanged, kMouseDown, kMouseMove, kMouseUp, kKeyDown, kKeyPress, kKeyUp };

constexpr COLORREF kFormBack = RGB(230, 230, 230);
constexpr COLORREF kFormFore = RGB(40, 40, 40);

using comkit::BoolValue;
using comkit::LongValue;

// A COLORREF keeps red in its low byte, while the pixel values compared here keep it in bits 16 to
// 23. RGB(0, 120, 215) is 0x00D77800 as a COLORREF and has to become 0x0078D7 before it can be
// compared.
uint32_t AsRgb(COLORREF colour) { return Rgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

uint32_t Grey(uint32_t g) { return Rgb(g, g, g); }

// Mixes each channel as (over * alpha + under * (255 - alpha)) / 255, with the division done by
// adds and shifts that round to nearest. Black at alpha 50 over grey 212 gives t = 212 * 205 =
// 43460; adding 128 and then 170 makes 43758, and the last shift leaves 170.
uint32_t Blend(uint32_t over, uint32_t under, uint32_t alpha) {
    auto channel = [&](int shift) {
        uint32_t t = ((over >> shift) & 0xFF) * alpha + ((under >> shift) & 0xFF) * (255 - alpha);
        return ((t + 128 + ((t + 128) >> 8)) >> 8) << shift;
    };
    return channel(16) | channel(8) | channel(0);
}

// Blending rounds once per step: a channel may be one off the exact mix.
void ExpectNear(uint32_t actual, uint32_t expected) {
    // Compares channel by channel, because one step of difference in a high channel would be a
    // huge difference in the packed number. The top byte is not compared.
    for (int shift : {0, 8, 16}) {
        EXPECT_NEAR(static_cast<int>((actual >> shift) & 0xFF), static_cast<int>((expected >> shift) & 0xFF), 1)
            << std::hex << actual << " vs " << expected;
    }
}

// Gives each test a shown form with one button, CmdMain index 0, at (20, 20) and 160 by 40 pixels.
// The helpers take an optional control and fall back to this button when it is null.
class StdButtonTest : public DrawingLibrariesTest {
protected:
    void SetUp() override {
        DrawingLibrariesTest::SetUp();
        ASSERT_TRUE(form.Load(L"Buttons", 600, 300));
        // The form's colours are set before the button is added, because a new button takes its
        // own colours from the container.
        form.SetBackColor(kFormBack);
        form.SetForeColor(kFormFore);
        form.Show();
        button = Add(L"CmdMain", 0, 20, 20, 160, 40);
        ASSERT_NE(button, nullptr);
    }
    void TearDown() override { form.Unload(); }

    // Takes pixels and hands the form twips. The last two values of the rectangle are width and
    // height, not the right and bottom edges. With a property bag the control loads its stored
    // values; without one it starts as a new control.
    HostedControl* Add(const wchar_t* name, int index, int x, int y, int width, int height,
                       forms::PropertyBag* stored = nullptr) {
        return form.AddControl(L"CControls.StdButton", name, index,
                               {forms::PixelsToTwipsX(x), forms::PixelsToTwipsY(y), forms::PixelsToTwipsX(width),
                                forms::PixelsToTwipsY(height)},
                               stored);
    }
    HWND Window(HostedControl* control = nullptr) { return (control ? control : button)->Window(); }
    // The assertion returns from this helper and not from the test, so a failed put is reported
    // while the test body goes on.
    void Put(const wchar_t* property, VARIANT value, HostedControl* control = nullptr) {
        ASSERT_HRESULT_SUCCEEDED((control ? control : button)->Put(property, value)) << property;
    }
    // The variant just borrows the string held by value, which stays alive until Put has returned.
    // Clearing the variant here as well would free the same string twice.
    void PutText(const wchar_t* property, const wchar_t* text, HostedControl* control = nullptr) {
        comkit::Bstr value(text);
        VARIANT v;
        v.vt = VT_BSTR;
        v.bstrVal = value.Get();
        Put(property, v, control);
    }
    comkit::Variant Get(const wchar_t* property, HostedControl* control = nullptr) {
        comkit::Variant value;
        EXPECT_HRESULT_SUCCEEDED((control ? control : button)->Get(property, &value)) << property;
        return value;
    }
    // Converts whatever type the property has to a 32-bit integer, so a true boolean reads as -1
    // and not 1.
    LONG GetLong(const wchar_t* property, HostedControl* control = nullptr) {
        comkit::Variant value = Get(property, control);
        VariantChangeType(&value, &value, 0, VT_I4);
        return value.get().lVal;
    }
    // Reads the string member without converting, so it may be used only for properties that
    // return a string.
    std::wstring GetText(const wchar_t* property, HostedControl* control = nullptr) {
        return comkit::Bstr::ToString(Get(property, control).get().bstrVal);
    }
    // The face colour just inside the frame, away from picture and caption.
    uint32_t Face() { return WindowPixels(Window()).At(WindowPixels(Window()).width() - 3, 2); }
    // SendMessageW returns after the window procedure has handled the message, so the look and the
    // recorded events can be checked on the next line. The default point (10, 10) lies inside the
    // button.
    void Send(UINT message, WPARAM wParam = 0, LPARAM lParam = MAKELPARAM(10, 10)) {
        SendMessageW(Window(), message, wParam, lParam);
    }
    POINT Centre() {
        RECT r{};
        GetWindowRect(Window(), &r);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // Moves the real cursor. A sent mouse message carries a position but does not move the cursor,
    // and the button's look also depends on where the cursor really is.
    void CursorInside() {
        POINT c = Centre();
        SetCursorPos(c.x, c.y);
    }
    void CursorOutside() {
        RECT r{};
        GetWindowRect(Window(), &r);
        SetCursorPos(r.right + 40, r.bottom + 40);
    }
    // Measures the text in pixels with the button's own font, so the expected widths hold
    // whichever font the form supplies.
    int TextWidth(const std::wstring& text) {
        comkit::Variant font = Get(L"Font");
        comkit::ComPtr<IFontDisp> fontDisp;
        font.get().pdispVal->QueryInterface(IID_IFontDisp, fontDisp.PutVoid());
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ previous = SelectObject(dc, forms::GdiFontOf(fontDisp.Get()));
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        // The previous font goes back in first, so the button's font is no longer selected when
        // the device context is deleted. The font handle itself is not deleted here.
        SelectObject(dc, previous);
        DeleteDC(dc);
        return size.cx;
    }

    ButtonForm form;
    // Points at a control the form created; the fixture does not delete it.
    HostedControl* button = nullptr;
};

}  // namespace

// Nothing is set on the button beforehand, so these are the values of a new control: the caption
// is built from name and index, and the colours are the ones SetUp gave the form.
TEST_F(StdButtonTest, NewButtonTakesTheContainersAmbientValues) {
    EXPECT_EQ(GetText(L"Caption"), L"CmdMain(0)");
    EXPECT_EQ(static_cast<COLORREF>(GetLong(L"ForeColor")), kFormFore);
    EXPECT_EQ(static_cast<COLORREF>(GetLong(L"BackColor")), kFormBack);
    EXPECT_EQ(GetLong(L"DefaultSize"), 100);
    EXPECT_EQ(GetLong(L"ButtonIcon"), 1);
    WindowPixels pixels(Window());
    EXPECT_EQ(pixels.At(0, 0), AsRgb(kFormBack)) << "the back colour shows as a one-pixel frame";
    EXPECT_EQ(pixels.At(pixels.width() - 1, pixels.height() - 1), AsRgb(kFormBack));
    EXPECT_EQ(pixels.At(1, 1), Grey(200));
}

TEST_F(StdButtonTest, SystemColourIsTranslatedBeforeDrawing) {
    // &H8000000F names the button face colour, not a near-black RGB.
    Put(L"BackColor", LongValue(static_cast<LONG>(0x8000000F)));
    EXPECT_EQ(static_cast<uint32_t>(GetLong(L"BackColor")), 0x8000000Fu) << "the property keeps the value as set";
    EXPECT_EQ(WindowPixels(Window()).At(0, 0), AsRgb(GetSysColor(COLOR_BTNFACE)));
}

// Runs one continuous sequence in which each step starts from the state the previous one left, so
// the steps cannot be reordered. The faces are grey 200 at rest, 210 under the mouse and 190 while
// pressed.
TEST_F(StdButtonTest, FaceFollowsTheMouseAndTheKeyboard) {
    CursorInside();
    struct Step {
        UINT message;
        WPARAM wParam;
        uint32_t face;
    };
    const Step steps[] = {
        {WM_MOUSEMOVE, 0, Grey(210)},          {WM_LBUTTONDOWN, MK_LBUTTON, Grey(190)},
        {WM_LBUTTONUP, 0, Grey(210)},          {WM_KEYDOWN, VK_SPACE, Grey(190)},
        {WM_MOUSEMOVE, 0, Grey(190)},  // a held key keeps the pressed look
        {WM_KEYUP, VK_SPACE, Grey(210)},       {WM_KILLFOCUS, 0, Grey(200)},
    };
    for (const Step& step : steps) {
        Send(step.message, step.wParam);
        EXPECT_EQ(Face(), step.face) << std::hex << "message 0x" << step.message;
    }
    CursorOutside();
    // The same down and up pair ended at grey 210 above with the cursor inside. With the cursor
    // outside, releasing the key leads straight to the resting face.
    Send(WM_KEYDOWN, VK_RETURN);
    Send(WM_KEYUP, VK_RETURN);
    EXPECT_EQ(Face(), Grey(200)) << "key released with the cursor elsewhere";
}

TEST_F(StdButtonTest, DisabledButtonShowsOneFaceInEveryState) {
    Put(L"Enabled", BoolValue(false));
    CursorInside();
    EXPECT_EQ(Face(), Grey(212));
    // SendMessageW reaches a window even when it is disabled, so the button does receive these
    // messages and still has to keep its face.
    for (UINT message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_KEYDOWN}) {
        Send(message);
        EXPECT_EQ(Face(), Grey(212));
    }
}

TEST_F(StdButtonTest, HoverEndsAtTheTimerTickAfterTheCursorLeft) {
    CursorInside();
    Send(WM_MOUSEMOVE);
    ASSERT_EQ(Face(), Grey(210));
    // No message is sent to the button after this, so the return to grey 200 has to come from its
    // timer. The wait allows for that delay instead of checking at once.
    CursorOutside();
    EXPECT_TRUE(veltrane::win32::WaitUntil([&] { return Face() == Grey(200); }, 3000));
}

TEST_F(StdButtonTest, ReleasedOutsideKeepsThePressedLookUntilTheTick) {
    CursorInside();
    Send(WM_MOUSEMOVE);
    Send(WM_LBUTTONDOWN, MK_LBUTTON);
    CursorOutside();
    // The point (500, 500) is far outside the 160 by 40 button, which makes this a release outside
    // it. The face is read before any waiting, so the timer has not yet had its turn.
    Send(WM_LBUTTONUP, 0, MAKELPARAM(500, 500));
    EXPECT_EQ(Face(), Grey(190));
    EXPECT_TRUE(veltrane::win32::WaitUntil([&] { return Face() == Grey(200); }, 3000));
}

TEST_F(StdButtonTest, PictureBandInTheDrawColourPerState) {
    const COLORREF draw = RGB(0, 120, 215);
    Put(L"DrawColor", LongValue(static_cast<LONG>(draw)));
    Put(L"ButtonActive", BoolValue(true));
    Put(L"DrawIconBack", BoolValue(true));
    CursorInside();
    // Each state has its own face grey and its own opacity for the band. At rest, (0, 120, 215) at
    // alpha 210 over grey 200 gives about (35, 134, 212).
    struct Case {
        UINT message;
        uint32_t grey, alpha;
    };
    // The band's corner pixel (2, 2) is clear of the picture.
    const Case cases[] = {{WM_KILLFOCUS, 200, 210}, {WM_MOUSEMOVE, 210, 180}, {WM_LBUTTONDOWN, 190, 240}};
    // The cases build on each other: losing focus gives the resting look, then the mouse moves in,
    // then the button goes down.
    for (const Case& c : cases) {
        Send(c.message, c.message == WM_LBUTTONDOWN ? MK_LBUTTON : 0);
        ExpectNear(WindowPixels(Window()).At(2, 2), Blend(AsRgb(draw), Grey(c.grey), c.alpha));
    }
    // Ends the press that the last case left open before the button is disabled.
    Send(WM_LBUTTONUP);
    Put(L"Enabled", BoolValue(false));
    ExpectNear(WindowPixels(Window()).At(2, 2), Blend(0, Grey(212), 50));  // disabled: black at alpha 50
    // The band ends after 50 pixels.
    EXPECT_EQ(WindowPixels(Window()).At(52, 2), Grey(212));
}

TEST_F(StdButtonTest, DisabledCaptionIsGreyAndTheTextColourComesBack) {
    Put(L"ForeColor", LongValue(static_cast<LONG>(RGB(255, 0, 0))));
    PutText(L"Caption", L"WWWWWW");
    // Captures the window anew on each call and scans its inside, leaving out 4 pixels at top and
    // bottom and 12 at the sides, so the frame does not count. It returns the lowest blue value
    // and whether a clearly red pixel was found. In a grey caption blue equals the grey level; in
    // a red one blue is low too, so the first value says something only when the second is false.
    auto darkestGrey = [&] {
        WindowPixels pixels(Window());
        uint32_t darkest = 255;
        bool red = false;
        for (int y = 4; y < pixels.height() - 4; ++y) {
            for (int x = 12; x < pixels.width() - 12; ++x) {
                const uint32_t p = pixels.At(x, y);
                darkest = std::min(darkest, p & 0xFF);
                red = red || (((p >> 16) & 0xFF) > 220 && ((p >> 8) & 0xFF) < 80);
            }
        }
        return std::make_pair(darkest, red);
    };
    EXPECT_TRUE(darkestGrey().second) << "red caption";
    Put(L"Enabled", BoolValue(false));
    auto [darkest, red] = darkestGrey();
    EXPECT_FALSE(red);
    // The darkest pixel is the solid part of a letter, so it shows the caption's grey; smoothed
    // edges are lighter. The tolerance of 4 covers strokes that do not quite reach the full
    // colour.
    EXPECT_NEAR(static_cast<int>(darkest), 112, 4);
    // The grey is a matter of painting: the property still reports the red that was set.
    EXPECT_EQ(static_cast<COLORREF>(GetLong(L"ForeColor")), RGB(255, 0, 0));
    Put(L"Enabled", BoolValue(true));
    EXPECT_TRUE(darkestGrey().second) << "the text colour is restored after a disabled paint";
}

TEST_F(StdButtonTest, AutoSizeFollowsTheCaption) {
    PutText(L"Caption", L"Go");
    // Measured after the caption is set. The expected widths are built on this number, so the test
    // does not depend on the font's metrics.
    const int text = TextWidth(L"Go");
    struct Case {
        bool active;
        LONG defaultSize;
        int expected;
    };
    // With DefaultSize 1 the caption decides: its width plus 30, or plus 68 when ButtonActive is
    // on, 38 pixels more. With 300 the button is 300 wide in both modes, since "Go" needs far
    // less.
    const Case cases[] = {
        {false, 1, text + 30}, {true, 1, text + 68}, {false, 300, 300}, {true, 300, 300},
    };
    for (const Case& c : cases) {
        Put(L"ButtonActive", BoolValue(c.active));
        Put(L"DefaultSize", LongValue(c.defaultSize));
        // Counted after the other two properties are set, so that just the event raised by
        // AutoSize makes the difference of one.
        const int before = form.Count(kSizeChanged);
        Put(L"AutoSize", BoolValue(true));
        EXPECT_EQ(WindowPixels(Window()).width(), c.expected) << c.active << " " << c.defaultSize;
        EXPECT_EQ(form.Count(kSizeChanged), before + 1);
    }
    // Switching auto-size off still sizes once.
    Put(L"DefaultSize", LongValue(1));
    Put(L"AutoSize", BoolValue(false));
    // ButtonActive is still on from the last case, hence 68 and not 30.
    EXPECT_EQ(WindowPixels(Window()).width(), text + 68);
    // The right member of the placement holds the width in twips: the button starts 20 pixels in,
    // yet that offset is not part of the value.
    EXPECT_EQ(button->Placement().right, forms::PixelsToTwipsX(text + 68));
}

TEST_F(StdButtonTest, NeverSmallerThanTwentyByTenPixels) {
    // Asks for 5 by 3 pixels. Both sides are below the minimum, so each is raised on its own, to
    // 20 and to 10.
    button->Move(0, 0, forms::PixelsToTwipsX(5), forms::PixelsToTwipsY(3));
    WindowPixels pixels(Window());
    EXPECT_EQ(pixels.width(), 20);
    EXPECT_EQ(pixels.height(), 10);
}

// Sets seven properties, saves them to a bag, and builds a second button from that bag to read
// them back.
TEST_F(StdButtonTest, PropertiesPersistThroughAPropertyBag) {
    PutText(L"Caption", L"Scan now");
    Put(L"HandCursor", BoolValue(true));
    Put(L"ButtonIcon", LongValue(21));
    Put(L"ButtonActive", BoolValue(true));
    Put(L"DrawColor", LongValue(0x00D77800));
    Put(L"TextAlign", LongValue(1));
    PutText(L"ToolTip", L"Starts a scan");
    // These are the keys used in the bag, not the property names: HandCursor is stored as HandCur.
    // A changed key has to be reported here so that the container can know there is something to
    // save.
    for (const wchar_t* key : {L"Caption", L"HandCur", L"ButtonIcon", L"ButtonActive", L"DrawColor", L"TextAlign",
                               L"ToolTip"}) {
        EXPECT_TRUE(button->ChangedKeys().count(key)) << key;
    }
    auto bag = forms::PropertyBag::Make();
    ASSERT_TRUE(button->Save(*bag.Get()));
    // DefaultSize is in this list although the test did not set it: a new button has 100, while
    // the default for a missing key is 1, so the value has to be written.
    for (const wchar_t* stored : {L"Caption", L"HandCur", L"ButtonIcon", L"ButtonActive", L"DrawColor", L"TextAlign",
                                  L"ToolTip", L"DefaultSize"}) {
        EXPECT_TRUE(bag->Has(stored)) << stored;
    }
    // Values equal to their defaults are not stored.
    for (const wchar_t* omitted : {L"Enabled", L"ForeColor", L"BackColor", L"Font", L"AutoSize", L"BreakWords",
                                   L"ToolTipTitle", L"ToolTipIcon", L"ToolTipStyle", L"DrawIconBack"}) {
        EXPECT_FALSE(bag->Has(omitted)) << omitted;
    }

    // Same name with index 1, placed below the first button, and given the bag so that it loads
    // instead of starting as a new control.
    HostedControl* loaded = Add(L"CmdMain", 1, 20, 80, 160, 40, bag.Get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(GetText(L"Caption", loaded), L"Scan now");
    EXPECT_EQ(GetLong(L"HandCursor", loaded), -1);
    EXPECT_EQ(GetLong(L"ButtonIcon", loaded), 21);
    EXPECT_EQ(GetLong(L"DrawColor", loaded), 0x00D77800);
    EXPECT_EQ(GetLong(L"TextAlign", loaded), 1);
    EXPECT_EQ(GetLong(L"DefaultSize", loaded), 100);
    EXPECT_EQ(GetText(L"ToolTip", loaded), L"Starts a scan");
    // The bag holds no BackColor, so the loaded button takes the form's colour again.
    EXPECT_EQ(static_cast<COLORREF>(GetLong(L"BackColor", loaded)), kFormBack);
}

// Loads a bag with nothing but a caption into a button that already has its new-control values.
// Properties without a key must end up at the key's default and not keep what they had.
TEST_F(StdButtonTest, StoredButtonWithoutKeysLoadsTheKeyDefaults) {
    auto bag = forms::PropertyBag::Make();
    // Keys are matched without regard to case.
    VARIANT caption;
    comkit::Bstr text(L"From the bag");
    caption.vt = VT_BSTR;
    caption.bstrVal = text.Get();
    bag->Write(L"caption", &caption);
    ASSERT_TRUE(button->Load(*bag.Get()));
    EXPECT_EQ(GetText(L"Caption"), L"From the bag");
    EXPECT_EQ(GetLong(L"DefaultSize"), 1) << "the key's default, not the new control's 100";
    EXPECT_EQ(GetLong(L"Enabled"), -1);
    // For the colours the default is the container's ambient value, not a fixed number.
    EXPECT_EQ(static_cast<COLORREF>(GetLong(L"ForeColor")), kFormFore);
}

TEST_F(StdButtonTest, EventsReachTheContainerInOrder) {
    CursorInside();
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 9));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(7, 9));
    Send(WM_KEYDOWN, 'A');
    Send(WM_CHAR, 'a');
    Send(WM_KEYUP, 'A');
    std::vector<DISPID> order;
    // Mouse moves are left out because the real cursor was placed over the button, and that can
    // add moves the test did not send.
    for (const RecordedEvent& e : form.events) {
        if (e.id != kMouseMove) order.push_back(e.id);
    }
    // One press and release gives three events, with the click coming after the mouse up. The key
    // follows the same pattern: down, press, up.
    EXPECT_EQ(order, (std::vector<DISPID>{kMouseDown, kMouseUp, kClick, kKeyDown, kKeyPress, kKeyUp}));
    ASSERT_FALSE(form.events.empty());
    const RecordedEvent& down = form.events.front();
    EXPECT_EQ(down.control, L"CmdMain");
    EXPECT_EQ(down.index, 0);
    // The first value is the mouse button, 1 for the left one, and the last two are the point sent
    // with the message, (7, 9).
    EXPECT_EQ(down.arguments, (std::vector<double>{1, 0, 7, 9}));
    // Position 3 follows mouse down, mouse up and click at 0 to 2, so this is the key down,
    // carrying the key code of A.
    EXPECT_EQ(form.events[3].arguments, (std::vector<double>{'A', 0}));
}

TEST_F(StdButtonTest, ControlArrayMembersAreSeparateControls) {
    HostedControl* second = Add(L"CmdMain", 1, 200, 20, 160, 40);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(form.Control(L"CmdMain", 1), second);
    EXPECT_EQ(GetText(L"Caption", second), L"CmdMain(1)");
    EXPECT_NE(Window(second), Window());
    // Sent directly because the Send helper reaches just the fixture's own button.
    SendMessageW(Window(second), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SendMessageW(Window(second), WM_LBUTTONUP, 0, 0);
    ASSERT_FALSE(form.events.empty());
    EXPECT_EQ(form.events.back().index, 1);
    // The handle is read while the control still exists; after the removal it serves only to check
    // that the window is gone.
    HWND removed = Window(second);
    form.RemoveControl(L"CmdMain", 1);
    EXPECT_FALSE(IsWindow(removed));
    EXPECT_EQ(form.Control(L"CmdMain", 1), nullptr);
}

TEST_F(StdButtonTest, RoutedHandlersHearTheirControlArrayWithTypedArguments) {
    forms::ControlEventRoutes routes;
    std::vector<std::string> heard;
    // Dispatch returns false when the control has no route, and the handler records that, so an
    // event that goes astray becomes visible.
    form.onEvent = [&](HostedControl& control, DISPID id, DISPPARAMS& arguments) {
        if (!routes.Dispatch(control, id, arguments)) heard.push_back("unrouted");
    };
    // Width and height, 60 by 30 pixels, go into the right and bottom members, as the form expects
    // them.
    auto place = [](int x) {
        return RECT{forms::PixelsToTwipsX(x), forms::PixelsToTwipsY(100), forms::PixelsToTwipsX(60),
                    forms::PixelsToTwipsY(30)};
    };
    // One handler serves both buttons and tells them apart by index. Mouse up events reach it too
    // but add nothing to the list.
    const auto optional = [&](forms::ControlEventArgs& e) {
        if (e.Id() == kMouseDown) {
            heard.push_back("down " + std::to_string(e.Index()) + " button " + std::to_string(e.Long(0)) + " at " +
                            std::to_string(static_cast<int>(e.Number(2))));
        }
        if (e.Id() == kClick) heard.push_back("click " + std::to_string(e.Index()));
    };
    HostedControl* third = routes.Add(form, L"CControls.StdButton", L"BtnOptional", 3, place(20), optional);
    HostedControl* fourth = routes.Add(form, L"CControls.StdButton", L"BtnOptional", 4, place(100), optional);
    ASSERT_NE(third, nullptr);
    ASSERT_NE(fourth, nullptr);
    // A class that cannot be created gives null instead of a control.
    EXPECT_EQ(routes.Add(form, L"CControls.NoSuchControl", L"Missing", 0, place(200), optional), nullptr);
    // The button added second is clicked first, and the x values 5 and 7 differ, so a mixed-up
    // index or argument would show in the list.
    SendMessageW(fourth->Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
    SendMessageW(fourth->Window(), WM_LBUTTONUP, 0, MAKELPARAM(5, 6));
    SendMessageW(third->Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 6));
    SendMessageW(third->Window(), WM_LBUTTONUP, 0, MAKELPARAM(7, 6));
    EXPECT_EQ(heard, (std::vector<std::string>{"down 4 button 1 at 5", "click 4", "down 3 button 1 at 7", "click 3"}));
    // A control without a route reaches nobody's handler.
    heard.clear();
    // This goes to CmdMain, which SetUp added through the form and not through the routes.
    Send(WM_LBUTTONDOWN, MK_LBUTTON);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), "unrouted");
}

// A picture box as the container of a drawn control: the control's window is
// the box's child, the box clips it out of its own paint, and the control's
// events reach the form's handler.
class BoxContainer final : public forms::ControlContainer {
public:
    // Keeps references to both, so box and form have to outlive the container. The window, font
    // and colours come from the box, while names and events are passed on to the form.
    BoxContainer(forms::PictureBox& box, ButtonForm& form) : box_(box), form_(form) {}
    HWND ContainerWindow() const override { return box_.ContainerWindow(); }
    std::wstring AmbientDisplayName(const HostedControl& c) const override { return form_.AmbientDisplayName(c); }
    // Hands out a clone, not the box's own font object.
    comkit::ComPtr<IFontDisp> AmbientFont() const override { return forms::CloneFont(box_.Font()); }
    OLE_COLOR AmbientBackColor() const override { return box_.BackColor(); }
    OLE_COLOR AmbientForeColor() const override { return box_.ForeColor(); }
    void ControlEvent(HostedControl& c, DISPID id, DISPPARAMS& a) override { form_.ControlEvent(c, id, a); }

private:
    forms::PictureBox& box_;
    ButtonForm& form_;
};

TEST_F(StdButtonTest, PictureBoxContainsADrawnControl) {
    // Box, container and control are declared in this order so that they go away in reverse: the
    // control uses the container, and the container refers to the box.
    forms::PictureBox box;
    ASSERT_TRUE(box.Create(form.Window(), L"PicHead", {0, 100, 400, 200}));
    box.SetBackColor(RGB(35, 179, 28));
    box.SetVisible(true);
    BoxContainer container(box, form);
    comkit::ComPtr<HostedControl> inside = HostedControl::Create(
        container, L"CControls.StdButton", L"CmdMain", 3,
        {forms::PixelsToTwipsX(10), forms::PixelsToTwipsY(10), forms::PixelsToTwipsX(120), forms::PixelsToTwipsY(30)});
    ASSERT_TRUE(inside);
    // The control is made directly and not through the form's AddControl, so the test itself has
    // to give it the values of a new control.
    ASSERT_HRESULT_SUCCEEDED(inside->Control()->InitProperties());
    ASSERT_EQ(GetParent(inside->Window()), box.Window());
    EXPECT_TRUE(GetWindowLongW(box.Window(), GWL_STYLE) & WS_CLIPCHILDREN);
    WindowPixels button(inside->Window());
    EXPECT_EQ(button.width(), 120);
    // Empties the list so that the last event checked below can come only from this button.
    form.events.clear();
    SendMessageW(inside->Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(inside->Window(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    ASSERT_FALSE(form.events.empty());
    EXPECT_EQ(form.events.back().control, L"CmdMain");
    EXPECT_EQ(form.events.back().index, 3);
    EXPECT_EQ(form.events.back().id, kClick);
    // The control's window is a child of the box, so it is taken down explicitly while box and
    // container still exist.
    inside->Destroy();
}

// Carries the wanted window into the enumeration callback and the result out of it, because the
// callback gets a single LPARAM.
struct TooltipSearch {
    HWND owner;
    HWND found;
};

BOOL CALLBACK FindTooltip(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<TooltipSearch*>(data);
    char name[64] = {};
    GetClassNameA(window, name, sizeof(name));
    TTTOOLINFOA tool{};
    // The tooltip control checks this size and turns down one it does not know. The V2 size leaves
    // out the last reserved field, which older versions of the common controls do not accept.
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    // The class name is tested first because TTM_ENUMTOOLSA is a number in the private message
    // range and could mean something else to another kind of window. Just the tool at index 0 is
    // looked at, and its ID is compared with the owner's window handle.
    if (std::string(name) == "tooltips_class32" && SendMessageA(window, TTM_ENUMTOOLSA, 0, reinterpret_cast<LPARAM>(&tool)) &&
        tool.uId == reinterpret_cast<UINT_PTR>(search->owner)) {
        search->found = window;
        // FALSE ends the enumeration at the first match.
        return FALSE;
    }
    return TRUE;
}

// The tooltip window of this thread whose one tool is the given window.
HWND TooltipOf(HWND owner) {
    TooltipSearch search{owner, nullptr};
    // The return value is not used: a search stopped early by a match returns FALSE as well.
    // Without a match, found stays null.
    EnumThreadWindows(GetCurrentThreadId(), &FindTooltip, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST_F(StdButtonTest, BlankTooltipDestroysTheTipAndNewTextMakesANewOne) {
    EXPECT_EQ(TooltipOf(Window()), nullptr);
    PutText(L"ToolTip", L"  Starts a scan  ");
    HWND tip = TooltipOf(Window());
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(SendMessageA(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 400);
    EXPECT_EQ(SendMessageA(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 5000);
    // Text made only of spaces counts as blank: the tooltip window is destroyed and the property
    // reads back as empty, not as three spaces.
    PutText(L"ToolTip", L"   ");
    EXPECT_FALSE(IsWindow(tip));
    EXPECT_EQ(GetText(L"ToolTip"), L"");
    PutText(L"ToolTip", L"Again");
    EXPECT_NE(TooltipOf(Window()), nullptr);
}

// At 96 pixels per inch one pixel is 15 twips, so 1920 pixels make 28800 and 1040 make 15600. The
// second area starts at (100, 40), which shows that left and top are scaled as well.
TEST(ControlRoutines, WorkAreaInTwips) {
    const auto area = veltrane::controls::WorkAreaFromPixels({0, 0, 1920, 1040}, 15.0f, 15.0f);
    EXPECT_EQ(area.width, 28800);
    EXPECT_EQ(area.height, 15600);
    const auto offset = veltrane::controls::WorkAreaFromPixels({100, 40, 1380, 1024}, 15.0f, 15.0f);
    EXPECT_EQ(offset.left, 1500);
    EXPECT_EQ(offset.top, 600);
}

// Differs from the Windows function PtInRect, which leaves out the right and bottom edges. Here x
// = 110 and y = 60 still count as inside, and 111 and 61 are the first values outside.
TEST(ControlRoutines, AllFourEdgesCountAsInside) {
    const RECT window{10, 20, 110, 60};
    struct Case {
        POINT at;
        bool inside;
    };
    const Case cases[] = {{{10, 20}, true},  {{110, 60}, true},  {{110, 40}, true}, {{50, 60}, true},
                          {{111, 40}, false}, {{50, 61}, false}, {{9, 20}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(veltrane::controls::PointInsideEdges(window, c.at), c.inside) << c.at.x << "," << c.at.y;
    }
}

// Takes the bytes from the lowest upwards: 0x80C87814 gives red 0x14, green 0x78, blue 0xC8 and
// 0x80 as the fourth.
TEST(ControlRoutines, SplitColorKeepsMemoryOrder) {
    const auto split = veltrane::controls::SplitColor(0x80C87814u);
    EXPECT_EQ(split.red, 0x14);
    EXPECT_EQ(split.green, 0x78);
    EXPECT_EQ(split.blue, 0xC8);
    EXPECT_EQ(split.fourth, 0x80);
}
