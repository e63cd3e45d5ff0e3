// The framed text boxes StdText and StdMultilineText hosted on a form: the
// frame at rest, focused and disabled read back pixel by pixel, Txt's
// events before Txt acts, the stored keys, a stored disabled box, a box
// under 8 pixels, alignment on a live box and a font changed through the
// object Font returns.
#include "tests/controls/control_test_fixture.h"

#include "libs/forms/event_argument.h"
#include "libs/forms/font_object.h"

#include <olectl.h>

using namespace veltrane::testing;
using forms::HostedControl;

namespace {

// Differs from the button's numbering at 2 and 3: here 2 is kChange and 3 is kDblClick, so the two
// lists cannot be swapped.
enum TextEvent : DISPID { kClick = 1, kChange, kDblClick, kMouseDown, kMouseMove, kMouseUp, kKeyDown, kKeyPress, kKeyUp };

// Gives each test a StdText named TxtPath, 142 by 41 pixels. Txt is the child window inside it
// that holds the text; the control's own window around it shows the frame.
class TextBoxTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        box = Add(L"CControls.StdText", L"TxtPath", 20, 20, 142, 41);
        ASSERT_NE(box, nullptr);
        SetForegroundWindow(form.Window());
    }
    // Asks for the child window on each call instead of keeping the handle, so the tests stay
    // right even if a property change puts a new window in its place.
    static HWND Txt(HostedControl* control) { return GetWindow(control->Window(), GW_CHILD); }
    static std::wstring TxtText(HostedControl* control) {
        wchar_t text[256] = {};
        GetWindowTextW(Txt(control), text, 256);
        return text;
    }
    uint32_t Back() { return AsRgb(GetSysColor(COLOR_WINDOW)); }
    // Captures the control's window afresh on each call. The coordinates are those of the outer
    // window, so y = 0 is the outer frame line and y = 1 the inner one.
    uint32_t At(int x, int y) { return WindowPixels(box->Window()).At(x, y); }

    HostedControl* box = nullptr;
};

TEST_F(TextBoxTest, NewBoxShowsItsNameInAFaintFrame) {
    ASSERT_NE(Txt(box), nullptr);
    EXPECT_EQ(TxtText(box), L"TxtPath");
    EXPECT_EQ(GetText(box, L"Text"), L"TxtPath");
    RECT inner{};
    GetWindowRect(Txt(box), &inner);
    // Converts the rectangle from screen to control coordinates, treating it as two points. Four
    // pixels are left free on each side, so the child measures 134 by 33.
    MapWindowPoints(nullptr, box->Window(), reinterpret_cast<POINT*>(&inner), 2);
    EXPECT_EQ(inner.left, 4);
    EXPECT_EQ(inner.top, 4);
    EXPECT_EQ(inner.right - inner.left, 142 - 8);
    EXPECT_EQ(inner.bottom - inner.top, 41 - 8);
    EXPECT_FALSE(GetWindowLongW(Txt(box), GWL_STYLE) & WS_BORDER);
    // With a white window colour the outer line comes out as grey 245 and the inner one, at alpha
    // 40, as grey 215.
    EXPECT_TRUE(Near(At(50, 0), Blend(0, Back(), 10))) << "outer frame";
    EXPECT_TRUE(Near(At(50, 1), Blend(0, Back(), 40))) << "inner frame";
    EXPECT_EQ(At(50, 2), Back()) << "margin in Txt's back colour";
}

TEST_F(TextBoxTest, FocusDrawsTheGreenOuterLineDisabledOnlyTheLightInnerOne) {
    SetFocus(box->Window());  // passes on to Txt
    EXPECT_EQ(GetFocus(), Txt(box));
    // Over white, (20, 240, 40) at alpha 80 gives about (181, 250, 188). The inner line stays as
    // it was at rest.
    EXPECT_TRUE(Near(At(50, 0), Blend(Rgb(20, 240, 40), Back(), 80)));
    EXPECT_TRUE(Near(At(50, 1), Blend(0, Back(), 40)));
    SetFocus(form.Window());
    EXPECT_TRUE(Near(At(50, 0), Blend(0, Back(), 10)));
    ASSERT_HRESULT_SUCCEEDED(PutBool(box, L"Enabled", false));
    EXPECT_EQ(At(50, 0), Back()) << "no outer frame";
    // Alpha 30 instead of 40: the inner line stays but gets lighter, grey 225 over white.
    EXPECT_TRUE(Near(At(50, 1), Blend(0, Back(), 30)));
    EXPECT_FALSE(IsWindowEnabled(Txt(box)));
    ASSERT_HRESULT_SUCCEEDED(PutBool(box, L"Enabled", true));
    EXPECT_TRUE(Near(At(50, 0), Blend(0, Back(), 10)));
}

TEST_F(TextBoxTest, KeyAsciiZeroKeepsTheCharacterOut) {
    // The handler changes the key through the event's argument before Txt acts on it. Setting 0
    // drops the character, and another code replaces it.
    form.onEvent = [](HostedControl&, DISPID id, DISPPARAMS& arguments) {
        if (id == kKeyPress && forms::EventArgument(arguments, 0).Long() == 'x')
            EXPECT_HRESULT_SUCCEEDED(forms::EventArgument(arguments, 0).SetLong(0));
        if (id == kKeyPress && forms::EventArgument(arguments, 0).Long() == 'a')
            EXPECT_HRESULT_SUCCEEDED(forms::EventArgument(arguments, 0).SetLong('b'));
    };
    // The text is emptied before the events are cleared, so a change event from this step is not
    // counted below.
    ASSERT_HRESULT_SUCCEEDED(PutText(box, L"Text", L""));
    form.events.clear();
    for (wchar_t c : {L'x', L'y', L'a'}) SendMessageW(Txt(box), WM_CHAR, c, 1);
    EXPECT_EQ(TxtText(box), L"yb") << "x kept out, a changed to b";
    EXPECT_EQ(form.Count(kKeyPress), 3);
    // Three keys were pressed, but x was dropped and changed nothing, so there are just two
    // changes.
    EXPECT_EQ(form.Count(kChange), 2);
}

TEST_F(TextBoxTest, MouseAndKeyEventsComeFromTxt) {
    SendMessageW(Txt(box), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 9));
    SendMessageW(Txt(box), WM_LBUTTONUP, 0, MAKELPARAM(7, 9));
    SendMessageW(Txt(box), WM_KEYDOWN, VK_END, 0);
    const auto down = EventsOf(kMouseDown);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].arguments, (std::vector<double>{1, 0, 7, 9})) << "pixels of Txt";
    EXPECT_EQ(form.Count(kClick), 1);
    EXPECT_EQ(form.Count(kKeyDown), 1);
    // Sent to the outer window this time. The count stays at the one event that came from Txt.
    SendMessageW(box->Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    EXPECT_EQ(form.Count(kMouseDown), 1) << "the frame raises nothing";
}

TEST_F(TextBoxTest, EveryKeyStoredAndLoaded) {
    ASSERT_HRESULT_SUCCEEDED(PutText(box, L"Text", L"*.exe;*.dll"));
    ASSERT_HRESULT_SUCCEEDED(PutLong(box, L"Alignment", 2));
    ASSERT_HRESULT_SUCCEEDED(PutLong(box, L"MaxLength", 40));
    ASSERT_HRESULT_SUCCEEDED(PutBool(box, L"Locked", true));
    ASSERT_HRESULT_SUCCEEDED(PutLong(box, L"ForeColor", static_cast<LONG>(RGB(200, 0, 0))));
    comkit::ComPtr<forms::PropertyBag> saved = Saved(box);
    // Ten keys are written even though just five properties were set here, while StdButton leaves
    // out values equal to their defaults.
    EXPECT_EQ(saved->Count(), 10u) << "every key, always";
    HostedControl* copy = Add(L"CControls.StdText", L"TxtCopy", 20, 100, 142, 41, saved.Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(TxtText(copy), L"*.exe;*.dll");
    EXPECT_EQ(GetLong(copy, L"Alignment"), 2);
    // The property and the Windows styles number these differently: Alignment 2 means centred and
    // 1 right, while ES_CENTER is 1 and ES_RIGHT is 2.
    EXPECT_TRUE(GetWindowLongW(Txt(copy), GWL_STYLE) & ES_CENTER);
    EXPECT_EQ(SendMessageW(Txt(copy), EM_GETLIMITTEXT, 0, 0), 40);
    EXPECT_TRUE(GetWindowLongW(Txt(copy), GWL_STYLE) & ES_READONLY);
    EXPECT_EQ(static_cast<COLORREF>(GetLong(copy, L"ForeColor")), RGB(200, 0, 0));
}

TEST_F(TextBoxTest, StoredDisabledBoxTakesNoTyping) {
    // Starts from a complete saved bag and overwrites one key, so the stored box differs from a
    // normal one just in Enabled.
    comkit::ComPtr<forms::PropertyBag> saved = Saved(box);
    Write(*saved.Get(), L"Enabled", comkit::BoolValue(false));
    HostedControl* stored = Add(L"CControls.StdText", L"TxtOff", 20, 100, 142, 41, saved.Get());
    ASSERT_NE(stored, nullptr);
    EXPECT_FALSE(GetBool(stored, L"Enabled"));
    EXPECT_FALSE(IsWindowEnabled(Txt(stored)));
    // On an enabled box this would pass the focus on to Txt.
    SetFocus(stored->Window());
    EXPECT_NE(GetFocus(), Txt(stored)) << "no focus, so no typing";
}

TEST_F(TextBoxTest, BoxUnderEightPixelsGivesTxtNoRoomAndStillPaintsItsFrame) {
    HostedControl* tiny = Add(L"CControls.StdText", L"TxtTiny", 20, 100, 6, 41);
    ASSERT_NE(tiny, nullptr);
    RECT inner{};
    GetClientRect(Txt(tiny), &inner);
    // The width would be 6 - 8 = -2 and is held at 0, while the height is reduced as usual to 33.
    EXPECT_EQ(inner.right, 0);
    EXPECT_EQ(inner.bottom, 41 - 8);
    EXPECT_TRUE(Near(WindowPixels(tiny->Window()).At(0, 20), Blend(0, Back(), 10)));
}

TEST_F(TextBoxTest, AlignmentOnALiveBoxKeepsTextSelectionAndLimits) {
    ASSERT_HRESULT_SUCCEEDED(PutText(box, L"Text", L"hello"));
    ASSERT_HRESULT_SUCCEEDED(PutLong(box, L"MaxLength", 9));
    ASSERT_HRESULT_SUCCEEDED(PutLong(box, L"SelStart", 1));
    ASSERT_HRESULT_SUCCEEDED(PutLong(box, L"SelLength", 2));
    // Text, limit and selection are set before this, so that the checks below show whether they
    // survive the change on a live box.
    ASSERT_HRESULT_SUCCEEDED(PutLong(box, L"Alignment", 1));
    EXPECT_TRUE(GetWindowLongW(Txt(box), GWL_STYLE) & ES_RIGHT);
    EXPECT_EQ(TxtText(box), L"hello");
    DWORD start = 0, end = 0;
    SendMessageW(Txt(box), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 1u);
    // A start of 1 and a length of 2 give an end of 3, which selects "el".
    EXPECT_EQ(end, 3u);
    EXPECT_EQ(SendMessageW(Txt(box), EM_GETLIMITTEXT, 0, 0), 9);
    // 70000 does not fit in 16 bits, so the put fails and the earlier alignment stays in force.
    EXPECT_EQ(PutLong(box, L"Alignment", 70000), DISP_E_OVERFLOW);
    EXPECT_EQ(GetLong(box, L"Alignment"), 1);
    // Replaces the selection that survived the change: "el" in "hello" becomes "EY".
    ASSERT_HRESULT_SUCCEEDED(PutText(box, L"SelText", L"EY"));
    EXPECT_EQ(TxtText(box), L"hEYlo");
}

TEST_F(TextBoxTest, FontChangedThroughTheReturnedObjectReachesTxt) {
    comkit::Variant value;
    ASSERT_HRESULT_SUCCEEDED(box->Get(L"Font", &value));
    comkit::ComPtr<IFont> font;
    ASSERT_HRESULT_SUCCEEDED(value.get().pdispVal->QueryInterface(IID_IFont, font.PutVoid()));
    CY size{};
    // A CY value counts in ten-thousandths, so 20 points are stored as 200000.
    size.int64 = 20 * 10000;
    ASSERT_HRESULT_SUCCEEDED(font->put_Size(size));
    HFONT now = nullptr;
    ASSERT_HRESULT_SUCCEEDED(font->get_hFont(&now));
    // The size was changed on the font object and not through the box, so the box has to notice
    // the change itself and hand Txt the new handle.
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(Txt(box), WM_GETFONT, 0, 0)), now);
    EXPECT_HRESULT_SUCCEEDED(box->PutRef(L"Font", nullptr)) << "an empty font changes nothing";
}

TEST_F(TextBoxTest, SystemBackColourColoursTheMargin) {
    ASSERT_HRESULT_SUCCEEDED(PutLong(box, L"BackColor", static_cast<LONG>(0x8000000F)));
    // Row 3 is past the two frame lines and still above the child, which starts at row 4, so this
    // pixel belongs to the margin.
    EXPECT_EQ(At(50, 3), AsRgb(GetSysColor(COLOR_BTNFACE)));
}

TEST_F(TextBoxTest, MultilineBoxHasSeveralLines) {
    HostedControl* multi = Add(L"CControls.StdMultilineText", L"TxtNotes", 200, 20, 130, 45);
    ASSERT_NE(multi, nullptr);
    EXPECT_TRUE(GetWindowLongW(Txt(multi), GWL_STYLE) & ES_MULTILINE);
    // The single-line box is checked too, so the style is shown to separate the two classes.
    EXPECT_FALSE(GetWindowLongW(Txt(box), GWL_STYLE) & ES_MULTILINE);
}

}  // namespace
