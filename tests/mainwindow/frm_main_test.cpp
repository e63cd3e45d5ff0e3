// The main window on a real form of 806 x 600 pixels: the bands of each
// screen read back from the form's own surface, the header's name, the tiles
// and the content box of the main page, the page hiding, the caption box and
// the title band's double-click, the re-layout on resize, and the close
// handler.
#include "app/core/shared/app_resource_bag.h"
#include "app/core/startup/form_hosts.h"
#include "app/mainwindow/frm_main.h"

#include "libs/comkit/late_binding.h"
#include "libs/forms/twips.h"
#include "libs/win32/message_pump.h"
#include "tests/common/com_test_support.h"
#include "tests/vfxform/modal_script.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace veltrane::app {
namespace {

namespace vt = veltrane::testing;

// The window's size in pixels, from which the expected rows are counted: H - 245 = 355 is the top
// of the main band and H - 79 = 521 that of the footer band.
constexpr int W = 806, H = 600;
constexpr uint32_t kGreen = 0x23B31C;  // RGB(35, 179, 28) as 0x00RRGGBB
constexpr uint32_t kWhite = 0xFFFFFF;

// Black with alpha a over a grey level g: g * (255 - a) / 255.
int Over(int grey, int alpha) { return (grey * (255 - alpha) + 127) / 255; }

// Allows one level of difference in each channel, since the blending on the surface may round
// another way than Over does. The solid colours are compared exactly.
bool Near(uint32_t pixel, int r, int g, int b) {
    const int pr = (pixel >> 16) & 0xFF, pg = (pixel >> 8) & 0xFF, pb = pixel & 0xFF;
    return std::abs(pr - r) <= 1 && std::abs(pg - g) <= 1 && std::abs(pb - b) <= 1;
}

bool NearGrey(uint32_t pixel, int grey) { return Near(pixel, grey, grey, grey); }

// Everything the window does outside itself, recorded.
struct Recorder {
    // The calls in the order they came; the close tests compare the whole list, so an extra,
    // missing or misplaced call fails them.
    std::vector<std::string> calls;
    int32_t threats = 0;
    std::vector<bool> queueFlags;
    // Kept apart from the calls, so that the expected call lists need not name the sounds.
    std::vector<std::wstring> sounds;
    // What happens while the engine stops and while the list is acted on
    // (both pump messages).
    std::function<void()> whileStopping, whileActing;
};

// The functions hold the recorder by reference: it must outlive the form, and a test may clear it
// by assigning a new value, as the object stays the same one.
FrmMain::Services ServicesFor(Recorder& r, PageState start) {
    FrmMain::Services s;
    s.terminateUpdater = [&r] { r.calls.push_back("terminate updater"); };
    s.terminateHelp = [&r] { r.calls.push_back("terminate help"); };
    s.stopEngineScan = [&r] {
        r.calls.push_back("stop engine");
        // Runs after the call is recorded and before it returns, so whatever the hook does happens
        // in the middle of the window's close.
        if (r.whileStopping) r.whileStopping();
    };
    s.threatsDetected = [&r] { return r.threats; };
    s.fillScanResults = [&r](ListViewControl&) { r.calls.push_back("fill results"); };
    s.actOnThreats = [&r](ListViewControl&, bool queue) {
        r.calls.push_back("act");
        r.queueFlags.push_back(queue);
        if (r.whileActing) r.whileActing();
    };
    s.playSound = [&r](const std::wstring& name) { r.sounds.push_back(name); };
    // Texts are their own keys, which makes the tests independent of any language table.
    s.text = [](const std::wstring& key) { return key; };
    s.startPages = [start] { return start; };
    return s;
}

// A list part that records what the window asks of it.
class RecordingListPart final : public MainListPart {
public:
    explicit RecordingListPart(Recorder& r) : r_(r) {}
    void LoadListIcons(int32_t mode) override { r_.calls.push_back("icons " + std::to_string(mode)); }
    void SetListColumns(int32_t mode) override { r_.calls.push_back("columns " + std::to_string(mode)); }
    // Counted and not written into the calls: the tests ask only whether the clean-up was stopped,
    // not where in the order.
    void ForceStopRefreshClean() override { ++stops; }
    int stops = 0;

private:
    Recorder& r_;
};

// Opens the real form with recorded services. Open makes a new form each time, so a test that
// loops over cases unloads or resets the form at the end of each one.
class FrmMainTest : public ::testing::Test {
protected:
    // With pictures: the program's picture store's, as the form loads them.
    void Open(PageState start, bool pictures = false) {
        FrmMain::Services services = ServicesFor(recorder, start);
        if (pictures)
            services.picture = [](LONG id) {
                comkit::ComPtr<IUnknown> picture;
                // A picture that cannot be loaded is handed on as an empty pointer.
                if (FAILED(GetAppPicture(id, picture))) return comkit::ComPtr<IUnknown>();
                return picture;
            };
        form = std::make_unique<FrmMain>(services);
        auto part = std::make_unique<RecordingListPart>(recorder);
        // The form takes ownership of the part in the next line. This plain pointer is for looking
        // only and is valid no longer than the form.
        listPart = part.get();
        form->SetListPart(std::move(part));
        forms::FormOptions options;
        options.style = WS_POPUP | WS_CLIPCHILDREN;
        options.position = POINT{40, 40};
        ASSERT_HRESULT_SUCCEEDED(libraries.registration());
        ASSERT_TRUE(form->Load(L"Veltrane", W, H, options));
        form->Show();
        // The first page slides in (twelve steps); afterwards the window takes input again.
        ASSERT_TRUE(win32::WaitUntil([this] { return !form->Sliding() && form->Enabled(); }, 5000));
        // Lets messages still queued after the slide run, so the tests start from a window at
        // rest.
        win32::WaitWithMessages(50);
    }
    // Covers the three ways a test may end: form still open, form already unloaded by its close,
    // and form already reset.
    void TearDown() override {
        if (form && form->Loaded()) form->Unload();
        form.reset();
    }
    uint32_t Pixel(int x, int y) const { return form->Surface().PixelAt(x, y); }
    // Shows a screen at rest, as a transition leaves it.
    void Repaint(int32_t frame, int32_t prevFrame = 0) {
        // Sets the frames directly and paints at offset 0. The former page's controls are not
        // hidden, so the tests that use this look at the bands' pixels only.
        form->pages.activeFrame = frame;
        form->pages.prevFrame = prevFrame;
        form->ObjectPaintEx(0);
    }
    // A band is 15 solid rows, then a shadow of three rows with black at alpha 40, 20 and 5, which
    // gives grey 215, 235 and 250 on white. For top 65 that is green on 65 to 79, shadow on 80 to
    // 82, and white on 64 and 83. It fits only bands that lie on white.
    void ExpectBand(int top, const char* what) {
        for (int y = top; y < top + 15; ++y)
            for (int x : {0, 200, W / 2, W - 1}) EXPECT_EQ(Pixel(x, y), kGreen) << what << " at " << x << "," << y;
        EXPECT_TRUE(NearGrey(Pixel(300, top + 15), Over(255, 40))) << what;
        EXPECT_TRUE(NearGrey(Pixel(300, top + 16), Over(255, 20))) << what;
        EXPECT_TRUE(NearGrey(Pixel(300, top + 17), Over(255, 5))) << what;
        EXPECT_EQ(Pixel(300, top + 18), kWhite) << what;
        EXPECT_EQ(Pixel(300, top - 1), kWhite) << what;
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // form goes before the recorder its services refer to, and the COM apartment goes last.
    vt::ComApartment apartment;
    vt::WindowLibraries libraries;
    Recorder recorder;
    RecordingListPart* listPart = nullptr;
    std::unique_ptr<FrmMain> form;
};

// A default page state starts on the main screen, frame 10, with its first page.
PageState Main() { return PageState{}; }

TEST_F(FrmMainTest, TheMainPageHasTheHeaderBandTheMainBandAndNoFooter) {
    Open(Main());
    ASSERT_EQ(form->ScaleWidth(), W);
    ASSERT_EQ(form->ScaleHeight(), H);
    ExpectBand(65, "header band");
    ExpectBand(H - 245, "main band");
    EXPECT_EQ(Pixel(300, H - 79), kWhite) << "no footer band on the main page";
    EXPECT_TRUE(form->HeaderLogoDrawn());
    EXPECT_TRUE(form->PicHeader().Visible());
    const RECT header = form->PicHeader().Place();
    EXPECT_EQ(header.left, 4);
    EXPECT_EQ(header.top, 7);
    EXPECT_EQ(header.right - header.left, 262);
    EXPECT_EQ(header.bottom - header.top, 50);
}

// The header names the product: beside the emblem, the letters of its name
// in dark blue ink, one run of inked columns for each of the eight.
TEST_F(FrmMainTest, TheHeaderShowsTheProductsNameBesideTheEmblem) {
    // Needs the picture store: without the second argument the services give the form no pictures.
    Open(Main(), true);
    ASSERT_TRUE(form->HeaderLogoDrawn());
    const forms::PictureBox& header = form->PicHeader();
    // Counts a pixel as ink when its blue is over 128 and more than 60 above its red, with green
    // below 144. White and grey fail because their channels are equal, the band's green because
    // its green is too high.
    const auto ink = [&](int x, int y) {
        const uint32_t p = header.Surface().PixelAt(x, y);
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        return b > 0x80 && b > r + 60 && g < 0x90;
    };
    int inked = 0, runs = 0;
    bool inRun = false;
    // Starts at column 56 to leave the emblem out of the count.
    for (int x = 56; x < header.ScaleWidth(); ++x) {
        bool column = false;
        for (int y = 0; y < header.ScaleHeight(); ++y)
            if (ink(x, y)) {
                column = true;
                ++inked;
            }
        // Adds one only where an inked column follows an empty one: empty, inked, inked, empty,
        // inked makes two runs. Letters that touched would count as one run, so eight runs also
        // prove the gaps between them.
        runs += column && !inRun;
        inRun = column;
    }
    EXPECT_GT(inked, 150);
    EXPECT_EQ(runs, 8);
}

TEST_F(FrmMainTest, TilesAndContentBoxOfTheMainPageAtRest) {
    Open(Main());
    // Four tiles of 200 pixels make 800 of the window's 806, with 3 left over on each side.
    const int lefts[4] = {3, 203, 403, 603};
    for (int i = 0; i < 4; ++i) {
        forms::HostedControl* tile = form->Ctl(L"TabEx", i);
        ASSERT_NE(tile, nullptr);
        EXPECT_TRUE(tile->Visible());
        RECT placed{};
        GetWindowRect(tile->Window(), &placed);
        // GetWindowRect answers in screen coordinates; mapping both corners as two points turns
        // them into the form's own, so the place of the form on the screen does not matter.
        MapWindowPoints(nullptr, form->Window(), reinterpret_cast<POINT*>(&placed), 2);
        EXPECT_EQ(placed.left, lefts[i]) << "tile " << i;
        EXPECT_EQ(placed.top, 355) << "tile " << i;
        EXPECT_EQ(placed.right - placed.left, 200) << "tile " << i;
        EXPECT_EQ(placed.bottom - placed.top, 220) << "tile " << i;
    }
    const RECT box = form->PicHead().Place();
    EXPECT_EQ(box.left, 4);
    // The box fills the space between the bands: it starts under the header band and its shadow,
    // 65 + 18 = 83, and ends at 83 + 272 = 355, where the main band begins.
    EXPECT_EQ(box.top, 83);
    EXPECT_EQ(box.right - box.left, 798);
    EXPECT_EQ(box.bottom - box.top, 272);
    EXPECT_TRUE(form->PicHead().Visible());
}

// The tile of each page is marked on the first paint of the main screen.
TEST_F(FrmMainTest, TheTileOfThePageIsMarked) {
    struct Case {
        int32_t subFrame;
        int marked;
    };
    // A page may be one of several under a tile, and the tile is marked all the same. Each case
    // opens a new form, because the mark is looked for after the first paint.
    for (const Case c : {Case{0, 0}, Case{12, 1}, Case{16, 2}, Case{10, 3}}) {
        PageState start;
        start.activeSubFrame = c.subFrame;
        Open(start);
        for (int i = 0; i < 4; ++i) {
            comkit::Variant value;
            ASSERT_HRESULT_SUCCEEDED(form->Ctl(L"TabEx", i)->Get(L"DrawIconBack", &value));
            EXPECT_EQ(value.get().boolVal != VARIANT_FALSE, i == c.marked) << "page " << c.subFrame << " tile " << i;
        }
        form->Unload();
    }
}

TEST_F(FrmMainTest, OtherScreensHaveTheFooterBandAndTheirOwnMarks) {
    Open(Main());
    Repaint(screen::kEmpty);
    ExpectBand(H - 79, "footer band");
    EXPECT_EQ(Pixel(300, H - 245), kWhite) << "no main band";
    // Screen 13: three black lines over the header band at y 69, 68, 67.
    EXPECT_TRUE(Near(Pixel(300, 69), Over(35, 90), Over(179, 90), Over(28, 90)));
    // The lines darken the band's green channel by channel and grow fainter upwards, with alpha
    // 90, 30 and 10. At alpha 90 the green (35, 179, 28) becomes (23, 116, 18).
    EXPECT_TRUE(Near(Pixel(300, 68), Over(35, 30), Over(179, 30), Over(28, 30)));
    EXPECT_TRUE(Near(Pixel(300, 67), Over(35, 10), Over(179, 10), Over(28, 10)));
    for (int y : {65, 66, 70, 79}) EXPECT_EQ(Pixel(300, y), kGreen) << y;
    EXPECT_TRUE(NearGrey(Pixel(300, 80), Over(255, 40)));

    // The scanning screen: a faint black band from H - 215, 150 high, with its shadow.
    Repaint(screen::kScanning);
    EXPECT_EQ(Pixel(300, H - 216), kWhite);
    EXPECT_TRUE(NearGrey(Pixel(300, H - 215), Over(255, 10)));
    // Two layers lie on each other here: the faint band first turns white into 245, and the shadow
    // then darkens that to 207, 226 and 240 in the three rows.
    EXPECT_TRUE(NearGrey(Pixel(300, H - 214), Over(Over(255, 10), 40)));
    EXPECT_TRUE(NearGrey(Pixel(300, H - 213), Over(Over(255, 10), 20)));
    EXPECT_TRUE(NearGrey(Pixel(300, H - 212), Over(Over(255, 10), 5)));
    EXPECT_TRUE(NearGrey(Pixel(300, H - 100), Over(255, 10)));

    // The divider at x 230 on the results screen, with a faint line each side.
    Repaint(screen::kScanDone);
    // The divider is H - 185 = 415 rows long from row 90, so its last row is 504; rows 89 and 505
    // are checked to be white.
    for (int y : {90, 300, 90 + H - 185 - 1}) {
        EXPECT_EQ(Pixel(230, y), kGreen) << y;
        EXPECT_EQ(Pixel(231, y), kGreen) << y;
        EXPECT_TRUE(NearGrey(Pixel(229, y), Over(255, 20))) << y;
        EXPECT_TRUE(NearGrey(Pixel(232, y), Over(255, 20))) << y;
    }
    EXPECT_EQ(Pixel(230, 89), kWhite);
    EXPECT_EQ(Pixel(230, 90 + H - 185), kWhite);
    // No divider where the screen has none.
    Repaint(screen::kActionQueue);
    EXPECT_EQ(Pixel(230, 300), kWhite);
}

TEST_F(FrmMainTest, AMainBandSlidesInFromAnotherScreenButNotBetweenPages) {
    Open(Main());
    form->pages.prevFrame = screen::kScanDone;
    // At offset 10 the band stands at 365 when the window comes from another screen, and stays at
    // 355 between two pages of the main screen.
    form->ObjectPaintEx(10);
    ExpectBand(H - 245 + 10, "sliding in from another screen");
    form->pages.prevFrame = screen::kMain;
    form->ObjectPaintEx(10);
    ExpectBand(H - 245, "between two pages of the main screen");
}

TEST_F(FrmMainTest, PageHidingKeepsTheTabsOnlyFromMainToMain) {
    Open(Main());
    struct Case {
        int32_t frame, prev;
        bool tabsKept;
    };
    // The last case shows that the same frame before and after is not enough to keep the tabs: it
    // has to be the main screen, 10, on both sides.
    for (const Case c : {Case{10, 10, true}, Case{10, 19, false}, Case{19, 10, false}, Case{21, 21, false}}) {
        // Made visible again for each case, since a case that hides the tabs would otherwise
        // decide the result of the next one.
        for (int i = 0; i < 4; ++i) form->Ctl(L"TabEx", i)->SetVisible(true);
        form->pages.activeFrame = c.frame;
        form->pages.prevFrame = c.prev;
        form->HidePageControls();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(form->Ctl(L"TabEx", i)->Visible(), c.tabsKept) << c.frame << " from " << c.prev << " tile " << i;
        EXPECT_FALSE(form->PicHead().Visible());
    }
}

TEST_F(FrmMainTest, PageHidingEmptiesTheListOnlyOnItsScreens) {
    Open(Main());
    for (int32_t frame : {10, 16, 19, 21, 22, 23, 24}) {
        // Each frame starts with a list of exactly two entries, so a count of 2 afterwards means
        // untouched and 0 means emptied.
        form->ListModel().Clear();
        form->ListModel().AddItem(L"  Test.Virus");
        form->ListModel().AddItem(L"  Other");
        form->LVProcesses().SetVisible(true);
        form->pages.activeFrame = frame;
        form->selectedCount = 3;
        const int stopsBefore = listPart->stops;
        form->HidePageControls();
        // The list is hidden on every frame tried here, but emptied only on these three.
        const bool emptied = frame == 21 || frame == 22 || frame == 24;
        EXPECT_EQ(form->ListModel().Count(), emptied ? 0 : 2) << frame;
        EXPECT_FALSE(IsWindowVisible(form->LVProcesses().Window())) << frame;
        EXPECT_EQ(form->selectedCount, 0);
        EXPECT_EQ(listPart->stops, stopsBefore + 1) << "the list clean-up is stopped";
    }
}

TEST_F(FrmMainTest, PageHidingHidesTheButtonsAndGivesThemBackTheirColours) {
    Open(Main());
    for (int i = 0; i <= 8; ++i) {
        form->Ctl(L"CmdMain", i)->SetVisible(true);
        ASSERT_HRESULT_SUCCEEDED(form->Ctl(L"CmdMain", i)->Put(L"Enabled", comkit::BoolValue(false)));
        // Orange is put on every button so that the reset can be seen: a button that is green
        // afterwards was set by the hiding, one still orange was left alone.
        ASSERT_HRESULT_SUCCEEDED(form->Ctl(L"CmdMain", i)->Put(L"BackColor", comkit::LongValue(0x0080FF)));
    }
    form->TimScanUpdate().SetEnabled(true);
    form->TimerRefresh().SetEnabled(true);
    form->HidePageControls();
    for (int i = 0; i <= 8; ++i) {
        forms::HostedControl* button = form->Ctl(L"CmdMain", i);
        EXPECT_FALSE(button->Visible()) << i;
        comkit::Variant enabled, back;
        ASSERT_HRESULT_SUCCEEDED(button->Get(L"Enabled", &enabled));
        EXPECT_NE(enabled.get().boolVal, VARIANT_FALSE) << i;
        ASSERT_HRESULT_SUCCEEDED(button->Get(L"BackColor", &back));
        // Buttons 3, 6, 7 and 8 keep the colour they had, although they are hidden and enabled
        // like the rest.
        const bool green = i == 0 || i == 1 || i == 2 || i == 4 || i == 5;
        EXPECT_EQ(static_cast<uint32_t>(back.get().lVal), green ? 0x1CA323u : 0x0080FFu) << i;
    }
    EXPECT_FALSE(form->TimScanUpdate().Enabled());
    EXPECT_FALSE(form->TimerRefresh().Enabled());
}

// The caption box's maximize and restore move the form to the rectangle it
// hands in and give back the old one; minimize sets the flag and asks to close.
TEST_F(FrmMainTest, CaptionBoxMaximizeRestoreAndMinimize) {
    Open(Main());
    const LONG left = form->Left(), top = form->Top(), width = form->Width(), height = form->Height();
    // The four values go both ways: the caller hands in the new rectangle and finds the old one in
    // them afterwards. Event 2 is maximize, 3 restore and 1 minimize.
    LONG event = 2, l = 0, t = 0, w = 12000, h = 9000;
    form->CBoxWindowResize(event, l, t, w, h);
    EXPECT_EQ(form->ImMaximized(), 2);
    EXPECT_EQ(form->Width(), 12000);
    EXPECT_EQ(form->Height(), 9000);
    EXPECT_EQ(l, left);
    EXPECT_EQ(t, top);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    event = 3;
    // The values still hold the rectangle swapped out by the maximize, so handing them back
    // returns the form to where it was.
    form->CBoxWindowResize(event, l, t, w, h);
    EXPECT_EQ(form->ImMaximized(), 3);
    EXPECT_EQ(form->Width(), width);
    EXPECT_EQ(form->Left(), left);

    // Minimize: the flag, then a request to unload that a host would refuse.
    struct Refuse final : forms::FormEvents {
        // Refusing the unload keeps the form loaded, so the test can read the minimized flag and
        // count the requests.
        void FormQueryUnload(forms::Form&, forms::UnloadMode, bool& cancel) override {
            cancel = true;
            ++asked;
        }
        int asked = 0;
    } refuse;
    form->AddEventListener(refuse);
    event = 1;
    form->CBoxWindowResize(event, l, t, w, h);
    EXPECT_EQ(form->Minimized(), 1);
    // Messages have to run before the request to unload is counted.
    win32::WaitWithMessages(50);
    EXPECT_EQ(refuse.asked, 1);
    EXPECT_TRUE(form->Loaded());
    form->ResetMinimized();
    EXPECT_EQ(form->Minimized(), 0);
    // The listener is a local of this test and refuses every unload, so it must be gone before the
    // fixture's TearDown unloads the form.
    form->RemoveEventListener(refuse);
}

// A double-click on the title band (Y up to 60) maximizes and restores
// through the caption box; one row lower does nothing.
TEST_F(FrmMainTest, DoubleClickOnTheTitleBandAt60ButNot61) {
    Open(Main());
    const LONG width = form->Width();
    // Sends the four messages Windows sends for a double-click, the second press arriving as
    // WM_LBUTTONDBLCLK. The position is in the form's client pixels.
    const auto doubleClick = [this](int y) {
        const LPARAM at = MAKELPARAM(300, y);
        SendMessageW(form->Window(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(form->Window(), WM_LBUTTONUP, 0, at);
        SendMessageW(form->Window(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        SendMessageW(form->Window(), WM_LBUTTONUP, 0, at);
        win32::WaitWithMessages(30);
    };
    // The row just outside comes first, while the state is still the untouched 0; the two clicks
    // on row 60 then take it to 2 (maximized) and to 3 (restored).
    doubleClick(61);
    EXPECT_EQ(form->ImMaximized(), 0);
    EXPECT_EQ(form->Width(), width);
    doubleClick(60);
    EXPECT_EQ(form->ImMaximized(), 2);
    EXPECT_NE(form->Width(), width);
    doubleClick(60);
    EXPECT_EQ(form->ImMaximized(), 3);
    EXPECT_EQ(form->Width(), width);
}

TEST_F(FrmMainTest, ResizingKeepsTheCaptionBoxAndSubtitleInPlace) {
    Open(Main());
    // Grows, returns to the first size and then goes below it. At a width of 1000 the caption box
    // must end at 996 and the subtitle at 992; at a height of 700 the main band's top is row 455.
    for (const SIZE size : {SIZE{1000, 700}, SIZE{806, 600}, SIZE{640, 500}}) {
        // With SWP_NOMOVE the two zeros for the position are ignored, and only the size changes.
        SetWindowPos(form->Window(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        win32::WaitWithMessages(20);
        RECT box{};
        GetWindowRect(form->Ctl(L"CBox")->Window(), &box);
        MapWindowPoints(nullptr, form->Window(), reinterpret_cast<POINT*>(&box), 2);
        EXPECT_EQ(box.right, form->ScaleWidth() - 4) << size.cx;
        EXPECT_EQ(box.top, 4) << size.cx;
        const RECT subtitle = form->Lab(L"LabSubT")->Place();
        EXPECT_EQ(subtitle.left, 8);
        EXPECT_EQ(subtitle.top, 35);
        EXPECT_EQ(subtitle.right, form->ScaleWidth() - 8) << size.cx;
        // The bands follow the new size.
        EXPECT_EQ(Pixel(form->ScaleWidth() - 1, 70), kGreen) << size.cx;
        EXPECT_EQ(Pixel(10, form->ScaleHeight() - 245), kGreen) << size.cx;
    }
}

// The close button: on the scan screens the page timers stop first, the
// engine gets its stop word and bounded wait, and the detections are acted
// on; results of a scan as results, the queue shown from the main page as
// the queue.
TEST_F(FrmMainTest, CloseHandlerOnTheScanScreens) {
    struct Case {
        int32_t frame, prev, threats;
        std::vector<std::string> calls;
        bool queue;
    };
    // What a close on a scan screen does in each case, with or without detections, and in this
    // order.
    const std::vector<std::string> ended = {"stop engine", "terminate updater", "terminate help"};
    const auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> all = ended;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // The lists follow one rule: detections are acted on only when there are some. Screen 21 skips
    // the icons, columns and filling and acts at once, and it passes the queue flag only when it
    // was reached from the main screen, 10. Screens 10 and 22 call nothing, even with 3
    // detections.
    const Case cases[] = {
        {16, 10, 0, with({}), false},
        {16, 10, 2, with({"icons 2", "columns 2", "fill results", "act"}), false},
        {19, 16, 2, with({"icons 2", "columns 2", "fill results", "act"}), false},
        {23, 19, 1, with({"icons 2", "columns 2", "fill results", "act"}), false},
        {21, 19, 2, with({"act"}), false},
        {21, 10, 2, with({"act"}), true},
        {21, 10, 0, with({}), false},
        {10, 0, 3, {}, false},
        {22, 10, 3, {}, false},
    };
    for (const Case& c : cases) {
        Open(Main());
        // Cleared after Open, so that the sounds and calls of the start do not count. The services
        // keep working because they refer to this same object.
        recorder = Recorder{};
        recorder.threats = c.threats;
        form->pages.activeFrame = c.frame;
        form->pages.prevFrame = c.prev;
        // Switched on by hand, so that finding them off afterwards is the work of the close
        // handler.
        form->TimScanUpdate().SetEnabled(true);
        form->TimSwitch2().SetEnabled(true);
        const int stops = listPart->stops;
        form->CBoxWindowUnload();
        EXPECT_EQ(recorder.calls, c.calls) << c.frame << " from " << c.prev << " with " << c.threats;
        // An empty expected list marks a screen that is not one of the scan screens; the timers
        // and the clean-up are not checked there.
        if (!c.calls.empty()) {
            EXPECT_FALSE(form->TimScanUpdate().Enabled()) << c.frame;
            EXPECT_FALSE(form->TimSwitch2().Enabled()) << c.frame;
            EXPECT_GT(listPart->stops, stops) << c.frame;
        }
        if (!recorder.queueFlags.empty()) {
            EXPECT_EQ(recorder.queueFlags.front(), c.queue) << c.frame;
        }
        ASSERT_EQ(recorder.sounds.size(), 1u);
        EXPECT_EQ(recorder.sounds[0], L"__unload.wav");
        // The form unloads through the message loop after the handler has returned, so the test
        // waits for it instead of looking at once.
        win32::WaitUntil([this] { return !form->Loaded(); }, 2000);
        EXPECT_FALSE(form->Loaded()) << "the form unloads itself";
        form.reset();
    }
}

// A close runs once: a second click on the close box or a WM_CLOSE while
// the engine stops or the detections are acted on does nothing. A WM_CLOSE
// (Alt+F4, the taskbar's close) takes the close box's road.
TEST_F(FrmMainTest, OnlyTheFirstCloseRunsAndWmCloseTakesTheCloseBoxsRoad) {
    enum class Way { Box, Message };
    const auto close = [this](Way way) {
        if (way == Way::Message) {
            SendMessageW(form->Window(), WM_CLOSE, 0, 0);
            return;
        }
        // The close button of the window's own caption box, clicked.
        forms::HostedControl* box = form->Ctl(L"CBox");
        ASSERT_NE(box, nullptr);
        RECT place{};
        GetClientRect(box->Window(), &place);
        // Finds the button by its place, 10 pixels in from the right edge. When no child lies at a
        // point the function returns the parent itself, which the check two lines below rules out.
        HWND button = ChildWindowFromPointEx(box->Window(), POINT{place.right - 10, 10}, CWP_SKIPINVISIBLE);
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button, box->Window());
        SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    };
    // Pairs both ways of closing with a second close that comes while the engine stops or while
    // the detections are acted on, the two moments in which messages are pumped.
    const struct {
        Way first;
        bool secondWhileStopping;  // else while acting
        Way second;
    } cases[] = {
        {Way::Box, true, Way::Box},          {Way::Box, false, Way::Box},
        {Way::Box, false, Way::Message},     {Way::Message, true, Way::Box},
        {Way::Message, false, Way::Message}, {Way::Message, true, Way::Message},
    };
    const std::vector<std::string> once = {"stop engine",  "terminate updater", "terminate help", "icons 2",
                                           "columns 2",    "fill results",      "act"};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.first == Way::Box ? "box" : "message") << " then "
                                          << (c.second == Way::Box ? "box" : "message") << " while "
                                          << (c.secondWhileStopping ? "stopping" : "acting"));
        Open(Main());
        recorder = Recorder{};
        recorder.threats = 2;
        form->pages.activeFrame = 16;  // scanning
        form->pages.prevFrame = 10;
        int seconds = 0;
        // Called from inside the first close, through the hook. If the second close ran too, it
        // would reach the same hook again, so a count of one also shows that it did nothing.
        const auto second = [&] {
            ++seconds;
            close(c.second);
        };
        (c.secondWhileStopping ? recorder.whileStopping : recorder.whileActing) = second;
        close(c.first);
        EXPECT_EQ(seconds, 1);
        // The full list appears once: the first close goes on to its end after the second was
        // turned away.
        EXPECT_EQ(recorder.calls, once);
        EXPECT_EQ(recorder.sounds, std::vector<std::wstring>{L"__unload.wav"});
        win32::WaitUntil([this] { return !form->Loaded(); }, 2000);
        EXPECT_FALSE(form->Loaded()) << "the form unloads itself";
        form.reset();
    }
}

TEST_F(FrmMainTest, TheReceiverShowsCountersAndTheScannedObject) {
    Open(Main());
    form->SetScanCountCaptions(L"120", L"3");
    EXPECT_EQ(form->LabelCaption(L"LabScanned"), L"120");
    EXPECT_EQ(form->LabelCaption(L"LabDetected"), L"3");
    const std::wstring shortPath(80, L'a');
    form->SetScanningObject(shortPath);
    EXPECT_EQ(form->LabelCaption(L"LabScanning"), shortPath);
    // Has 87 characters. The first 37 and the last 40 are kept with three dots between them, which
    // makes 80 again, the length that is still shown whole above.
    std::wstring longPath = std::wstring(37, L'b') + std::wstring(10, L'x') + std::wstring(40, L'e');
    form->SetScanningObject(longPath);
    EXPECT_EQ(form->LabelCaption(L"LabScanning"), std::wstring(37, L'b') + L"..." + std::wstring(40, L'e'));
    EXPECT_EQ(form->ActiveFrame(), 10);
}

TEST_F(FrmMainTest, TheTextRoutineDrawsOnTheContentBoxForTheBit) {
    Open(Main());
    form->PicHead().Cls();
    // The bit 0x80 sends the text to the content box. The routine takes it out of the caller's
    // value, so 0x400a4 comes back as 0x40024.
    LONG flags = 0x400a4;
    // Returns the lower edge of the text, its top of 10 plus the height of the line.
    const LONG bottom = form->PaintFormText(L"Security", L"Arial", 14, 0, 1, 10, 30, flags);
    EXPECT_EQ(flags, 0x40024);
    EXPECT_EQ(bottom, 10 + form->PicHead().TextHeight(L"Security"));
    int inked = 0;
    for (int y = 10; y < bottom; ++y)
        for (int x = 30; x < 200; ++x) inked += form->PicHead().Surface().PixelAt(x, y) != kWhite;
    // A low bound that only proves that something was drawn on the box; the exact shape depends on
    // how the font is smoothed.
    EXPECT_GT(inked, 20);
}

// The program's way: start-up's window structure for the setting
// "WindowWidth" 806 (height 600) in the host VfxMain; the caption box's own
// buttons minimize it through the host's fade, and close it.
TEST_F(FrmMainTest, ShownByTheProgramsHostAndDrivenByItsCaptionBox) {
    // This test keeps its own form and leaves the fixture's empty, so TearDown has nothing to
    // unload.
    FrmMain shown(ServicesFor(recorder, Main()));
    FormHosts hosts;
    // The form must be given to the host before ShowMainWindow, which shows this form as its
    // content.
    hosts.SetContentForm(FormHost::Main, &shown);
    vfx::VFXForm& host = hosts.Host(FormHost::Main);
    HWND contentWindow = nullptr;
    // At rest means that the form's slide and the host's own timer have both ended; a click during
    // either could be lost.
    const auto atRest = [&] { return shown.Loaded() && !shown.Sliding() && !host.TimerRunning(); };
    // Clicks the caption box's button at the given distance from its left edge: 10 is minimize and
    // 80 is close. Returns false when no button lies there, and the checks at the end report it.
    const auto click = [&](int x) {
        forms::HostedControl* box = shown.Ctl(L"CBox");
        if (!box) return false;
        HWND button = ChildWindowFromPointEx(box->Window(), POINT{x, 10}, CWP_SKIPINVISIBLE);
        if (!button || button == box->Window()) return false;
        SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        return true;
    };
    int width = 0, height = 0;
    uint32_t header = 0, mainBand = 0;
    bool minimized = false, minimizeClicked = false, closeClicked = false;
    LONG flagWhileMinimized = 0;
    // The steps run one after the other while ShowMainWindow holds the test's own code. A step
    // that returns false is tried again later; true moves on to the next. They only collect
    // values, which are checked once the window has closed.
    vt::Script script(
        {
            [&] {
                contentWindow = shown.Window();
                if (!atRest()) return false;
                width = shown.ScaleWidth();
                height = shown.ScaleHeight();
                // Rows 70 and H - 240 = 360 lie inside the header band (65 to 79) and the main
                // band (355 to 369).
                header = shown.Surface().PixelAt(400, 70);
                mainBand = shown.Surface().PixelAt(400, height - 240);
                minimizeClicked = click(10);
                return true;
            },
            [&] {
                if (!IsIconic(shown.Window())) return false;
                minimized = true;
                // Read before the restore, because the host sets the flag back when it restores
                // the window.
                flagWhileMinimized = shown.Minimized();
                ShowWindow(shown.Window(), SW_RESTORE);
                return true;
            },
            [&] {
                // Waits for the restored window to be at rest again before the close is clicked.
                if (!atRest() || IsIconic(shown.Window())) return false;
                closeClicked = click(80);
                return true;
            },
        },
        &contentWindow, 30000);
    // Returns only after the last step's click has closed the window, so the checks below see the
    // final state.
    EXPECT_TRUE(hosts.ShowMainWindow(L"Veltrane", 806, 600));
    ASSERT_FALSE(script.TimedOut());
    EXPECT_EQ(width, 806);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(header, kGreen);
    EXPECT_EQ(mainBand, kGreen);
    EXPECT_TRUE(minimizeClicked);
    EXPECT_TRUE(minimized);
    EXPECT_EQ(flagWhileMinimized, 1);
    EXPECT_EQ(shown.Minimized(), 0) << "the host reset the flag when it restored the window";
    EXPECT_TRUE(closeClicked);
    EXPECT_FALSE(shown.Loaded());
    EXPECT_EQ(recorder.sounds, (std::vector<std::wstring>{L"__load.wav", L"__unload.wav"}));
    hosts.DestroyHosts();
}

}  // namespace
}  // namespace veltrane::app
