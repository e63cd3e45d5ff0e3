// The drawn vertical scroll bar StdVScroll hosted on a form: thumb layout
// and looks read back pixel by pixel, dragging, arrow keys, ValueChanged
// with its percentage, the range setters, Show, a stored range without
// room, and the stored keys.
#include "tests/controls/control_test_fixture.h"

#include "libs/forms/event_argument.h"

using namespace veltrane::testing;
using forms::HostedControl;

namespace {

// Dispatch ids of the bar's events as the form records them. They count up from 1, so
// kValueChanged is 9; an entry added in the middle would shift those after it.
enum ScrollEvent : DISPID { kClick = 1, kDblClick, kMouseDown, kMouseMove, kMouseUp, kKeyDown, kKeyPress, kKeyUp, kValueChanged };

// Keeps one bar on a fresh form, 200 pixels high and at the value 20 in the range 0 to 100 until a
// test changes it. The helpers act on whatever control the bar pointer names.
class VScrollTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        bar = Add(L"CControls.StdVScroll", L"VScroll", 40, 20, 50, 200);
        ASSERT_NE(bar, nullptr);
    }
    // Column 8 is the middle of the 16-pixel bar, so y alone decides what is hit. SendMessageW
    // returns after the bar has handled the message, so a test can read value and pixels at once.
    // A negative y is packed into 16 bits and keeps its sign when read back as a signed number.
    void Mouse(UINT message, int y, WPARAM wParam = 0) {
        SendMessageW(bar->Window(), message, wParam, MAKELPARAM(8, y));
    }
    void Key(WPARAM key) {
        SendMessageW(bar->Window(), WM_KEYDOWN, key, 0);
        SendMessageW(bar->Window(), WM_KEYUP, key, 0);
    }
    uint32_t At(int x, int y) { return WindowPixels(bar->Window()).At(x, y); }
    // The thumb's top row: the first row whose body shows at column 8, less one.
    int ThumbTop() {
        // The four greys are the thumb's body in its normal, hover, pressed and disabled looks.
        // The track's 230 and 240 are left out so that they cannot be taken for it. Starting at
        // row 1 leaves room for the outline row above the body, and -1 means that no thumb was
        // found.
        WindowPixels pixels(bar->Window());
        for (int y = 1; y < pixels.height(); ++y) {
            const uint32_t p = pixels.At(8, y);
            if (p == Grey(180) || p == Grey(170) || p == Grey(150) || p == Grey(220)) return y - 1;
        }
        return -1;
    }
    std::vector<std::wstring> Percents() const {
        std::vector<std::wstring> texts;
        // Argument 0 is the value and argument 1 the percentage text. An event without the text
        // makes at() throw instead of reading past the end.
        for (const RecordedEvent& e : EventsOf(kValueChanged)) texts.push_back(e.texts.at(1));
        return texts;
    }

    HostedControl* bar = nullptr;
};

TEST_F(VScrollTest, FixedWidthAndTheThumbAtItsValue) {
    RECT client{};
    GetClientRect(bar->Window(), &client);
    EXPECT_EQ(client.right, 16) << "240 twips whatever the container asked";
    EXPECT_EQ(bar->Placement().right, 240);
    // The value 20 gives 3 + 0.2 x 114 = 25.8, so the top is row 26. The body fills rows 27 to
    // 104, and with an outline row at either end the thumb covers 26 to 105.
    EXPECT_EQ(ThumbTop(), 26) << "3 + 20% of 114, rounded";
    EXPECT_EQ(At(8, 27), Grey(180));
    EXPECT_EQ(At(8, 104), Grey(180)) << "the body is 78 rows";
    EXPECT_EQ(At(8, 106), Grey(230)) << "track below the thumb";
    EXPECT_TRUE(Near(At(8, 26), Blend(0, Grey(230), 80))) << "outline in the normal state";
    EXPECT_TRUE(Near(At(1, 100), Blend(Grey(230), AsRgb(kTestFormBack), 255))) << "the track's edge line";
    EXPECT_EQ(At(0, 100), AsRgb(kTestFormBack)) << "the ambient back colour around the track";
}

TEST_F(VScrollTest, LooksOfTheThumbByState) {
    const RECT r = ScreenRect(bar->Window());
    // The real cursor is put where the messages say it is, because the look after the release
    // depends on the cursor being inside the bar.
    SetCursorPos(r.left + 8, r.top + 50);
    Mouse(WM_MOUSEMOVE, 50);
    EXPECT_EQ(At(8, 50), Grey(170));
    EXPECT_TRUE(Near(At(8, 26), Blend(0, Grey(230), 90)));
    Mouse(WM_LBUTTONDOWN, 50, MK_LBUTTON);
    EXPECT_EQ(At(8, 50), Grey(150));
    EXPECT_TRUE(Near(At(8, 26), Blend(0, Grey(230), 100)));
    Mouse(WM_LBUTTONUP, 50);
    EXPECT_EQ(At(8, 50), Grey(170)) << "released on the thumb with the cursor inside: hover";
    ASSERT_HRESULT_SUCCEEDED(PutBool(bar, L"Enabled", false));
    EXPECT_EQ(At(8, 50), Grey(220));
    EXPECT_EQ(At(8, 150), Grey(240)) << "disabled track";
    EXPECT_EQ(At(1, 150), Grey(240)) << "no track lines";
}

TEST_F(VScrollTest, DraggingTheThumbSetsTheValue) {
    // The distance from the thumb's top to the grab point, 36 - 26 = 10, is kept during the drag,
    // so a move to 70 puts the top at 60.
    Mouse(WM_LBUTTONDOWN, 36, MK_LBUTTON);  // 10 rows into the thumb
    Mouse(WM_MOUSEMOVE, 70, MK_LBUTTON);
    EXPECT_EQ(GetLong(bar, L"Value"), 50) << "thumb top 60: 57 / 114 x 100";
    EXPECT_EQ(ThumbTop(), 60);
    EXPECT_EQ(Percents().back(), L"50%");
    // The same row again changes neither the value nor the thumb, yet it brings the second event;
    // the press itself raised none.
    Mouse(WM_MOUSEMOVE, 70, MK_LBUTTON);
    EXPECT_EQ(Percents().size(), 2u) << "every move of a drag raises the event";
    Mouse(WM_LBUTTONUP, 70);

    ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"Max", 150));
    ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"Min", 50));
    ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"Value", 50));
    // The grab distance is now 10 - 3 = 7. A top of 500 - 7 lies far below the lowest one, 3 + 114
    // = 117, and is held there, while -300 is held at row 3.
    Mouse(WM_LBUTTONDOWN, 10, MK_LBUTTON);  // thumb top 3
    Mouse(WM_MOUSEMOVE, 500, MK_LBUTTON);
    EXPECT_EQ(GetLong(bar, L"Value"), 150) << "lowest position";
    EXPECT_EQ(ThumbTop(), 117);
    Mouse(WM_MOUSEMOVE, -300, MK_LBUTTON);
    EXPECT_EQ(GetLong(bar, L"Value"), 50) << "highest position";
    Mouse(WM_LBUTTONUP, 10);
}

TEST_F(VScrollTest, PressOffTheThumbDoesNothing) {
    // The thumb ends at row 105, so row 107 is track. No drag starts and the later move is
    // ignored; the press is not reported to the form, but the release is.
    Mouse(WM_LBUTTONDOWN, 26 + 81, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 150, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 150);
    EXPECT_EQ(form.Count(kMouseDown), 0);
    EXPECT_EQ(GetLong(bar, L"Value"), 20);
    EXPECT_EQ(form.Count(kMouseUp), 1);
}

TEST_F(VScrollTest, ArrowKeysStepAndEveryKeyRaisesTheEvent) {
    Key(VK_DOWN);
    EXPECT_EQ(GetLong(bar, L"Value"), 21);
    ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"Value", 0));
    Key(VK_UP);
    EXPECT_EQ(GetLong(bar, L"Value"), 0) << "Up at Min stays";
    Key('A');
    // Four events in order: Down to 21, the setter to 0, Up held at 0, and a letter that moves
    // nothing. The setter sends no key, hence three KeyDown events.
    EXPECT_EQ(Percents(), (std::vector<std::wstring>{L"21%", L"0%", L"0%", L"0%"}));
    EXPECT_EQ(form.Count(kKeyDown), 3);
}

TEST_F(VScrollTest, ValueSetterClampsAndRangeSettersRaiseNothing) {
    ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"Value", 500));
    EXPECT_EQ(GetLong(bar, L"Value"), 100);
    // Assigning the value the bar already has raises the event again, so two equal entries are
    // expected.
    ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"Value", 100));
    EXPECT_EQ(Percents(), (std::vector<std::wstring>{L"100%", L"100%"}));
    ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"Max", 40));
    EXPECT_EQ(GetLong(bar, L"Value"), 40) << "moved into the range";
    // With Min at 0, a Max of -5 turns into 1, one above Min. A Min of 9 then turns into 0, one
    // below that Max, so a span of one is left.
    ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"Max", -5));
    EXPECT_EQ(GetLong(bar, L"Max"), 1);
    ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"Min", 9));
    EXPECT_EQ(GetLong(bar, L"Min"), 0);
    EXPECT_EQ(Percents().size(), 2u);
    ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"Max", 3));
    ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"Value", 1));
    EXPECT_EQ(Percents().back(), L"33.3333333333333%");
}

TEST_F(VScrollTest, HandlerAssigningRValueChangesTheValue) {
    // The handler writes 77 into the event's first argument. The bar has to take it back after the
    // event, so the setter's 10 does not survive.
    form.onEvent = [](HostedControl&, DISPID id, DISPPARAMS& arguments) {
        if (id == kValueChanged) {
            EXPECT_HRESULT_SUCCEEDED(forms::EventArgument(arguments, 0).SetLong(77));
        }
    };
    ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"Value", 10));
    EXPECT_EQ(GetLong(bar, L"Value"), 77);
}

TEST_F(VScrollTest, ShowRaisesValueChanged) {
    bar->SetVisible(false);
    EXPECT_TRUE(Percents().empty());
    bar->SetVisible(true);
    EXPECT_EQ(Percents(), std::vector<std::wstring>{L"20%"});
}

TEST_F(VScrollTest, StoredRangeWithoutRoomKeepsTheThumbAtTheTop) {
    comkit::ComPtr<forms::PropertyBag> stored = forms::PropertyBag::Make();
    // The setters keep Max above Min, so an empty range is brought in through stored properties
    // instead.
    Write(*stored.Get(), L"Min", comkit::LongValue(10));
    Write(*stored.Get(), L"Max", comkit::LongValue(10));
    Write(*stored.Get(), L"Value", comkit::LongValue(10));
    HostedControl* flat = Add(L"CControls.StdVScroll", L"VFlat", 100, 20, 16, 200, stored.Get());
    ASSERT_NE(flat, nullptr);
    // The helpers work through this pointer, so they now measure and drive the new control.
    bar = flat;
    EXPECT_EQ(ThumbTop(), 3);
    Mouse(WM_LBUTTONDOWN, 10, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 150, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 150);
    EXPECT_EQ(GetLong(flat, L"Value"), 10);
    EXPECT_EQ(ThumbTop(), 3);
    EXPECT_TRUE(Percents().empty()) << "a drag changes nothing";
    Key(VK_DOWN);
    // The span is 10 - 10 = 0, which leaves nothing to divide by; the percentage is expected to
    // read 0%.
    EXPECT_EQ(Percents(), std::vector<std::wstring>{L"0%"});
}

TEST_F(VScrollTest, RangeKeysAlwaysStoredFlagsWithTheirDefaults) {
    comkit::ComPtr<forms::PropertyBag> saved = Saved(bar);
    // Min, Max and Value are stored even when untouched. HandCursor and Enabled join them once
    // they differ from their defaults, which makes 3 + 2 = 5 keys below.
    EXPECT_EQ(saved->Count(), 3u);
    EXPECT_EQ(BagLong(*saved.Get(), L"Value"), 20);
    ASSERT_HRESULT_SUCCEEDED(PutBool(bar, L"HandCursor", true));
    ASSERT_HRESULT_SUCCEEDED(PutBool(bar, L"Enabled", false));
    saved = Saved(bar);
    EXPECT_EQ(saved->Count(), 5u);
    HostedControl* copy = Add(L"CControls.StdVScroll", L"VCopy", 100, 20, 16, 200, saved.Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(GetBool(copy, L"HandCursor"));
    EXPECT_FALSE(GetBool(copy, L"Enabled"));
    EXPECT_FALSE(IsWindowEnabled(copy->Window()));
}

}  // namespace
