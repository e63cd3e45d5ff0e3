// The caption button StdControlButton and the caption-bar box ControlBox
// hosted on a form: the button's faces and centred picture read back pixel
// by pixel, its stored keys; the box's sizes, its requests to the host with
// the work area and the rectangle handed back, refusals, and a host that
// unloads its form from inside WindowUnload.
#include "tests/controls/control_test_fixture.h"

#include "libs/forms/event_argument.h"

#include <commctrl.h>

#include <algorithm>

using namespace veltrane::testing;
using forms::EventArgument;
using forms::HostedControl;

namespace {

// The event handlers below return at once on any other id, so a wrong number here would show up as
// missing requests, not as a failed call.
constexpr DISPID kWindowResize = 1, kWindowUnload = 2;
// A grey unlike the two face greys 210 and 190 used below, so a face blended over it can be told
// from the bare draw colour.
constexpr COLORREF kDraw = RGB(96, 96, 96);

// Callback for EnumThreadWindows. The LPARAM carries a pointer to the caller's int, which must
// outlive the enumeration. Returning TRUE for every window keeps the walk going, so the count
// covers all the windows handed in.
BOOL CALLBACK CountTooltipWindow(HWND window, LPARAM counter) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (_wcsicmp(name, L"tooltips_class32") == 0) ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

class CaptionButtonTest : public ControlTest {
protected:
    // DrawColor is put on the live button, so pixel tests have a known ground and a bag saved from
    // this button holds the DrawColor key.
    void SetUp() override {
        ControlTest::SetUp();
        button = Add(L"CControls.StdControlButton", L"BtnTest", 20, 20, 32, 25);
        ASSERT_NE(button, nullptr);
        ASSERT_HRESULT_SUCCEEDED(PutLong(button, L"DrawColor", static_cast<LONG>(kDraw)));
    }
    // SendMessageW returns after the window procedure has finished, so a test can read the pixels
    // on its next line. The point is client (5, 5) whatever the message, and sending it does not
    // move the real cursor.
    void Send(UINT message, WPARAM wParam = 0) { SendMessageW(button->Window(), message, wParam, MAKELPARAM(5, 5)); }
    // Moves the real cursor to the middle of the button, for code that asks where the cursor is
    // and not what the message says.
    void CursorInside() {
        const RECT r = ScreenRect(button->Window());
        SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    HostedControl* button = nullptr;
};

// One class has two starting states. Made without a bag, the button takes picture 39 and the
// control's name as caption. Made from a bag, even an empty one, it reads the default of each
// absent key, which is 1 for ButtonIcon.
TEST_F(CaptionButtonTest, NewButtonShowsTheClosePictureAStoredOneReadsPictureOne) {
    EXPECT_EQ(GetLong(button, L"ButtonIcon"), 39);
    EXPECT_EQ(GetText(button, L"Caption"), L"BtnTest");
    comkit::ComPtr<forms::PropertyBag> saved = Saved(button);
    // Saving leaves out a key whose value equals its default, so the presence of this key is
    // itself part of what is checked.
    EXPECT_EQ(BagLong(*saved.Get(), L"ButtonIcon"), 39) << "39 differs from the key default 1";
    EXPECT_FALSE(saved->Has(L"Caption")) << "equal to the ambient display name";
    EXPECT_FALSE(saved->Has(L"Enabled"));
    comkit::ComPtr<forms::PropertyBag> empty = forms::PropertyBag::Make();
    // The bag is empty but not null, and that is what sends the control down the loading path.
    HostedControl* stored = Add(L"CControls.StdControlButton", L"BtnStored", 80, 20, 32, 25, empty.Get());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(GetLong(stored, L"ButtonIcon"), 1);
    EXPECT_EQ(GetLong(stored, L"DefaultSize"), 1);
}

// Each value put here has to differ from its key's default, or the save would leave the key out
// and the Has checks would fail. The property HandCursor is stored under the shorter key HandCur.
TEST_F(CaptionButtonTest, EveryKeyRoundTripsThroughABag) {
    ASSERT_HRESULT_SUCCEEDED(PutLong(button, L"MousePointer", 11));
    ASSERT_HRESULT_SUCCEEDED(PutBool(button, L"HandCursor", true));
    ASSERT_HRESULT_SUCCEEDED(PutText(button, L"Caption", L"Shut"));
    ASSERT_HRESULT_SUCCEEDED(PutLong(button, L"TextAlign", 2));
    ASSERT_HRESULT_SUCCEEDED(PutBool(button, L"DrawIconBack", true));
    ASSERT_HRESULT_SUCCEEDED(PutBool(button, L"Enabled", false));
    comkit::ComPtr<forms::PropertyBag> saved = Saved(button);
    for (const wchar_t* key : {L"HandCur", L"MousePointer", L"Caption", L"TextAlign", L"DrawIconBack", L"Enabled",
                               L"DrawColor", L"ButtonIcon"}) {
        EXPECT_TRUE(saved->Has(key)) << key;
    }
    HostedControl* copy = Add(L"CControls.StdControlButton", L"BtnCopy", 80, 20, 32, 25, saved.Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(GetLong(copy, L"MousePointer"), 11);
    EXPECT_TRUE(GetBool(copy, L"HandCursor"));
    EXPECT_EQ(GetText(copy, L"Caption"), L"Shut");
    EXPECT_EQ(GetLong(copy, L"TextAlign"), 2);
    EXPECT_FALSE(GetBool(copy, L"Enabled"));
    // Enabled has to reach the window as well as the property when it comes from a bag.
    EXPECT_FALSE(IsWindowEnabled(copy->Window()));
    EXPECT_EQ(static_cast<COLORREF>(GetLong(copy, L"DrawColor")), kDraw);
}

// Finds the bounding box of all pixels that differ from the draw colour. In a 32 by 25 button a 17
// pixel square leaves 25 - 17 = 8 rows, so it starts at y 4 and ends at 20. Across, 15 columns are
// left, and with a start at x 8 it ends at 24.
TEST_F(CaptionButtonTest, PictureIsASeventeenPixelSquareAtXEight) {
    ASSERT_HRESULT_SUCCEEDED(PutBool(button, L"ButtonActive", true));
    WindowPixels pixels(button->Window());
    // The start values lie outside the button on the wrong side, so the first differing pixel
    // replaces all four.
    int left = 99, right = -1, top = 99, bottom = -1;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            if (pixels.At(x, y) == AsRgb(kDraw)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // If nothing was drawn, right is still -1 and left still 99, and the four edge checks below
    // would pass on those start values. This assertion stops the test before that.
    ASSERT_GE(right, 0) << "the picture shows";
    EXPECT_GE(left, 8);
    EXPECT_LE(right, 8 + 16);
    EXPECT_GE(top, 4);
    EXPECT_LE(bottom, 4 + 16);
    // The edges of the square may be transparent, so the visible part is only asked to span at
    // least nine columns.
    EXPECT_GE(right - left, 8) << "about the square's size";
}

// The steps build on each other: each message starts from the state the one before it left, so
// they cannot be reordered or split up. Every check takes a new reading of the window.
TEST_F(CaptionButtonTest, FacesByStateAndLosingTheFocusKeepsTheLook) {
    ASSERT_HRESULT_SUCCEEDED(PutText(button, L"Caption", L""));
    CursorInside();
    EXPECT_EQ(WindowPixels(button->Window()).At(1, 1), AsRgb(kDraw)) << "normal: the draw colour shows";
    Send(WM_MOUSEMOVE);
    EXPECT_TRUE(Near(WindowPixels(button->Window()).At(1, 1), Blend(Grey(210), AsRgb(kDraw), 100)));
    // The pixel must still show the face from the mouse move. A redraw on losing the focus could
    // change it.
    Send(WM_KILLFOCUS);
    EXPECT_TRUE(Near(WindowPixels(button->Window()).At(1, 1), Blend(Grey(210), AsRgb(kDraw), 100)))
        << "LostFocus does not redraw";
    Send(WM_LBUTTONDOWN, MK_LBUTTON);
    EXPECT_TRUE(Near(WindowPixels(button->Window()).At(1, 1), Blend(Grey(190), AsRgb(kDraw), 100)));
    Send(WM_LBUTTONUP);
    // Pixel (0, 0) lies on the edge that the face leaves free, while (1, 1), used in the other
    // checks, is the first pixel inside the face.
    EXPECT_EQ(WindowPixels(button->Window()).At(0, 0), AsRgb(kDraw)) << "the face leaves a one-pixel edge";
    ASSERT_HRESULT_SUCCEEDED(PutBool(button, L"Enabled", false));
    EXPECT_EQ(WindowPixels(button->Window()).At(1, 1), AsRgb(kDraw)) << "disabled: no face";
}

// The text of the tooltip whose tool is `tool` (a child button), from the
// tooltip windows of this thread; empty when none has it.
struct TipSearch {
    HWND tool;
    std::wstring text;
};

// Stops the enumeration with FALSE at the first tool that matches. A tool can be registered by its
// window in uId, with hwnd naming the parent, or by hwnd itself, so both fields are compared.
BOOL CALLBACK FindTip(HWND window, LPARAM searchValue) {
    auto* search = reinterpret_cast<TipSearch*>(searchValue);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (_wcsicmp(name, L"tooltips_class32") != 0) return TRUE;
    const LRESULT count = SendMessageW(window, TTM_GETTOOLCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        // The structure is built anew for each tool because the message overwrites it. cbSize must
        // be set and lpszText must point at a buffer before the call, since the text is written
        // through that pointer.
        TOOLINFOW info{};
        info.cbSize = sizeof(info);
        info.lpszText = text;
        if (!SendMessageW(window, TTM_ENUMTOOLSW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&info))) continue;
        if (info.hwnd == search->tool || reinterpret_cast<HWND>(info.uId) == search->tool) {
            search->text = text;
            return FALSE;
        }
    }
    return TRUE;
}

// The search record lives on this stack frame, which is enough because EnumThreadWindows calls
// back before it returns. A tool with an empty tip gives the same result as a tool with no tip.
std::wstring TipTextOf(HWND tool) {
    TipSearch search{tool, {}};
    EnumThreadWindows(GetCurrentThreadId(), &FindTip, reinterpret_cast<LPARAM>(&search));
    return search.text;
}

class ControlBoxTest : public ControlTest {
protected:
    // The box does not keep the 200 by 50 pixels asked for here. The size test below finds 96 by
    // 25.
    void SetUp() override {
        ControlTest::SetUp();
        box = Add(L"CControls.ControlBox", L"CBox", 300, 0, 200, 50);
        ASSERT_NE(box, nullptr);
    }
    // A client rectangle starts at (0, 0), so its right and bottom are the width and height.
    SIZE BoxSize() {
        RECT r{};
        GetClientRect(box->Window(), &r);
        return {r.right, r.bottom};
    }
    // The full box is 96 pixels wide for three buttons of 32, so x 10 hits minimize, 40 maximize
    // or restore, and 80 close. Hidden buttons are skipped, which matters once CloseOnly is set.
    // Where no child lies at the point Windows returns the box itself, and that becomes null here.
    HWND ChildAt(int x) {
        POINT at{x, 10};
        HWND child = ChildWindowFromPointEx(box->Window(), at, CWP_SKIPINVISIBLE);
        return child == box->Window() ? nullptr : child;
    }
    // Both messages are handled before this returns, so the events of the click have reached the
    // form's handler by then. The handler may destroy the child during the click.
    void Click(HWND child) {
        SendMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageW(child, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }
    HRESULT Call(const wchar_t* method) { return comkit::LateCall(box->Object(), method, {}); }
    LONG WindowState() { return GetLong(box, L"WindowState"); }

    HostedControl* box = nullptr;
};

TEST_F(ControlBoxTest, FullBoxIsNinetySixByTwentyFiveCloseOnlyThirtyTwo) {
    EXPECT_EQ(BoxSize().cx, 96);
    EXPECT_EQ(BoxSize().cy, 25);
    EXPECT_EQ(box->Placement().right, forms::PixelsToTwipsX(96)) << "the container's placement follows";
    ASSERT_NE(ChildAt(10), nullptr);
    ASSERT_NE(ChildAt(80), nullptr);
    // The handle is kept so that the check after CloseOnly proves the same window moved from x 64
    // to x 0, and not that another one took its place.
    const HWND close = ChildAt(80);
    ASSERT_HRESULT_SUCCEEDED(PutBool(box, L"CloseOnly", true));
    EXPECT_EQ(BoxSize().cx, 32);
    EXPECT_EQ(BoxSize().cy, 25);
    EXPECT_EQ(ChildAt(10), close) << "only the close button, at x 0";
    // The children take the box's back colour as their draw colour.
    EXPECT_EQ(WindowPixels(close).At(1, 1), AsRgb(kTestFormBack));
}

// Follows one round trip: maximize to the work area, restore to the rectangle the host handed
// back, maximize again, then minimize. The requests are 2, 3, 2 and 1, and WindowState takes the
// number of a request that was accepted.
TEST_F(ControlBoxTest, MaximizeRestoreMinimizeWithTheWorkAreaAndTheRectangleHandedBack) {
    std::vector<std::vector<LONG>> requests;
    form.onEvent = [&](HostedControl&, DISPID id, DISPPARAMS& arguments) {
        if (id != kWindowResize) return;
        std::vector<LONG> request;
        // The arguments are the request, left, top, width, height and the refusal flag. They are
        // copied before the loop below writes over 1 to 4, or the record would hold the host's
        // answer instead of the request.
        for (UINT i = 0; i < 6; ++i) request.push_back(EventArgument(arguments, i).Long());
        requests.push_back(request);
        // The host moves its window and hands its old rectangle back.
        for (UINT i = 1; i <= 4; ++i) ASSERT_HRESULT_SUCCEEDED(EventArgument(arguments, i).SetLong(1000 * i));
    };
    // Windows gives the work area in pixels and the request carries twips, 15 to the pixel here. A
    // work area of 1920 by 1040 at the origin would give {2, 0, 0, 28800, 15600, 0}.
    RECT area{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
    Click(ChildAt(40));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], (std::vector<LONG>{2, area.left * 15, area.top * 15, (area.right - area.left) * 15,
                                              (area.bottom - area.top) * 15, 0}));
    EXPECT_EQ(WindowState(), 2);
    ASSERT_HRESULT_SUCCEEDED(Call(L"RaiseResize"));  // now a restore, to the rectangle handed back
    ASSERT_EQ(requests.size(), 2u);
    // The handler wrote 1000 * i into arguments 1 to 4 during the maximize, and the box has to
    // offer exactly these numbers at the restore.
    EXPECT_EQ(requests[1], (std::vector<LONG>{3, 1000, 2000, 3000, 4000, 0}));
    EXPECT_EQ(WindowState(), 3);
    ASSERT_HRESULT_SUCCEEDED(Call(L"RaiseResize"));
    EXPECT_EQ(requests.back()[0], 2) << "restored: the next request maximizes again";
    Click(ChildAt(10));
    EXPECT_EQ(requests.back()[0], 1);
    EXPECT_EQ(WindowState(), 1);
}

// Setting argument 5 refuses a request. After a refused maximize the state stays 0 and the next
// RaiseResize asks for 2 again, not for the restore 3. A refused minimize still sets the state to
// 1.
TEST_F(ControlBoxTest, RefusedMaximizeLeavesThePictureAndStateZero) {
    std::vector<LONG> events;
    form.onEvent = [&](HostedControl&, DISPID id, DISPPARAMS& arguments) {
        if (id != kWindowResize) return;
        events.push_back(EventArgument(arguments, 0).Long());
        ASSERT_HRESULT_SUCCEEDED(EventArgument(arguments, 5).SetBool(true));
    };
    ASSERT_HRESULT_SUCCEEDED(Call(L"RaiseResize"));
    EXPECT_EQ(WindowState(), 0);
    ASSERT_HRESULT_SUCCEEDED(Call(L"RaiseResize"));
    EXPECT_EQ(events, (std::vector<LONG>{2, 2})) << "the picture stayed 41: still a maximize";
    ASSERT_HRESULT_SUCCEEDED(Call(L"RaiseMinimize"));
    EXPECT_EQ(WindowState(), 1) << "a refused minimize is ignored";
}

TEST_F(ControlBoxTest, LoadedBoxTooltipFollowsAcceptedRequestsOnly) {
    comkit::ComPtr<forms::PropertyBag> empty = forms::PropertyBag::Make();
    // The fixture's pointer now names the loaded box, so ChildAt, Call and WindowState work on it.
    // A box made without a bag has no tooltips to follow.
    box = Add(L"CControls.ControlBox", L"CBoxLoaded", 300, 100, 96, 25, empty.Get());
    ASSERT_NE(box, nullptr);
    const HWND maxRestore = ChildAt(40);
    ASSERT_NE(maxRestore, nullptr);
    EXPECT_EQ(TipTextOf(ChildAt(10)), L"Minimize");
    EXPECT_EQ(TipTextOf(maxRestore), L"Maximize");
    // The handler captures this flag by reference, so changing it later switches the installed
    // handler from refusing to accepting.
    bool refuse = true;
    form.onEvent = [&](HostedControl&, DISPID id, DISPPARAMS& arguments) {
        if (id == kWindowResize && refuse) {
            ASSERT_HRESULT_SUCCEEDED(EventArgument(arguments, 5).SetBool(true));
        }
    };
    ASSERT_HRESULT_SUCCEEDED(Call(L"RaiseResize"));
    EXPECT_EQ(TipTextOf(maxRestore), L"Maximize") << "a refusal leaves the tooltip";
    EXPECT_EQ(WindowState(), 0);
    refuse = false;
    ASSERT_HRESULT_SUCCEEDED(PutText(box, L"RestoreText", L"Back"));  // reaches the tip at the next maximize
    EXPECT_EQ(TipTextOf(maxRestore), L"Maximize");
    ASSERT_HRESULT_SUCCEEDED(Call(L"RaiseResize"));
    EXPECT_EQ(TipTextOf(maxRestore), L"Back");
    EXPECT_EQ(WindowState(), 2);
}

// The first click is refused and must leave the form loaded and the state 0. The second unloads
// the form while the click is still being handled, so the box's code is running at the moment its
// window goes.
TEST_F(ControlBoxTest, UnloadRefusedAndAcceptedByAHostThatUnloadsItsForm) {
    bool refuse = true;
    int unloads = 0;
    form.onEvent = [&](HostedControl&, DISPID id, DISPPARAMS& arguments) {
        if (id != kWindowUnload) return;
        ++unloads;
        if (refuse) {
            ASSERT_HRESULT_SUCCEEDED(EventArgument(arguments, 0).SetBool(true));
        } else {
            form.Unload();  // box and clicked child must survive the rest of the click
        }
    };
    const HWND close = ChildAt(80);
    ASSERT_NE(close, nullptr);
    Click(close);
    EXPECT_EQ(unloads, 1);
    EXPECT_EQ(WindowState(), 0);
    EXPECT_TRUE(form.Loaded());
    refuse = false;
    Click(close);
    // From here on the checks use the form, the counter and the bare window handle. The box
    // pointer must not be followed once its form has unloaded.
    EXPECT_EQ(unloads, 2);
    EXPECT_FALSE(form.Loaded());
    EXPECT_FALSE(IsWindow(close));
}

TEST_F(ControlBoxTest, KeysWithDefaultsAndTooltipsOnlyForALoadedBox) {
    auto tooltipWindows = [] {
        int count = 0;
        EnumThreadWindows(GetCurrentThreadId(), &CountTooltipWindow, reinterpret_cast<LPARAM>(&count));
        return count;
    };
    // Counted while the fixture's box already exists, so the rise of 3 at the end belongs to what
    // is created after this line.
    const int before = tooltipWindows();
    comkit::ComPtr<forms::PropertyBag> saved = Saved(box);
    EXPECT_EQ(saved->Count(), 0u) << "every key equals its default";
    EXPECT_EQ(GetText(box, L"RestoreText"), L"Restore");
    ASSERT_HRESULT_SUCCEEDED(PutText(box, L"MaxText", L"Vergrößern"));
    ASSERT_HRESULT_SUCCEEDED(PutBool(box, L"MinButtonEnabled", false));
    saved = Saved(box);
    // Two properties were moved off their defaults, so exactly two keys are stored.
    EXPECT_EQ(saved->Count(), 2u);
    HostedControl* loaded = Add(L"CControls.ControlBox", L"CBoxLoaded", 300, 100, 96, 25, saved.Get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(GetText(loaded, L"MaxText"), L"Vergrößern");
    EXPECT_FALSE(GetBool(loaded, L"MinButtonEnabled"));
    POINT at{10, 10};
    // ChildWindowFromPoint also finds disabled children, so the disabled minimize button is
    // returned here and can be asked for its state.
    EXPECT_FALSE(IsWindowEnabled(ChildWindowFromPoint(loaded->Window(), at)));
    EXPECT_EQ(tooltipWindows() - before, 3) << "one tooltip per child of the loaded box, none for the new one";
}

}  // namespace
