// The navigation on the real main window (806 x 600): a page change slides
// with offsets 22 down to 0, and the frame at offset 12 read back from the
// form's surface has the main band moved when the main screen is entered
// from another screen and still when the slide goes between two tab pages.
// Real clicks on the tab tiles' windows reach the tables. Each animation
// frame draws its screen's picture, read back from its picture box.
#include "app/mainwindow/main_navigation.h"

#include "app/core/shared/app_resource_bag.h"
#include "libs/win32/message_pump.h"
#include "tests/common/com_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace veltrane::app {
namespace {

namespace vt = veltrane::testing;

constexpr int W = 806, H = 600;
constexpr uint32_t kGreen = 0x23B31C;  // RGB(35, 179, 28) as 0x00RRGGBB
constexpr DISPID kMovEffectRun = 2, kMovEffectEnd = 3, kRotationEvent = 4, kBncEvent = 5;

class MainNavigationTest : public ::testing::Test {
protected:
    void Open(PageState start) {
        FrmMain::Services services;
        services.text = [](const std::wstring& key) { return key; };
        services.startPages = [start] { return start; };
        services.picture = [](LONG id) {
            comkit::ComPtr<IUnknown> picture;
            if (FAILED(GetAppPicture(id, picture))) return comkit::ComPtr<IUnknown>();
            return picture;
        };
        form = std::make_unique<FrmMain>(services);
        MainNavigation::Seams seams;
        seams.playSound = [](const std::wstring&) {};
        seams.text = [](const std::wstring& key) { return key; };
        seams.showDialog = [](int32_t) { return 4; };
        navigation = std::make_unique<MainNavigation>(*form, seams);
        navigation->Attach();
        forms::FormOptions options;
        options.style = WS_POPUP | WS_CLIPCHILDREN;
        options.position = POINT{40, 40};
        ASSERT_HRESULT_SUCCEEDED(libraries.registration());
        ASSERT_TRUE(form->Load(L"Veltrane", W, H, options));
        form->Show();
        ASSERT_TRUE(win32::WaitUntil([this] { return !form->Sliding() && form->Enabled(); }, 5000));
        // Every step of the next slide, with the band read back at offset 12.
        auto attached = form->onEffectEvent;
        form->onEffectEvent = [this, attached](int which, DISPID event, DISPPARAMS& arguments) {
            if (which == 0 && (event == kMovEffectRun || event == kMovEffectEnd)) {
                const LONG offset = forms::EventArgument(arguments, 0).Long();
                (event == kMovEffectRun ? runs : ends).push_back(offset);
                if (event == kMovEffectRun && offset == 12) {
                    bandAtRest = form->Surface().PixelAt(300, H - 245) == kGreen;
                    bandMoved = form->Surface().PixelAt(300, H - 245 + 12 + 14) == kGreen &&
                                form->Surface().PixelAt(300, H - 245 + 12) == kGreen;
                }
            }
            if (attached) attached(which, event, arguments);
        };
    }
    void WaitForTheSlide() {
        ASSERT_TRUE(win32::WaitUntil([this] { return !ends.empty() && !form->Sliding(); }, 5000));
        win32::WaitWithMessages(50);
    }
    void TearDown() override {
        if (form && form->Loaded()) form->Unload();
        navigation.reset();
        form.reset();
    }

    vt::ComApartment apartment;
    vt::WindowLibraries libraries;
    std::unique_ptr<FrmMain> form;
    std::unique_ptr<MainNavigation> navigation;
    std::vector<LONG> runs, ends;
    bool bandAtRest = false, bandMoved = false;
};

// A left click in the middle of a control's own window, as the mouse gives it.
void ClickWindowCentre(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    const LPARAM at = MAKELPARAM(client.right / 2, client.bottom / 2);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(window, WM_LBUTTONUP, 0, at);
}

const std::vector<LONG> kSlideOffsets = {22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0};

TEST_F(MainNavigationTest, EnteringTheMainScreenSlidesItsBandIn) {
    PageState failed;
    failed.activeFrame = screen::kScanFailed;
    failed.activeSubFrame = subscreen::kInitScan;
    Open(failed);
    // The scan-failed page shows its one button; a real click on its window.
    forms::HostedControl* back = form->Ctl(L"CmdMain", 0);
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->Visible());
    ClickWindowCentre(back->Window());
    WaitForTheSlide();
    EXPECT_EQ(runs, kSlideOffsets);
    EXPECT_EQ(ends, std::vector<LONG>{0});
    EXPECT_TRUE(bandMoved) << "the main band follows the slide";
    EXPECT_FALSE(bandAtRest);
    EXPECT_EQ(form->pages.activeFrame, screen::kMain);
    EXPECT_EQ(form->pages.activeSubFrame, subscreen::kHomeEntry);
    EXPECT_EQ(form->pages.prevFrame, screen::kScanFailed);
    // At rest the band is back in its place.
    EXPECT_EQ(form->Surface().PixelAt(300, H - 245), kGreen);
}

TEST_F(MainNavigationTest, ATabSlideLeavesTheBandStill) {
    PageState home;
    home.activeSubFrame = subscreen::kHome;
    Open(home);
    forms::HostedControl* settings = form->Ctl(L"TabEx", 1);
    ASSERT_NE(settings, nullptr);
    ClickWindowCentre(settings->Window());
    WaitForTheSlide();
    EXPECT_EQ(runs, kSlideOffsets);
    EXPECT_TRUE(bandAtRest) << "the main band stays between two tab pages";
    EXPECT_FALSE(bandMoved);
    EXPECT_EQ(form->pages.activeSubFrame, subscreen::kSettingsMenu);
    EXPECT_EQ(form->currentTab, 1);
    // The same tile again: nothing.
    runs.clear();
    ends.clear();
    ClickWindowCentre(settings->Window());
    win32::WaitWithMessages(200);
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(form->pages.prevSubFrame, subscreen::kHome);
}

// The animation frames per screen: which of the two animation objects, its
// event and value, the box drawn into and what it shows.
struct FrameCase {
    const char* name;
    int32_t frame, subFrame;
    int which;
    DISPID event;
    LONG value;
    forms::PictureBox& (*box)(FrmMain&);
    LONG pictureId;
    LONG x, y, width, height;
    BYTE alpha;
    LONG angle;
};

forms::PictureBox& PicBox(FrmMain& form) { return form.PicBox(0); }
forms::PictureBox& PicBox2(FrmMain& form) { return form.PicBox(1); }
forms::PictureBox& PicInDraw(FrmMain& form) { return form.PicInDraw(); }

const FrameCase kFrameCases[] = {
    {"scanning: the scanning picture pulses", screen::kScanning, 0, 0, kBncEvent, 40, PicBox, 78, 0, 0, 200, 200, 50, 0},
    {"scanning: the detection bounce", screen::kScanning, 0, 1, kBncEvent, 60, PicBox2, 83, 0, 0, 200, 200, 70, 0},
    {"initial scan: the spinner", screen::kMain, subscreen::kInitScan, 0, kRotationEvent, 90, PicInDraw, 75, 0, 0,
     150, 150, 255, 90},
    {"updating: the rotating picture", screen::kUpdating, 0, 0, kRotationEvent, 45, PicBox, 64, 0, 0, 150, 150, 255,
     45},
    {"updating: the bouncing picture", screen::kUpdating, 0, 0, kBncEvent, 20, PicBox, 65, 15, 20, 120, 120, 100, 0},
};

// Every fourth pixel of a box in each direction.
std::vector<uint32_t> Pixels(const forms::PictureBox& box) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < box.ScaleHeight(); y += 4)
        for (int x = 0; x < box.ScaleWidth(); x += 4) pixels.push_back(box.Surface().PixelAt(x, y));
    return pixels;
}

TEST_F(MainNavigationTest, EachAnimationFrameDrawsItsScreensPicture) {
    Open(PageState{});
    _PaintCanvas* canvas = form->Canvas();
    ASSERT_NE(canvas, nullptr);
    for (const FrameCase& c : kFrameCases) {
        SCOPED_TRACE(c.name);
        form->pages.activeFrame = c.frame;
        form->pages.activeSubFrame = c.subFrame;
        forms::PictureBox& box = c.box(*form);
        box.Move({0, 0, 200, 200});
        // The frame as the animation object raises it (its value, the id 0 of every start here).
        VARIANT arguments[2];
        arguments[0].vt = VT_I4;
        arguments[0].lVal = 0;
        arguments[1].vt = VT_I4;
        arguments[1].lVal = c.value;
        DISPPARAMS event{arguments, nullptr, 2, 0};
        form->onEffectEvent(c.which, c.event, event);  // the navigation's handler of both objects
        const std::vector<uint32_t> drawn = Pixels(box);

        // The expected picture drawn the same way.
        comkit::ComPtr<IUnknown> picture;
        ASSERT_HRESULT_SUCCEEDED(GetAppPicture(c.pictureId, picture));
        box.Cls();
        LONG done = 0;
        ASSERT_HRESULT_SUCCEEDED(canvas->DrawPicture(picture.Get(), static_cast<LONG>(reinterpret_cast<INT_PTR>(box.Dc())),
                                                     c.x, c.y, c.width, c.height, c.alpha, c.angle, &done));
        const std::vector<uint32_t> expected = Pixels(box);
        const COLORREF back = box.BackColor();
        const uint32_t backRgb = (GetRValue(back) << 16) | (GetGValue(back) << 8) | GetBValue(back);
        EXPECT_GT(std::count_if(expected.begin(), expected.end(), [&](uint32_t p) { return p != backRgb; }), 20)
            << "the picture shows";
        EXPECT_TRUE(drawn == expected) << "another picture or place was drawn";
        box.Cls();
    }
}

}  // namespace
}  // namespace veltrane::app
