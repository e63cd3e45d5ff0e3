// The controls a form builds itself: picture boxes (their surface, labels
// painted over it, measures, fractional places), the list view host's event
// order, the hidden button, the read-only text box, timers and the routes of
// hosted controls' events.
#include "libs/forms/control_events.h"
#include "libs/forms/font_object.h"
#include "libs/forms/form.h"
#include "libs/forms/form_timer.h"
#include "libs/forms/hidden_button.h"
#include "libs/forms/label.h"
#include "libs/forms/list_view_host.h"
#include "libs/forms/picture_box.h"
#include "libs/forms/placement.h"
#include "libs/forms/text_box.h"
#include "libs/win32/message_pump.h"
#include "libs/win32/scoped_handles.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Adds nothing but the window class name, so what the tests see comes from the base form and the
// controls placed on it.
class PlainForm final : public forms::Form {
protected:
    const wchar_t* ClassName() const override { return L"VeltraneTestControlsForm"; }
};

// Gives each test a shown form as the parent for its controls. WS_POPUP has no frame, so the
// client area is the full 806 by 600 and the coordinates in the tests are plain client pixels.
class FormControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // A failed load here skips the test body, but TearDown still runs.
        ASSERT_TRUE(form.Load(L"Controls", 806, 600, forms::FormOptions{WS_POPUP, 0, nullptr, POINT{0, 0}}));
        form.Show();
    }
    void TearDown() override {
        // The form is unloaded while COM is still initialised on this thread, the reverse of the
        // order in SetUp.
        form.Unload();
        CoUninitialize();
    }
    PlainForm form;
};

// What a window shows of itself, read back through WM_PRINTCLIENT into a
// 32-bit image (0x00RRGGBB per pixel).
class PrintedImage {
public:
    // The window paints into a memory bitmap instead of the screen, so other windows lying over it
    // do not affect the pixels read.
    PrintedImage(HWND window, int width, int height) : width_(width), height_(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A negative height stores the top row first, so row y starts at y * width_. At 32 bits
        // per pixel the rows need no padding.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        dc_ = veltrane::win32::ScopedMemoryDc(CreateCompatibleDC(nullptr));
        bitmap_ = veltrane::win32::ScopedGdiObject(CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        bits_ = static_cast<const uint32_t*>(bits);
        // The bitmap must be selected before the window paints, because a fresh memory DC holds
        // only a one-pixel monochrome bitmap.
        veltrane::win32::ScopedSelection selected(dc_.get(), bitmap_.get());
        SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc_.get()), PRF_CLIENT);
        // GDI may still hold batched drawing; the bits can be read directly only after a flush.
        GdiFlush();
    }
    // For x 2, y 3 in an image 798 wide this reads index 2396. The mask drops the unused top byte.
    // Red is the high byte here, unlike in a COLORREF: RGB(35, 179, 28) reads as 0x23B31C.
    // Coordinates are not checked, so callers must stay inside the image.
    uint32_t At(int x, int y) const { return bits_[y * width_ + x] & 0x00FFFFFFu; }
    // The right and bottom edges are exclusive, as usual for a RECT. Only exact colour matches
    // count, so smoothed edge pixels of text are left out.
    int Count(const RECT& area, uint32_t colour) const {
        int count = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) count += At(x, y) == colour;
        return count;
    }

private:
    int width_;
    int height_;
    veltrane::win32::ScopedMemoryDc dc_;
    veltrane::win32::ScopedGdiObject bitmap_;
    // Points into memory that belongs to bitmap_, so it is valid only as long as that bitmap
    // exists.
    const uint32_t* bits_ = nullptr;
};

// A placement is left, top, width and height, and position and size are rounded separately. In the
// first case 10.5 becomes 10 and the width 20.5 becomes 20, so the right edge is 30; rounding the
// sum, 31.0, would give 31.
TEST(PlacementTest, FractionsRoundHalvesToEven) {
    struct Case { forms::Placement place; RECT expected; };
    const Case cases[] = {
        {{10.5, 11.5, 20.5, 21.5}, {10, 12, 30, 34}},
        {{2.5, 3.5, 0.5, 1.5}, {2, 4, 2, 6}},
        {{4.49, 83.51, 798, 272}, {4, 84, 802, 356}},
        {{-0.5, -1.5, -3, 0}, {0, -2, 0, -2}},  // a negative size is none
    };
    for (const Case& c : cases) {
        const RECT got = forms::Rounded(c.place);
        EXPECT_EQ(got.left, c.expected.left);
        EXPECT_EQ(got.top, c.expected.top);
        EXPECT_EQ(got.right, c.expected.right);
        EXPECT_EQ(got.bottom, c.expected.bottom);
    }
}

// The form's own labels: painted over its surface when it is shown, never
// into it, so drawn bands show behind them and Cls keeps them.
TEST_F(FormControlsTest, FormShowsItsLabelsOverItsSurface) {
    form.SetBackColor(RGB(35, 179, 28));
    forms::Label& label = form.Labels().Add(L"LabSubT");
    label.Move(RECT{8, 35, 798, 60});
    label.SetForeColor(RGB(255, 255, 255));
    label.SetCaption(L"Security status");
    const RECT text{8, 35, 300, 60};
    PrintedImage shown(form.Window(), 806, 600);
    // The number of pure white pixels varies with the font and its smoothing, so the check only
    // asks for more than a handful.
    EXPECT_GT(shown.Count(text, 0xFFFFFFu), 20);
    // This reads the surface itself, not the printed image, at a point inside the label's
    // rectangle.
    EXPECT_EQ(form.Surface().PixelAt(10, 45), 0x23B31Cu) << "the label went into the surface";
    form.Cls();
    PrintedImage cleared(form.Window(), 806, 600);
    EXPECT_GT(cleared.Count(text, 0xFFFFFFu), 20) << "Cls keeps the label";
    label.SetVisible(false);
    PrintedImage hidden(form.Window(), 806, 600);
    EXPECT_EQ(hidden.Count(text, 0xFFFFFFu), 0);
    // Hiding a label does not remove it: the lookup still returns the same object, and the
    // reference from Add is still good.
    EXPECT_EQ(form.Labels().Find(L"LabSubT"), &label);
}

TEST_F(FormControlsTest, PictureBoxKeepsItsImageAndShowsLabelsOverIt) {
    forms::PictureBox box;
    ASSERT_TRUE(box.Create(form.Window(), L"PicHead", {0, 0, 10, 10}));
    // 4.5 rounds down to 4 and 83.5 up to 84, since both halves go to the even neighbour.
    box.Move({4.5, 83.5, 798, 272});
    const RECT place = box.Place();
    EXPECT_EQ(place.left, 4);
    EXPECT_EQ(place.top, 84);
    EXPECT_EQ(box.ScaleWidth(), 798);
    EXPECT_EQ(box.ScaleHeight(), 272);
    EXPECT_FALSE(box.Visible());  // created hidden
    box.SetVisible(true);

    box.SetBackColor(RGB(35, 179, 28));
    // Covers rows 65 to 79. The checks at rows 64, 65, 79 and 80 pin down both edges, and x 797 is
    // the last column.
    const RECT band{0, 65, 798, 80};
    {
        veltrane::win32::ScopedGdiObject brush(CreateSolidBrush(RGB(200, 10, 10)));
        // Draws straight to the box's DC, outside a paint message. The later print can show the
        // band only because the box keeps its surface.
        FillRect(box.Dc(), &band, static_cast<HBRUSH>(brush.get()));
    }
    forms::Label& label = box.Labels().Add(L"LabSubT");
    label.Move(forms::Placement{8.5, 99.5, 292, 30.5});  // 8, 100, 292 x 30
    label.SetForeColor(RGB(255, 255, 255));
    label.SetCaption(L"Security status");
    box.Refresh();

    PrintedImage shown(box.Window(), 798, 272);
    EXPECT_EQ(shown.At(0, 64), 0x23B31Cu);
    EXPECT_EQ(shown.At(0, 65), 0xC80A0Au);
    EXPECT_EQ(shown.At(797, 79), 0xC80A0Au);
    EXPECT_EQ(shown.At(0, 80), 0x23B31Cu);
    // The label's text is over the box's image, with nothing behind it.
    const RECT text{8, 100, 300, 130};
    EXPECT_GT(shown.Count(text, 0xFFFFFFu), 20);
    // The rectangle holds 292 * 30 = 8760 pixels. An opaque label background in another colour
    // would leave far fewer than 2000 of them in the back colour.
    EXPECT_GT(shown.Count(text, 0x23B31Cu), 2000);
    EXPECT_EQ(label.Place().left, 8);
    EXPECT_EQ(label.Place().top, 100);
    EXPECT_EQ(label.Place().bottom, 130);
    EXPECT_EQ(box.Surface().PixelAt(8 + 2, 110), 0x23B31Cu) << "the label went into the surface";

    // Cls clears the surface; the label stays; a hidden label is gone.
    box.Cls();
    PrintedImage cleared(box.Window(), 798, 272);
    // Row 70 lay in the red band, so the back colour there shows that the drawing was erased.
    EXPECT_EQ(cleared.At(0, 70), 0x23B31Cu);
    EXPECT_GT(cleared.Count(text, 0xFFFFFFu), 20);
    label.SetVisible(false);
    PrintedImage hidden(box.Window(), 798, 272);
    EXPECT_EQ(hidden.Count(text, 0xFFFFFFu), 0);
}

TEST_F(FormControlsTest, PictureBoxMeasuresTextInItsFont) {
    forms::PictureBox box;
    ASSERT_TRUE(box.Create(form.Window(), L"PicInDraw", {0, 0, 200, 100}));
    const int small = box.TextWidth(L"Scan now");
    EXPECT_GT(small, 0);
    // An empty string has no width, but its height below is still positive, because the height
    // comes from the font's line and not from the characters.
    EXPECT_EQ(box.TextWidth(L""), 0);
    EXPECT_GT(box.TextHeight(L""), 0);
    box.SetFont(forms::MakeFont(L"Segoe UI", 18, true));
    EXPECT_GT(box.TextWidth(L"Scan now"), small);
}

TEST_F(FormControlsTest, PictureBoxMouseEventsAndClick) {
    forms::PictureBox box;
    ASSERT_TRUE(box.Create(form.Window(), L"PicBox", {0, 0, 100, 100}));
    box.SetVisible(true);
    std::vector<std::string> log;
    box.onMouseDown = [&](const forms::MouseArgs& a) { log.push_back("down " + std::to_string(a.button) + " " + std::to_string(int(a.x))); };
    box.onMouseUp = [&](const forms::MouseArgs& a) { log.push_back("up " + std::to_string(a.button)); };
    box.onClick = [&] { log.push_back("click"); };
    box.onDblClick = [&] { log.push_back("dbl"); };
    // Sent messages run the window procedure before SendMessageW returns, so the log needs no
    // message loop and its order is fixed.
    SendMessageW(box.Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
    SendMessageW(box.Window(), WM_LBUTTONUP, 0, MAKELPARAM(10, 20));
    SendMessageW(box.Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
    SendMessageW(box.Window(), WM_LBUTTONUP, 0, MAKELPARAM(500, 20));  // released outside: no click
    // A double-click raises only DblClick on a picture box. A form, by contrast, raises MouseDown
    // before it.
    SendMessageW(box.Window(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 20));
    EXPECT_EQ(log, (std::vector<std::string>{"down 1 10", "up 1", "click", "down 1 10", "up 1", "dbl"}));
}

TEST_F(FormControlsTest, ListViewHostRaisesMouseDownItemClickMouseUpDblClick) {
    forms::ListViewHost host;
    ASSERT_TRUE(host.Create(form.Window(), {0, 0, 400, 300}));
    host.SetVisible(true);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    column.cx = 300;
    SendMessageW(host.Window(), LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    for (int i = 0; i < 3; ++i) {
        std::wstring text = L"item " + std::to_wstring(i + 1);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = text.data();
        SendMessageW(host.Window(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    // The left field is an input here: it tells the list which part of the item to measure, and
    // the answer then overwrites the whole rectangle.
    RECT second{LVIR_LABEL, 0, 0, 0};
    ASSERT_TRUE(SendMessageW(host.Window(), LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second)));
    // Five pixels into the label and halfway down the row, so the click lands on the item's text.
    const LPARAM at = MAKELPARAM(second.left + 5, (second.top + second.bottom) / 2);

    std::vector<std::string> log;
    host.onMouseDown = [&](const forms::MouseArgs& a) { log.push_back("down " + std::to_string(a.button)); };
    host.onItemClick = [&](int item) { log.push_back("item " + std::to_string(item)); };
    host.onMouseUp = [&](const forms::MouseArgs& a) { log.push_back("up " + std::to_string(a.button)); };
    host.onDblClick = [&] { log.push_back("dbl"); };
    // The release waits in the queue, as a real one would if the list runs
    // its own drag loop inside the press.
    PostMessageW(host.Window(), WM_LBUTTONUP, 0, at);
    SendMessageW(host.Window(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    // Delivers the posted release if the list did not already take it from the queue during the
    // press.
    veltrane::win32::WaitWithMessages(50);
    SendMessageW(host.Window(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageW(host.Window(), WM_LBUTTONUP, 0, at);
    veltrane::win32::WaitWithMessages(50);
    // Guards the slice below, which takes the first three entries. The clicked row has list index
    // 1 but is reported as item 2, so ItemClick counts from one.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 3), (std::vector<std::string>{"down 1", "item 2", "up 1"}));
    EXPECT_EQ(std::count(log.begin(), log.end(), "dbl"), 1);
    // Two releases were posted, one after the press and one after the double-click, yet only one
    // MouseUp may appear.
    EXPECT_EQ(std::count(log.begin(), log.end(), "up 1"), 1) << "a release is raised once";
    // Below the items: a press and release without ItemClick.
    log.clear();
    // y 290 is near the bottom of the 300-pixel list, well below the three rows.
    const LPARAM empty = MAKELPARAM(5, 290);
    PostMessageW(host.Window(), WM_LBUTTONUP, 0, empty);
    SendMessageW(host.Window(), WM_LBUTTONDOWN, MK_LBUTTON, empty);
    veltrane::win32::WaitWithMessages(50);
    EXPECT_EQ(log, (std::vector<std::string>{"down 1", "up 1"}));
}

TEST_F(FormControlsTest, HiddenButtonHearsAClickFromOutside) {
    // Declared before the button, so the counter outlives the callback that refers to it.
    int clicks = 0;
    forms::HiddenButton button;
    ASSERT_TRUE(button.Create(form.Window(), L"CmdInterProc", [&] { ++clicks; }));
    // Found as the engine finds it: by class and caption among the children.
    HWND found = FindWindowExW(form.Window(), nullptr, L"BUTTON", L"CmdInterProc");
    // The search also finds hidden windows. Equal handles show that the button is a direct child
    // with the given name as its caption.
    ASSERT_EQ(found, button.Window());
    EXPECT_FALSE(IsWindowVisible(found));
    // The sent click is handled before the call returns, while the posted one waits until messages
    // are pumped. Both must reach the callback, which makes two.
    SendMessageW(found, BM_CLICK, 0, 0);
    PostMessageW(found, BM_CLICK, 0, 0);
    veltrane::win32::WaitWithMessages(30);
    EXPECT_EQ(clicks, 2);
}

TEST_F(FormControlsTest, TextBoxIsReadOnlyAndShowsLines) {
    forms::TextBox box;
    ASSERT_TRUE(box.Create(form.Window(), {10, 10, 300, 200}));
    box.SetText(L"first\nsecond\r\nthird");
    // The lone line feed becomes CRLF and the existing CRLF is not doubled. An edit control breaks
    // lines only at CRLF, hence the count of three below.
    EXPECT_EQ(box.Text(), L"first\r\nsecond\r\nthird");
    EXPECT_EQ(SendMessageW(box.Window(), EM_GETLINECOUNT, 0, 0), 3);
    EXPECT_TRUE(GetWindowLongW(box.Window(), GWL_STYLE) & ES_READONLY);
    // Stands for a typed key; a read-only edit control ignores it, so the text stays as it was.
    SendMessageW(box.Window(), WM_CHAR, L'x', 0);
    EXPECT_EQ(box.Text(), L"first\r\nsecond\r\nthird");
}

TEST_F(FormControlsTest, TimerTicksOnlyWhileEnabledWithAnInterval) {
    int ticks = 0;
    // Enabled but with interval 0, so the timer must stay idle until SetInterval gives it a
    // period.
    forms::FormTimer timer([&] { ++ticks; }, 0, true);
    EXPECT_FALSE(timer.Ticking());
    veltrane::win32::WaitWithMessages(60);
    EXPECT_EQ(ticks, 0);
    timer.SetInterval(10);
    EXPECT_TRUE(timer.Ticking());
    EXPECT_TRUE(veltrane::win32::WaitUntil([&] { return ticks >= 2; }, 2000));
    timer.SetEnabled(false);
    // Taken after the timer is switched off. The 60 ms wait that follows covers several periods of
    // 10 ms, so a timer still running would show.
    const int stopped = ticks;
    veltrane::win32::WaitWithMessages(60);
    EXPECT_EQ(ticks, stopped);

    // A handler that switches its own timer off ticks once.
    int once = 0;
    forms::FormTimer* self = nullptr;
    // Starts disabled, so that self is set before the first tick can use it.
    forms::FormTimer selfStopping([&] { ++once; self->SetEnabled(false); }, 10, false);
    self = &selfStopping;
    selfStopping.SetEnabled(true);
    veltrane::win32::WaitWithMessages(100);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(selfStopping.Ticking());
}

}  // namespace
