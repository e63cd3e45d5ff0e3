// The level bars StdProgessBar and StdHScroll hosted on a form: range rules
// with checked arithmetic, the percentage text of ValueChanged and its
// by-reference value, every stored key, and the paint read back pixel by
// pixel for each bar type.
#include "tests/controls/control_test_fixture.h"

#include "libs/forms/event_argument.h"

#include <climits>

using namespace veltrane::testing;
using forms::HostedControl;

namespace {

// Checks the level bars through the same late-bound properties, events and window pixels a host
// sees. Each test starts with one bar on the form, changes Min, Max, Value or BarType, and then
// reads back the property, the recorded ValueChanged events or the middle pixel row. Value drives
// both results: its place between Min and Max becomes the percentage text and the filled width.
// Further bars, a bare COM object and the horizontal box are created inside the tests that need
// them.
constexpr DISPID kValueChanged = 1;
constexpr int kBarWidth = 153, kBarHeight = 14;

class LevelBarTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        bar = Add(L"CControls.StdProgessBar", L"ProgrLoad", 20, 20, kBarWidth, kBarHeight);
        ASSERT_NE(bar, nullptr);
        // Gives the bar the form's back colour, so its one-pixel margin can be compared with
        // kTestFormBack.
        ASSERT_HRESULT_SUCCEEDED(comkit::LateCall(bar->Object(), L"SetBackColorEx",
                                                  {comkit::LongValue(static_cast<LONG>(kTestFormBack))}));
    }
    std::vector<std::wstring> Percents() const {
        std::vector<std::wstring> texts;
        // The event carries the value as argument 0 and the percentage text as argument 1; at()
        // throws if the text is missing.
        for (const RecordedEvent& e : EventsOf(kValueChanged)) texts.push_back(e.texts.at(1));
        return texts;
    }
    // Pixels of the middle row.
    uint32_t Row(int x) { return WindowPixels(bar->Window()).At(x, kBarHeight / 2); }

    HostedControl* bar = nullptr;
};

TEST_F(LevelBarTest, NewBarStartsAtTwentyOfAHundredWithoutAnEvent) {
    EXPECT_EQ(GetLong(bar, L"Min"), 0);
    EXPECT_EQ(GetLong(bar, L"Max"), 100);
    EXPECT_EQ(GetLong(bar, L"Value"), 20);
    EXPECT_EQ(GetLong(bar, L"BarType"), 0);
    EXPECT_TRUE(form.events.empty());
    EXPECT_NE(bar->Window(), nullptr);
    // The handle travels as a 32-bit LONG. Widening through LONG_PTR extends the sign, which
    // restores a window handle in a 64-bit process too.
    EXPECT_EQ(bar->Window(), reinterpret_cast<HWND>(static_cast<LONG_PTR>(GetLong(bar, L"Handle"))));
}

TEST_F(LevelBarTest, PercentageTextsInTheUsersFormat) {
    struct Case {
        LONG min, max, value;
        const wchar_t* text;
    };
    // The share is (Value - Min) / (Max - Min), shown with up to 15 significant digits: for -1,
    // 100 and 20 it is 21 / 101 = 20.7920792079208%.
    const Case cases[] = {
        {0, 100, 20, L"20%"},
        {0, 3, 1, L"33.3333333333333%"},
        {0, 3, 2, L"66.6666666666667%"},
        {-1, 100, 20, L"20.7920792079208%"},
        {0, 100, -5, L"0%"},   // clamped to Min
        {0, 100, 500, L"100%"},  // clamped to Max
    };
    for (const Case& c : cases) {
        form.events.clear();
        // Widens the range first, so the new Min is not held down by the Max left over from the
        // previous case.
        ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"Max", 1000));
        ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"Min", c.min));
        ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"Max", c.max));
        ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"Value", c.value));
        // Four setters ran but one event is expected, since setting Min and Max raises none.
        ASSERT_EQ(Percents().size(), 1u) << c.text;
        EXPECT_EQ(Percents()[0], c.text);
        // The event must report the value after clamping: 0 for the input -5, 100 for 500.
        EXPECT_EQ(EventsOf(kValueChanged)[0].arguments[0], GetLong(bar, L"Value"));
    }
}

TEST_F(LevelBarTest, SameValueRaisesTheEventAgain) {
    ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"Value", 40));
    ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"Value", 40));
    EXPECT_EQ(Percents(), (std::vector<std::wstring>{L"40%", L"40%"}));
}

TEST_F(LevelBarTest, HandlerAssigningRValueChangesTheStoredValueAndThePaint) {
    form.onEvent = [](HostedControl&, DISPID id, DISPPARAMS& arguments) {
        if (id != kValueChanged) return;
        EXPECT_TRUE(forms::EventArgument(arguments, 0).ByReference());
        // Writes through the reference while the setter is still raising the event. The 30 was
        // already checked against the range, so the 500 is stored as it is, although Max is 100.
        EXPECT_HRESULT_SUCCEEDED(forms::EventArgument(arguments, 0).SetLong(500));
        EXPECT_HRESULT_SUCCEEDED(forms::EventArgument(arguments, 1).SetText(L"ignored"));
    };
    ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"Value", 30));
    EXPECT_EQ(GetLong(bar, L"Value"), 500) << "no clamping of a handler's assignment";
    EXPECT_EQ(Row(kBarWidth - 2), Rgb(30, 180, 40)) << "above Max the bar is full";
}

TEST_F(LevelBarTest, RangeSettersKeepMinBelowMax) {
    // Max may not reach Min: 0 with Min 0 becomes Min + 1 = 1.
    ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"Max", 0));
    EXPECT_EQ(GetLong(bar, L"Max"), 1);
    // The mirrored rule: 5 with Max 1 becomes Max - 1 = 0. Value keeps its 20, now far above Max.
    ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"Min", 5));
    EXPECT_EQ(GetLong(bar, L"Min"), 0);
    EXPECT_EQ(GetLong(bar, L"Value"), 20) << "Min and Max leave Value alone";
    EXPECT_EQ(EventsOf(kValueChanged).size(), 0u);
}

TEST_F(LevelBarTest, ArithmeticThatDoesNotFit32BitsFailsWithOverflow) {
    ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"Max", LONG_MAX));
    ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"Min", -2));
    // 2147483647 - (-2) = 2147483649, two more than a LONG holds. The call fails between storing
    // the value and raising the event, so Value changes with no event.
    EXPECT_EQ(PutLong(bar, L"Value", 5), DISP_E_OVERFLOW) << "Max - Min does not fit";
    EXPECT_EQ(GetLong(bar, L"Value"), 5) << "the value is stored before the percentage fails";
    EXPECT_EQ(EventsOf(kValueChanged).size(), 0u);
    // Loading a Min of the largest number: Max := Min + 1 does not fit.
    comkit::ComPtr<forms::PropertyBag> stored = forms::PropertyBag::Make();
    Write(*stored.Get(), L"Min", comkit::LongValue(LONG_MAX));
    Write(*stored.Get(), L"Max", comkit::LongValue(0));
    // Called on the control directly to get the HRESULT, which Add does not return.
    EXPECT_EQ(bar->Control()->ReadProperties(stored.Get()), DISP_E_OVERFLOW);
}

TEST_F(LevelBarTest, UninitialisedRangeFailsWithADivisionError) {
    comkit::ComPtr<IDispatch> loose;
    CLSID clsid{};
    ASSERT_HRESULT_SUCCEEDED(CLSIDFromProgID(L"CControls.StdProgessBar", &clsid));
    // Created without the form, so nothing has given the object a range. Max - Min is the divisor
    // of the percentage, and a span of zero must come back as an error code.
    ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, loose.PutVoid()));
    EXPECT_EQ(comkit::LatePut(loose.Get(), L"Value", comkit::LongValue(7)), DISP_E_DIVBYZERO);
}

TEST_F(LevelBarTest, EveryKeyIsStoredAndLoadedThroughTheSetters) {
    ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"BarType", 3));
    comkit::ComPtr<forms::PropertyBag> saved = Saved(bar);
    EXPECT_EQ(saved->Count(), 4u);
    EXPECT_EQ(BagLong(*saved.Get(), L"Min"), 0);
    EXPECT_EQ(BagLong(*saved.Get(), L"Max"), 100);
    EXPECT_EQ(BagLong(*saved.Get(), L"Value"), 20);
    EXPECT_EQ(BagLong(*saved.Get(), L"BarType"), 3);

    comkit::ComPtr<forms::PropertyBag> stored = forms::PropertyBag::Make();
    Write(*stored.Get(), L"min", comkit::LongValue(-1));  // keys without regard to case
    Write(*stored.Get(), L"Max", comkit::LongValue(100));
    Write(*stored.Get(), L"Value", comkit::LongValue(20));
    Write(*stored.Get(), L"BarType", comkit::LongValue(7));
    HostedControl* loaded = Add(L"CControls.StdProgessBar", L"ProgrLoaded", 20, 60, kBarWidth, kBarHeight, stored.Get());
    ASSERT_NE(loaded, nullptr);
    // Exactly one event on the whole form: loading sets Value once, with Min and Max already in
    // place, and the first bar has raised none.
    EXPECT_EQ(Percents(), std::vector<std::wstring>{L"20.7920792079208%"});
    EXPECT_EQ(GetLong(loaded, L"BarType"), 7) << "stored unchanged";
    EXPECT_EQ(WindowPixels(loaded->Window()).At(kBarWidth - 1, kBarHeight / 2), AsRgb(kTestFormBack))
        << "a loaded bar takes the ambient back colour";

    // An empty bag reads 0 everywhere; Max becomes Min + 1.
    comkit::ComPtr<forms::PropertyBag> empty = forms::PropertyBag::Make();
    HostedControl* bare = Add(L"CControls.StdProgessBar", L"ProgrBare", 20, 100, kBarWidth, kBarHeight, empty.Get());
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(GetLong(bare, L"Max"), 1);
    EXPECT_EQ(GetLong(bare, L"Value"), 0);
}

TEST_F(LevelBarTest, FilledWidthTrackAndOutlineForEveryBarType) {
    struct Preset {
        LONG type;
        uint32_t colour;
        uint32_t outlineAlpha;
    };
    // Type 9 has no look of its own: it shares the fill of type 0 but has outline alpha 30 instead
    // of 25, so the two cases differ in the outline alone.
    const Preset presets[] = {
        {0, Rgb(30, 180, 40), 25}, {1, Rgb(220, 25, 25), 30}, {2, Rgb(210, 220, 25), 20},
        {3, Rgb(20, 20, 20), 30},  {4, Rgb(25, 60, 220), 30}, {9, Rgb(30, 180, 40), 30},
    };
    for (const Preset& p : presets) {
        SCOPED_TRACE(p.type);
        ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"BarType", p.type));
        // Columns up to 74 show the fill, 75 the outline, 76 to 151 the track and 152 the margin.
        ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"Value", 50));  // 0.5 x 153 = 76.5 -> 76
        EXPECT_EQ(Row(1), p.colour);
        EXPECT_EQ(Row(74), p.colour);
        // The outline is black laid over the track, not over the fill: with alpha 25, 215 becomes
        // 194.
        EXPECT_TRUE(Near(Row(75), Blend(0, Grey(215), p.outlineAlpha))) << "outline at filled width - 1";
        EXPECT_EQ(Row(76), Grey(215)) << "track";
        EXPECT_EQ(Row(kBarWidth - 2), Grey(215));
        EXPECT_EQ(Row(kBarWidth - 1), AsRgb(kTestFormBack)) << "one-pixel margin in the back colour";
        EXPECT_TRUE(Near(WindowPixels(bar->Window()).At(30, 0), Blend(0, AsRgb(kTestFormBack), p.outlineAlpha)));
    }
    ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"Value", 0));
    EXPECT_EQ(Row(1), Grey(215)) << "Value = Min fills nothing";
    ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"Value", 80));
    // Lowering Max repaints but leaves Value at 80. The share is then 80 / 50 = 1.6, and the fill
    // stops at the bar's edge.
    ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"Max", 50));
    EXPECT_EQ(GetLong(bar, L"Value"), 80);
    EXPECT_EQ(Row(kBarWidth - 3), Rgb(30, 180, 40)) << "Value above Max fills the whole bar";
    ASSERT_HRESULT_SUCCEEDED(comkit::LateCall(bar->Object(), L"SetDrawColorEx",
                                              {comkit::LongValue(10), comkit::LongValue(20), comkit::LongValue(30)}));
    // Back at 100, the fill shrinks to 0.8 x 153 = 122 columns, so column 151 shows the track
    // again.
    ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"Max", 100));
    EXPECT_EQ(Row(kBarWidth - 2), Rgb(10, 20, 30)) << "SetDrawColorEx sets the track";
}

TEST_F(LevelBarTest, HorizontalBoxPaintsBoxAndFrameAndStoresItsKeys) {
    HostedControl* box = Add(L"CControls.StdHScroll", L"HScroll", 20, 120, 622, 42);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->Window(), nullptr) << "found through the hosting contract, without a Handle property";
    comkit::Variant handle;
    EXPECT_EQ(box->Get(L"Handle", &handle), DISP_E_UNKNOWNNAME);
    WindowPixels pixels(box->Window());
    EXPECT_EQ(pixels.At(300, 20), Grey(235));
    // The frame is black at alpha 10 over the box colour: 235 becomes 226.
    EXPECT_TRUE(Near(pixels.At(300, 0), Blend(0, Grey(235), 10)));
    EXPECT_TRUE(Near(pixels.At(621, 20), Blend(0, Grey(235), 10)));
    ASSERT_HRESULT_SUCCEEDED(PutLong(box, L"Value", 1));
    // The bar from SetUp sits on the same form and uses the same event id, so the newest entry is
    // taken.
    EXPECT_EQ(EventsOf(kValueChanged).back().texts.at(1), L"1%");
    comkit::ComPtr<forms::PropertyBag> saved = Saved(box);
    // One key fewer than the progress bar stores.
    EXPECT_EQ(saved->Count(), 3u);
    EXPECT_EQ(BagLong(*saved.Get(), L"Value"), 1);
}

}  // namespace
