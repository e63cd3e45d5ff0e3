// The check controls StdCheckBox and RadioButton hosted on a form: their
// forced sizes, the pictures at full and faint strength read back against
// the same picture drawn by the canvas, the press that clicks (left button,
// enabled, cursor inside), RadioButton's value by reference, the switch's
// knob by its value, and the three keys that are always stored.
#include "tests/controls/control_test_fixture.h"

#include "libs/forms/event_argument.h"

#include "Graph.h"
#include "ResMgr.h"

#include <array>
#include <cstdlib>

using namespace veltrane::testing;
using forms::HostedControl;

namespace {

constexpr DISPID kClick = 1;

// Holds what differs between the two controls, the forced size in pixels and the picture ids for
// on and off, so one test body can run for both.
struct CheckKind {
    const wchar_t* progId;
    int width, height;
    LONG pictureOn, pictureOff;
};
const CheckKind kCheckBox{L"CControls.StdCheckBox", 30, 30, 56, 57};
const CheckKind kSwitch{L"CControls.RadioButton", 60, 27, 54, 55};

class CheckControlsTest : public ControlTest {
protected:
    HostedControl* Place(const CheckKind& kind, const wchar_t* name, forms::PropertyBag* stored = nullptr) {
        // An index of its own: a test may place the same name twice.
        const int index = placed_++;
        // Lays the controls out eight to a row, so index 9 lands at x 40 + 80 = 120 and y 30 + 60
        // = 90. The 100 by 80 asked for would overlap the neighbours, but the forced sizes of at
        // most 60 by 30 fit the grid.
        HostedControl* control = Add(kind.progId, name, 40 + 80 * (index % 8), 30 + 60 * (index / 8), 100, 80, stored, index);
        if (!control) ADD_FAILURE() << "no " << kind.progId;
        return control;
    }
    static void CursorOver(HostedControl* control) {
        const RECT r = ScreenRect(control->Window());
        SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // The cursor has to be moved first, because these controls click only when the real cursor is
    // inside them. The (5, 5) in the messages does not decide that.
    static void Press(HostedControl* control, UINT down = WM_LBUTTONDOWN, UINT up = WM_LBUTTONUP) {
        CursorOver(control);
        SendMessageW(control->Window(), down, 0, MAKELPARAM(5, 5));
        SendMessageW(control->Window(), up, 0, MAKELPARAM(5, 5));
    }
    // The picture as the canvas draws it on the back colour.
    static std::unique_ptr<DibSurface> Reference(LONG id, int width, int height, COLORREF back, BYTE alpha) {
        // The surface starts opaque in the back colour, so a picture drawn at alpha 100 blends
        // with the same ground it has in the control.
        auto surface = std::make_unique<DibSurface>(width, height, Argb(255, GetRValue(back), GetGValue(back), GetBValue(back)));
        comkit::ComPtr<_PaintCanvas> canvas;
        comkit::ComPtr<_ResourceBag> pictures;
        // These are EXPECT checks because the fatal ASSERT macros of GoogleTest return without a
        // value and do not compile in a function that returns one.
        EXPECT_HRESULT_SUCCEEDED(CoCreateInstance(CLSID_PaintCanvas, nullptr, CLSCTX_INPROC_SERVER, IID__PaintCanvas,
                                                  canvas.PutVoid()));
        EXPECT_HRESULT_SUCCEEDED(CoCreateInstance(CLSID_ResourceBag, nullptr, CLSCTX_INPROC_SERVER, IID__ResourceBag,
                                                  pictures.PutVoid()));
        comkit::ComPtr<IUnknown> picture;
        // The id is passed by address. It is this function's own copy, so the caller's constant
        // cannot be changed through it.
        EXPECT_HRESULT_SUCCEEDED(pictures->GetResource(&id, picture.Put()));
        LONG out = 0;
        EXPECT_HRESULT_SUCCEEDED(
            canvas->DrawPicture(picture.Get(), surface->dcValue(), 0, 0, width, height, alpha, 0, &out));
        return surface;
    }
    // Every pixel of the control against the reference; the number that differ.
    static int Differences(HostedControl* control, const std::unique_ptr<DibSurface>& reference) {
        // The loops run over the control's own size, so the reference must be at least as large.
        // The mask drops the alpha byte of the reference pixel before the comparison, and 2 is the
        // tolerance given to Near.
        WindowPixels pixels(control->Window());
        int differ = 0;
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x) {
                if (!Near(pixels.At(x, y), reference->At(x, y) & 0xFFFFFF, 2)) ++differ;
            }
        }
        return differ;
    }
    // Arguments are recorded as doubles, and an Automation true is -1. A click with (true, false)
    // therefore reads {-1, 0}.
    std::vector<std::vector<double>> Clicks() const {
        std::vector<std::vector<double>> found;
        for (const RecordedEvent& e : EventsOf(kClick)) found.push_back(e.arguments);
        return found;
    }

    // Serves as the control index and the place in the grid. GoogleTest builds a new fixture for
    // each test, so it starts at 0 every time.
    int placed_ = 0;
};

TEST_F(CheckControlsTest, SizesAreFixedWhateverTheContainerAsks) {
    for (const CheckKind& kind : {kCheckBox, kSwitch}) {
        HostedControl* control = Place(kind, L"Sized");
        // The first pass checks the size after creation with 100 by 80. The Move at its end then
        // asks for 5 by 300, and the second pass checks that this changed nothing.
        for (int attempt = 0; attempt < 2; ++attempt) {
            RECT client{};
            GetClientRect(control->Window(), &client);
            EXPECT_EQ(client.right, kind.width) << kind.progId;
            EXPECT_EQ(client.bottom, kind.height) << kind.progId;
            EXPECT_EQ(control->Placement().right, forms::PixelsToTwipsX(kind.width));
            control->Move(0, 0, forms::PixelsToTwipsX(5), forms::PixelsToTwipsY(300));
        }
    }
}

TEST_F(CheckControlsTest, PicturesAtFullAndFaintStrength) {
    for (const CheckKind& kind : {kCheckBox, kSwitch}) {
        HostedControl* control = Place(kind, L"Look");
        // The three channels of this colour differ, so a mix-up of red and blue in the ground
        // would show in the comparison.
        ASSERT_HRESULT_SUCCEEDED(PutLong(control, L"BackColor", static_cast<LONG>(RGB(250, 240, 200))));
        const COLORREF back = RGB(250, 240, 200);
        struct Case {
            bool value, enabled;
            BYTE alpha;
        };
        // The cases run in order on one control and so also cover the redraw after each change.
        // Enabled pictures are compared at alpha 255 and disabled ones at 100.
        for (const Case c : {Case{false, true, 255}, Case{true, true, 255}, Case{true, false, 100}, Case{false, false, 100}}) {
            ASSERT_HRESULT_SUCCEEDED(PutBool(control, L"Value", c.value));
            ASSERT_HRESULT_SUCCEEDED(PutBool(control, L"Enabled", c.enabled));
            const LONG picture = c.value ? kind.pictureOn : kind.pictureOff;
            EXPECT_EQ(Differences(control, Reference(picture, kind.width, kind.height, back, c.alpha)), 0)
                << kind.progId << " value " << c.value << " enabled " << c.enabled;
            // The same picture at the other strength has to differ in more than 20 pixels. Without
            // this, a match at the right strength would prove little, since the tolerance might
            // hide the difference.
            const BYTE other = c.alpha == 255 ? 100 : 255;
            EXPECT_GT(Differences(control, Reference(picture, kind.width, kind.height, back, other)), 20)
                << "full and faint are told apart";
        }
    }
}

// The switch reads as one: its knob on the right in blue when on, on the
// left in grey when off, the other end of its track light.
TEST_F(CheckControlsTest, SwitchKnobRightInBlueWhenOnLeftInGreyWhenOff) {
    HostedControl* control = Place(kSwitch, L"Knob");
    ASSERT_HRESULT_SUCCEEDED(PutLong(control, L"BackColor", static_cast<LONG>(RGB(255, 255, 255))));
    // Splits 0xRRGGBB into red, green and blue, so 0x2060E0 becomes {32, 96, 224}. That passes as
    // blue, since 224 exceeds 32 + 80 and 96 + 40.
    const auto channels = [](uint32_t p) { return std::array<int, 3>{int(p >> 16) & 0xFF, int(p >> 8) & 0xFF, int(p) & 0xFF}; };
    const auto blue = [&](uint32_t p) { const auto c = channels(p); return c[2] > c[0] + 80 && c[2] > c[1] + 40; };
    // Grey means nearly equal channels and a red below 0xB0 (176), while light needs every channel
    // above 0xC0 (192). The gap between the limits keeps a pixel from counting as both.
    const auto grey = [&](uint32_t p) {
        const auto c = channels(p);
        return std::abs(c[0] - c[1]) < 8 && std::abs(c[1] - c[2]) < 8 && c[0] < 0xB0;
    };
    const auto light = [&](uint32_t p) { const auto c = channels(p); return c[0] > 0xC0 && c[1] > 0xC0 && c[2] > 0xC0; };
    // The picture is 60 by 27, so 13 is the middle row. The knob columns mirror each other: 59 -
    // 13 = 46.
    constexpr int kLeftKnob = 13, kRightKnob = 46, kMiddle = 13;
    ASSERT_HRESULT_SUCCEEDED(PutBool(control, L"Value", true));
    WindowPixels on(control->Window());
    EXPECT_TRUE(blue(on.At(kRightKnob, kMiddle))) << std::hex << on.At(kRightKnob, kMiddle);
    EXPECT_TRUE(light(on.At(kLeftKnob, kMiddle))) << std::hex << on.At(kLeftKnob, kMiddle);
    ASSERT_HRESULT_SUCCEEDED(PutBool(control, L"Value", false));
    WindowPixels off(control->Window());
    EXPECT_TRUE(grey(off.At(kLeftKnob, kMiddle))) << std::hex << off.At(kLeftKnob, kMiddle);
    EXPECT_TRUE(light(off.At(kRightKnob, kMiddle))) << std::hex << off.At(kRightKnob, kMiddle);
}

// The first press turns the box on and raises Click(true, true). The second finds it on already,
// leaves it on and raises Click(true, false). Turning it off takes Value or SetCheckBoxState, and
// neither raises the event.
TEST_F(CheckControlsTest, CheckBoxClickCanOnlyCheck) {
    HostedControl* box = Place(kCheckBox, L"ChBox");
    Press(box);
    Press(box);
    EXPECT_EQ(Clicks(), (std::vector<std::vector<double>>{{-1, -1}, {-1, 0}})) << "Click(true, true), Click(true, false)";
    EXPECT_TRUE(GetBool(box, L"Value"));
    ASSERT_HRESULT_SUCCEEDED(comkit::LateCall(box->Object(), L"SetCheckBoxState", {comkit::BoolValue(false)}));
    EXPECT_FALSE(GetBool(box, L"Value"));
    ASSERT_HRESULT_SUCCEEDED(PutBool(box, L"Value", true));
    ASSERT_HRESULT_SUCCEEDED(PutBool(box, L"Value", false));
    EXPECT_EQ(Clicks().size(), 2u) << "Value and SetCheckBoxState raise nothing";
}

TEST_F(CheckControlsTest, ClickArgumentsAreCopies) {
    HostedControl* box = Place(kCheckBox, L"ChBox");
    // Writing to the argument succeeds, but the box does not take the result back. The switch
    // does, as a later test shows.
    form.onEvent = [](HostedControl&, DISPID id, DISPPARAMS& arguments) {
        if (id == kClick) {
            EXPECT_HRESULT_SUCCEEDED(forms::EventArgument(arguments, 0).SetBool(false));
        }
    };
    Press(box);
    EXPECT_TRUE(GetBool(box, L"Value"));
}

TEST_F(CheckControlsTest, RightButtonOutsideOrDisabledDoNothing) {
    for (const CheckKind& kind : {kCheckBox, kSwitch}) {
        HostedControl* control = Place(kind, L"Quiet");
        Press(control, WM_RBUTTONDOWN, WM_RBUTTONUP);
        const RECT r = ScreenRect(control->Window());
        // The cursor is now 30 pixels beyond the corner while the messages still say (5, 5), so a
        // control that trusted the message would click here.
        SetCursorPos(r.right + 30, r.bottom + 30);
        SendMessageW(control->Window(), WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
        SendMessageW(control->Window(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        ASSERT_HRESULT_SUCCEEDED(PutBool(control, L"Enabled", false));
        EXPECT_FALSE(IsWindowEnabled(control->Window()));
        // SendMessageW reaches a disabled window too, whereas Windows would not route real mouse
        // input to it. The control itself therefore has to ignore this press.
        Press(control);
        EXPECT_TRUE(Clicks().empty()) << kind.progId;
        EXPECT_FALSE(GetBool(control, L"Value"));
    }
}

TEST_F(CheckControlsTest, SwitchInvertsAndItsHandlerOwnsTheValue) {
    HostedControl* toggle = Place(kSwitch, L"RadSett");
    Press(toggle);
    Press(toggle);
    EXPECT_EQ(Clicks(), (std::vector<std::vector<double>>{{-1}, {0}}));
    form.onEvent = [](HostedControl&, DISPID id, DISPPARAMS& arguments) {
        forms::EventArgument value(arguments, 0);
        EXPECT_TRUE(value.ByReference());
        if (id == kClick) {
            EXPECT_HRESULT_SUCCEEDED(value.SetBool(false));
        }
    };
    // The switch is off after two presses, so this one turns it on before raising Click. The
    // handler writes false through the reference, and both the value and the picture must follow
    // what it wrote.
    Press(toggle);
    EXPECT_FALSE(GetBool(toggle, L"Value")) << "the handler kept it off";
    EXPECT_EQ(Differences(toggle, Reference(kSwitch.pictureOff, 60, 27, kTestFormBack, 255)), 0) << "and drawn off";
}

// Loading a false BUTTONENABLED differs from putting Enabled to false at run time. The property
// reads false and the picture is faint, but the window itself stays enabled, so the control has to
// turn the click away on its own.
TEST_F(CheckControlsTest, StoredDisabledStillGetsTheMouseButIgnoresClicks) {
    comkit::ComPtr<forms::PropertyBag> stored = forms::PropertyBag::Make();
    Write(*stored.Get(), L"BackColor", comkit::LongValue(static_cast<LONG>(RGB(255, 255, 255))));
    Write(*stored.Get(), L"BUTTONVALUE", comkit::BoolValue(true));
    Write(*stored.Get(), L"BUTTONENABLED", comkit::BoolValue(false));
    HostedControl* box = Place(kSwitch, L"Stored", stored.Get());
    EXPECT_TRUE(IsWindowEnabled(box->Window()));
    EXPECT_FALSE(GetBool(box, L"Enabled"));
    EXPECT_EQ(Differences(box, Reference(kSwitch.pictureOn, 60, 27, RGB(255, 255, 255), 100)), 0);
    Press(box);
    EXPECT_TRUE(Clicks().empty());
    EXPECT_TRUE(GetBool(box, L"Value"));
}

TEST_F(CheckControlsTest, ThreeKeysAlwaysStoredAndAbsentOnesReadEmpty) {
    for (const CheckKind& kind : {kCheckBox, kSwitch}) {
        HostedControl* control = Place(kind, L"Saved");
        comkit::ComPtr<forms::PropertyBag> saved = Saved(control);
        // The three keys are written even for an untouched control. The tooltip keys join them
        // only after being set, which brings the count to 5.
        EXPECT_EQ(saved->Count(), 3u) << kind.progId;
        EXPECT_EQ(BagLong(*saved.Get(), L"BackColor"), static_cast<LONG>(kTestFormBack));
        EXPECT_EQ(BagLong(*saved.Get(), L"BUTTONVALUE"), 0);
        // Compared with 0 and not with 1, because a stored true is -1.
        EXPECT_NE(BagLong(*saved.Get(), L"BUTTONENABLED"), 0);
        ASSERT_HRESULT_SUCCEEDED(PutText(control, L"ToolTipTitle", L"Scan"));
        ASSERT_HRESULT_SUCCEEDED(PutLong(control, L"ToolTipIcon", 2));
        saved = Saved(control);
        EXPECT_EQ(saved->Count(), 5u);
        HostedControl* copy = Place(kind, L"Copy", saved.Get());
        EXPECT_EQ(GetText(copy, L"ToolTipTitle"), L"Scan");
        EXPECT_EQ(GetLong(copy, L"ToolTipIcon"), 2);

        comkit::ComPtr<forms::PropertyBag> empty = forms::PropertyBag::Make();
        // With an empty bag the absent keys read as zero: black, off and disabled. A control made
        // without a bag starts with the form's back colour and enabled instead.
        HostedControl* bare = Place(kind, L"Bare", empty.Get());
        EXPECT_EQ(GetLong(bare, L"BackColor"), 0);
        EXPECT_FALSE(GetBool(bare, L"Value"));
        EXPECT_FALSE(GetBool(bare, L"Enabled"));
        EXPECT_EQ(WindowPixels(bare->Window()).At(0, 0) == 0, true) << "black back colour at the corner";
    }
}

}  // namespace

namespace {

// The classes of the check controls, tiles and page under their own ids.
TEST_F(CheckControlsTest, ClassIdsByProgId) {
    // StringFromGUID2 writes upper-case digits in braces, 38 characters and a terminator, so 40 is
    // enough. The comparison is exact, so ids added to this table must have the same form.
    struct Class {
        const wchar_t* progId;
        const wchar_t* clsid;
    };
    const Class classes[] = {
        {L"CControls.StdCheckBox", L"{A502470B-EE98-44F3-BB29-4F2A08A85FEE}"},
        {L"CControls.RadioButton", L"{6C45690B-D7D2-4370-B6E7-69693CD2ADC1}"},
        {L"CControls.StdBoxCtrl", L"{F9303426-3221-41C6-A5B6-C4CD62324E29}"},
        {L"CControls.StdOptCtrl", L"{532CBCB9-B43F-4AD4-A194-509E16AFE917}"},
        {L"CControls.ContainerControl", L"{5F848628-7AB8-43F2-BFE7-798A3BDD78BC}"},
    };
    for (const Class& c : classes) {
        CLSID clsid{};
        ASSERT_HRESULT_SUCCEEDED(CLSIDFromProgID(c.progId, &clsid)) << c.progId;
        wchar_t text[40] = {};
        StringFromGUID2(clsid, text, 40);
        EXPECT_STREQ(text, c.clsid);
    }
}

}  // namespace
