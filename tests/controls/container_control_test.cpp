// The page ContainerControl hosted on a form: its stored keys, the wheel as
// ScrollEvent that goes no further, SizeChanged at the minimum size, relayed
// coordinates in its scale, and a page of drawn controls placed inside it in
// a viewport, scrolled by the wheel through a StdVScroll.
#include "tests/controls/control_test_fixture.h"

#include "libs/comkit/bstr.h"
#include "libs/comkit/window_subclass.h"
#include "libs/forms/event_argument.h"

using namespace veltrane::testing;
using forms::HostedControl;

namespace {

enum PageEvent : DISPID { kSizeChanged = 3, kMouseDown = 4, kScrollEvent = 10 };
// Raised by the scroll bar, not the page. Event ids have meaning only within one class, so a
// handler that serves both controls has to compare the source as well as the id.
constexpr DISPID kValueChanged = 9;

class ContainerControlTest : public ControlTest {
protected:
    // Takes pixels and converts them to the twips the form expects. With a parent window the page
    // is placed inside that control, otherwise it sits directly on the form.
    HostedControl* Page(const wchar_t* name, int x, int y, int width, int height, forms::PropertyBag* stored = nullptr,
                        HWND parent = nullptr) {
        HostedControl* page = form.AddControl(L"CControls.ContainerControl", name, forms::Form::kNoIndex,
                                              {forms::PixelsToTwipsX(x), forms::PixelsToTwipsY(y),
                                               forms::PixelsToTwipsX(width), forms::PixelsToTwipsY(height)},
                                              stored, parent);
        if (!page) ADD_FAILURE() << "no page " << name;
        return page;
    }
    // The wheel delta travels as a signed 16-bit number in the high word, so -120 is sent as
    // 0xFF88.
    static void Wheel(HostedControl* page, short delta) {
        SendMessageW(page->Window(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), 0);
    }
    std::vector<double> ScrollKeys() const {
        std::vector<double> keys;
        // at(0) throws if an event came without arguments, where an index would read past the end.
        for (const RecordedEvent& e : EventsOf(kScrollEvent)) keys.push_back(e.arguments.at(0));
        return keys;
    }
};

TEST_F(ContainerControlTest, StoredKeysOfANewPageAndAnOldOne) {
    HostedControl* page = Page(L"Page", 10, 10, 200, 100);
    comkit::ComPtr<forms::PropertyBag> saved = Saved(page);
    EXPECT_EQ(saved->Count(), 2u);
    EXPECT_EQ(BagLong(*saved.Get(), L"MousePointer"), 1);
    EXPECT_EQ(BagLong(*saved.Get(), L"ScaleMode"), 3);
    comkit::ComPtr<forms::PropertyBag> old = forms::PropertyBag::Make();
    // This bag holds a single key. The absent ScaleMode and MousePointer must read 0, not the 3
    // and 1 that a new page starts with.
    Write(*old.Get(), L"Enabled", comkit::BoolValue(false));
    HostedControl* loaded = Page(L"Old", 220, 10, 200, 100, old.Get());
    EXPECT_EQ(GetLong(loaded, L"ScaleMode"), 0);
    EXPECT_EQ(GetLong(loaded, L"MousePointer"), 0);
    EXPECT_FALSE(IsWindowEnabled(loaded->Window()));
}

TEST_F(ContainerControlTest, WheelBecomesScrollEventAndGoesNoFurther) {
    int reachedForm = 0;
    // Watches the form's window, since the default window procedure passes an unhandled wheel
    // message on to the parent. The handler only counts and gives no result of its own.
    comkit::WindowSubclass watch;
    ASSERT_TRUE(watch.Attach(form.Window(), [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_MOUSEWHEEL) ++reachedForm;
        return std::nullopt;
    }));
    HostedControl* page = Page(L"Page", 10, 10, 200, 100);
    Wheel(page, 120);
    Wheel(page, -120);
    EXPECT_EQ(ScrollKeys(), (std::vector<double>{120, -120}));
    EXPECT_EQ(reachedForm, 0) << "the page's own procedure would hand an unhandled wheel to its parent";
    form.RemoveControl(L"Page");
    // Without the page's hook, a window's wheel goes to the form by default.
    HostedControl* plain = Add(L"CControls.StdCheckBox", L"Plain", 10, 150, 30, 30);
    ASSERT_NE(plain, nullptr);
    // The counter-check: the same message sent to a control that does not keep it has to raise the
    // count to 1. Otherwise the 0 above could come from a watch that sees nothing.
    SendMessageW(plain->Window(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(reachedForm, 1) << "the watch itself sees a wheel that goes on";
}

TEST_F(ContainerControlTest, MeasuresWithTheFontAsItIsNow) {
    HostedControl* page = Page(L"Page", 10, 10, 200, 100);
    comkit::Variant font;
    // Gets the font object the page itself holds. The size and weight are changed on that object
    // later without putting the Font property again, so the page must measure with its current
    // state.
    ASSERT_HRESULT_SUCCEEDED(page->Get(L"Font", &font));
    comkit::ComPtr<IFont> object;
    ASSERT_HRESULT_SUCCEEDED(font.get().pdispVal->QueryInterface(IID_IFont, object.PutVoid()));
    auto width = [&] {
        comkit::Bstr text(L"Real-time protection");
        // The VARIANT points at this local and does not own the string, so both text and argument
        // have to live until the call returns.
        BSTR argument = text.Get();
        VARIANT byRef{};
        byRef.vt = VT_BSTR | VT_BYREF;
        byRef.pbstrVal = &argument;
        comkit::Variant result;
        EXPECT_HRESULT_SUCCEEDED(comkit::LateCall(page->Object(), L"TextWidth", {byRef}, &result));
        // Converts the result in place to a double, so the field read on the next line is valid
        // whatever numeric type TextWidth returned.
        VariantChangeType(&result, &result, 0, VT_R8);
        return result.get().dblVal;
    };
    const double before = width();
    CY size{};
    // A CY counts in ten-thousandths, so 24 points are 24 * 10000 = 240000.
    size.int64 = 240000;  // 24 points: the pages change the object the page holds
    ASSERT_HRESULT_SUCCEEDED(object->put_Size(size));
    ASSERT_HRESULT_SUCCEEDED(object->put_Bold(TRUE));
    EXPECT_GT(width(), before * 1.5);
}

// A height of 5 is raised to the minimum of 10 while the width of 20 is kept. The event reports
// twips: 20 * 15 = 300 and 10 * 15 = 150. The last event is checked because earlier ones may carry
// other sizes.
TEST_F(ContainerControlTest, MinimumSizeAndSizeChangedInTwips) {
    HostedControl* page = Page(L"Small", 10, 10, 20, 5);
    RECT client{};
    GetClientRect(page->Window(), &client);
    EXPECT_EQ(client.right, 20);
    EXPECT_EQ(client.bottom, 10);
    const std::vector<RecordedEvent> sizes = EventsOf(kSizeChanged);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back().arguments, (std::vector<double>{300, 150}));
}

// Presses the same point (10, 4) under three scales. A new page has ScaleMode 3 and reports x as
// 10 pixels, mode 1 reports it in twips, and mode 0 reports y in twips too. Arguments 2 and 3 are
// x and y.
TEST_F(ContainerControlTest, ClickTakesTheFocusAndCoordinatesFollowTheScale) {
    HostedControl* page = Page(L"Page", 10, 10, 200, 100);
    SendMessageW(page->Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 4));
    SendMessageW(page->Window(), WM_LBUTTONUP, 0, MAKELPARAM(10, 4));
    EXPECT_EQ(GetFocus(), page->Window());
    ASSERT_HRESULT_SUCCEEDED(PutLong(page, L"ScaleMode", 1));
    SendMessageW(page->Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 4));
    SendMessageW(page->Window(), WM_LBUTTONUP, 0, MAKELPARAM(10, 4));
    ASSERT_HRESULT_SUCCEEDED(PutLong(page, L"ScaleMode", 0));
    SendMessageW(page->Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 4));
    SendMessageW(page->Window(), WM_LBUTTONUP, 0, MAKELPARAM(10, 4));
    const std::vector<RecordedEvent> downs = EventsOf(kMouseDown);
    ASSERT_EQ(downs.size(), 3u);
    EXPECT_EQ(downs[0].arguments[2], 10);
    EXPECT_EQ(downs[1].arguments[2], forms::PixelsToTwipsX(10)) << "twips";
    EXPECT_EQ(downs[2].arguments[3], forms::PixelsToTwipsY(4)) << "0 keeps twips";
}

TEST_F(ContainerControlTest, PageOfControlsScrolledByTheWheel) {
    HostedControl* viewport = Page(L"Viewport", 20, 20, 300, 200);
    HostedControl* bar = Add(L"CControls.StdVScroll", L"Bar", 330, 20, 16, 200);
    ASSERT_NE(bar, nullptr);
    // The page is 600 high in a viewport of 200, so it can travel 400 pixels, which is the Max
    // given to the bar below.
    HostedControl* page = Page(L"PageEx", 0, 0, 300, 600, nullptr, viewport->Window());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(GetParent(page->Window()), viewport->Window());
    EXPECT_TRUE(GetWindowLongPtrW(page->Window(), GWL_STYLE) & WS_CLIPCHILDREN);
    ASSERT_HRESULT_SUCCEEDED(PutLong(page, L"BackColor", static_cast<LONG>(RGB(255, 255, 255))));
    HostedControl* check = form.AddControl(L"CControls.StdCheckBox", L"ChBox", forms::Form::kNoIndex,
                                           {forms::PixelsToTwipsX(40), forms::PixelsToTwipsY(100), 450, 450}, nullptr,
                                           page->Window());
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(GetParent(check->Window()), page->Window());
    ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"Max", 400));
    ASSERT_HRESULT_SUCCEEDED(PutLong(bar, L"Value", 0));
    // The chain is wheel, ScrollEvent, new bar value, ValueChanged, Move. It runs nested inside
    // the sent wheel message, so the positions can be read as soon as Wheel returns. Max and Value
    // were set before the handler existed and so did not move the page.
    form.onEvent = [&](HostedControl& source, DISPID id, DISPPARAMS& arguments) {
        if (&source == page && id == kScrollEvent) {
            // A negative delta means scrolling down and adds 32. Two notches of -120 give 64, and
            // one of +120 brings the bar back to 32. The value is then kept within 0 to 400.
            const LONG step = forms::EventArgument(arguments, 0).Long() < 0 ? 32 : -32;
            LONG value = GetLong(bar, L"Value") + step;
            value = value < 0 ? 0 : value > 400 ? 400 : value;
            EXPECT_HRESULT_SUCCEEDED(PutLong(bar, L"Value", value));
        }
        if (&source == bar && id == kValueChanged) {
            // The sign is turned because scrolling down moves the page up: value 64 puts its top
            // at -64 within the viewport.
            const LONG top = -forms::EventArgument(arguments, 0).Long();
            page->Move(0, forms::PixelsToTwipsY(top), forms::PixelsToTwipsX(300), forms::PixelsToTwipsY(600));
        }
    };
    const RECT before = ScreenRect(check->Window());
    Wheel(page, -120);
    Wheel(page, -120);
    EXPECT_EQ(GetLong(bar, L"Value"), 64);
    const RECT after = ScreenRect(check->Window());
    EXPECT_EQ(after.top, before.top - 64) << "the page moved its child";
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(ScreenRect(page->Window()).top, ScreenRect(viewport->Window()).top - 64);
    Wheel(page, 120);
    EXPECT_EQ(GetLong(bar, L"Value"), 32);
    EXPECT_EQ(ScreenRect(check->Window()).top, before.top - 32);
    // Removing the viewport removes what it holds first.
    const HWND checkWindow = check->Window();
    // The window handle was taken beforehand because the check control goes away in this call.
    // After it, the controls are looked up by name and the page and check pointers are not used.
    // The bar sits on the form, not in the viewport, so it must remain.
    form.RemoveControl(L"Viewport");
    EXPECT_EQ(form.Control(L"PageEx"), nullptr);
    EXPECT_EQ(form.Control(L"ChBox"), nullptr);
    EXPECT_FALSE(IsWindow(checkWindow));
    EXPECT_NE(form.Control(L"Bar"), nullptr);
}

}  // namespace
