// The tab-area pages on the real main window (806 x 600, PicHead 798 x 272)
// with canned state: places read back from the controls and colours read
// back from the surfaces the pages drew on.
#include "app/core/shared/app_resource_bag.h"
#include "app/mainpages/page_surface_adapter.h"
#include "app/mainwindow/frm_main.h"
#include "libs/forms/font_object.h"
#include "libs/forms/twips.h"
#include "libs/win32/message_pump.h"
#include "suite/text/date_value.h"
#include "tests/common/com_test_support.h"
#include "tests/controls/button_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltrane::app::pages {
namespace {

namespace vt = veltrane::testing;

constexpr int W = 806, H = 600;
constexpr double kNow = 46000.5;

class QuietListPart final : public MainListPart {
public:
    void LoadListIcons(int32_t) override {}
    void SetListColumns(int32_t) override {}
    void ForceStopRefreshClean() override {}
};

// 0x00BBGGRR as the surface's 0x00RRGGBB.
uint32_t AsPixel(uint32_t colour) {
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

struct Canned {
    PageState pages;
    ScanParams scan;
    std::optional<int32_t> pending = 0;
    PageSettings settings{1, 1};
    std::wstring lastUpdate = FormatDateText(FromDateValue(kNow - 1));
    std::wstring lastScan = FormatDateText(FromDateValue(kNow - 2));
};

class PageReadBack : public ::testing::Test {
protected:
    void Open(const Canned& canned, int width = W) {
        FrmMain::Services services;
        services.text = [](const std::wstring& key) { return key; };
        services.picture = Picture;
        services.startPages = [canned] { return canned.pages; };
        canned_ = canned;
        form = std::make_unique<FrmMain>(services);
        form->SetListPart(std::make_unique<QuietListPart>());
        PageSources sources;
        sources.text = [](const std::wstring& key) { return key; };
        // Every piece of a page text is there, named after its key.
        sources.textPart = [](const std::wstring& key, int32_t piece) { return key + L" " + std::to_wstring(piece); };
        sources.configRow = [canned](const std::wstring& key) {
            if (key == L"LAST_UPDATE") return canned.lastUpdate;
            if (key == L"LAST_SCAN") return canned.lastScan;
            return std::wstring(L"1.0");
        };
        sources.pendingThreats = [canned] { return canned.pending; };
        sources.settings = [canned] { return canned.settings; };
        sources.languageName = [](int32_t n) { return n == 1 ? std::wstring(L"English") : std::wstring(); };
        sources.languageCount = [] { return 1; };
        sources.now = [] { return kNow; };
        sources.scan = [this]() -> const ScanParams& { return canned_.scan; };
        sources.picture = Picture;
        sources.scanReport = [] { return std::wstring(L"the scan's report"); };
        pages = std::make_unique<MainWindowPages>(*form, sources);
        pages->Install();
        forms::FormOptions options;
        options.style = WS_POPUP | WS_CLIPCHILDREN;
        options.position = POINT{40, 40};
        ASSERT_HRESULT_SUCCEEDED(libraries.registration());
        ASSERT_TRUE(form->Load(L"Veltrane", width, H, options));
        form->Show();
        ASSERT_TRUE(win32::WaitUntil([this] { return !form->Sliding() && form->Enabled(); }, 5000));
        win32::WaitWithMessages(50);
        form->ObjectPaintEx(0);
    }
    void TearDown() override {
        if (form && form->Loaded()) form->Unload();
        pages.reset();
        form.reset();
    }
    static comkit::ComPtr<IUnknown> Picture(LONG id) {
        comkit::ComPtr<IUnknown> picture;
        if (FAILED(GetAppPicture(id, picture))) return comkit::ComPtr<IUnknown>();
        return picture;
    }
    RECT PixelsOf(const wchar_t* name, int index) {
        const RECT twips = form->Ctl(name, index)->Placement();
        return {forms::TwipsToPixelsX(twips.left), forms::TwipsToPixelsY(twips.top), forms::TwipsToPixelsX(twips.right),
                forms::TwipsToPixelsY(twips.bottom)};
    }
    // Pixels of exactly the colour in the rectangle of the form.
    int CountOnForm(uint32_t colour, RECT area) {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) n += form->Surface().PixelAt(x, y) == AsPixel(colour);
        return n;
    }
    // The leftmost column and the top row holding the colour in the area of
    // a surface (the form's or a picture box's); -1: none.
    static POINT FirstOn(const forms::BackBuffer& surface, uint32_t colour, RECT area) {
        POINT first{-1, -1};
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                if (surface.PixelAt(x, y) != AsPixel(colour)) continue;
                if (first.x < 0 || x < first.x) first.x = x;
                if (first.y < 0) first.y = y;
            }
        return first;
    }
    // Pixels of exactly the colour in the rectangle of PicHead.
    int CountOnPicHead(uint32_t colour, RECT area) {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) n += form->PicHead().Surface().PixelAt(x, y) == AsPixel(colour);
        return n;
    }

    vt::ComApartment apartment;
    vt::WindowLibraries libraries;
    std::unique_ptr<FrmMain> form;
    std::unique_ptr<MainWindowPages> pages;
    Canned canned_;
};

TEST_F(PageReadBack, HomePagePlacesShieldAndRunScanButton) {
    Open(Canned{});
    ASSERT_EQ(pages->TabArea().LastFailure(), "");
    ASSERT_EQ(form->PicHead().ScaleWidth(), 798);
    ASSERT_EQ(form->PicHead().ScaleHeight(), 272);
    const RECT shield = form->PicInDraw().Place();
    EXPECT_EQ(shield.left, 32);
    EXPECT_EQ(shield.top, 35);
    EXPECT_EQ(shield.right - shield.left, 200);
    EXPECT_EQ(shield.bottom - shield.top, 200);
    EXPECT_TRUE(form->PicInDraw().Visible());
    // The shield was drawn: the box is not plain background.
    int drawn = 0;
    for (int y = 0; y < 200; y += 4)
        for (int x = 0; x < 200; x += 4) drawn += form->PicInDraw().Surface().PixelAt(x, y) != 0xFFFFFF;
    EXPECT_GT(drawn, 100);

    const RECT run = PixelsOf(L"CmdMain", 3);  // left, top, width, height
    EXPECT_GT(run.right, 40);  // the caption's size, not the tab area's
    EXPECT_LT(run.right, 300);
    EXPECT_LT(run.bottom, 80);
    EXPECT_EQ(run.left + run.right, 798 - 10);
    EXPECT_EQ(run.top + run.bottom, 272 - 10);
    EXPECT_TRUE(form->Ctl(L"CmdMain", 3)->Visible());
    EXPECT_TRUE(form->Ctl(L"BtnOptional", 3)->Visible());
    EXPECT_FALSE(form->Ctl(L"BtnOptional", 6)->Visible());
    // The tab area has a canvas of its own, kept from paint to paint.
    _PaintCanvas* tabCanvas = form->TabAreaCanvas();
    ASSERT_NE(tabCanvas, nullptr);
    EXPECT_NE(tabCanvas, form->Canvas());
    form->ObjectPaintEx(0);
    EXPECT_EQ(form->TabAreaCanvas(), tabCanvas);
}

// The home page's four links as a user sees them: flat and blue on the tab
// area's white, one line of the lines' font tall, no two meeting, none over
// anything the page drew (a label or a value), each after its value.
TEST_F(PageReadBack, HomeLinksAreFlatBlueLinesClearOfEachOtherAndOfTheValues) {
    Canned canned;
    canned.pending = 2;  // all four links shown
    Open(canned);
    ASSERT_EQ(pages->TabArea().LastFailure(), "");
    comkit::ComPtr<IFontDisp> lineFont = forms::MakeFont(L"Calibri", 12);
    const int lineHeight = forms::MeasureText(form->PicHead().Dc(), lineFont.Get(), L"").cy;
    std::vector<RECT> links;  // left, top, right, bottom
    for (int index = 3; index <= 6; ++index) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(form->Ctl(L"BtnOptional", index)->Visible());
        const RECT r = PixelsOf(L"BtnOptional", index);
        links.push_back({r.left, r.top, r.left + r.right, r.top + r.bottom});
        EXPECT_EQ(r.bottom, lineHeight);
        // Nothing the page drew lies under the link.
        int drawn = 0;
        for (int y = r.top; y < r.top + r.bottom; ++y)
            for (int x = r.left; x < std::min<int>(r.left + r.right, 798); ++x)
                drawn += form->PicHead().Surface().PixelAt(x, y) != 0xFFFFFF;
        EXPECT_EQ(drawn, 0);
        // Its line's value ends left of it.
        EXPECT_GT(CountOnPicHead(index == 6 ? 0x2010FF : 0x1C9323, {260, r.top, r.left, r.top + r.bottom}), 10);
        // Flat: white or the caption's blue ink, no face, edge or frame.
        const vt::WindowPixels pixels(form->Ctl(L"BtnOptional", index)->Window());
        int blue = 0, other = 0;
        std::string others;
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x) {
                const uint32_t p = pixels.At(x, y);
                const int red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, b = p & 0xFF;
                if (p == 0xFFFFFF) continue;
                if (b >= 0xC0 && red <= 0x40 && green <= 0x40) {
                    ++blue;
                } else if (!(b > red && b > green)) {  // not even a smoothed edge of the blue caption
                    ++other;
                    if (other <= 5) others += " " + std::to_string(x) + "," + std::to_string(y) + ":" + std::to_string(p);
                }
            }
        EXPECT_GT(blue, 30);
        EXPECT_EQ(other, 0) << others;
    }
    for (size_t a = 0; a < links.size(); ++a)
        for (size_t b = a + 1; b < links.size(); ++b) {
            const bool apart = links[a].right < links[b].left || links[b].right < links[a].left ||
                               links[a].bottom < links[b].top || links[b].bottom < links[a].top;
            EXPECT_TRUE(apart) << "links " << a + 3 << " and " << b + 3 << " meet";
        }
}

// Where a tile's own surface holds the picture's blue and the caption's
// dark ink.
struct TileInk {
    int bluePixels = 0;
    std::vector<bool> blueAt;  // row by row over the picture's square
    int captionLeft = -1, captionRight = -1;
};

TileInk InkOfTile(HWND tile, int pictureSize) {
    const vt::WindowPixels pixels(tile);
    const int W = pixels.width(), H = pixels.height();
    const int left = (W - pictureSize) / 2, top = static_cast<int>(std::lround(H / 5.0));
    TileInk ink;
    for (int y = top; y < top + pictureSize; ++y)
        for (int x = left; x < left + pictureSize; ++x) {
            const uint32_t p = pixels.At(x, y);
            const int red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, b = p & 0xFF;
            const bool blue = b > red + 25 && b > green + 10;
            ink.bluePixels += blue;
            ink.blueAt.push_back(blue);
        }
    for (int y = H * 3 / 4; y < H - 3; ++y)
        for (int x = 0; x < W; ++x) {
            const uint32_t p = pixels.At(x, y);
            if (((p >> 16) & 0xFF) >= 0x80 || ((p >> 8) & 0xFF) >= 0x80 || (p & 0xFF) >= 0x80) continue;
            if (ink.captionLeft < 0 || x < ink.captionLeft) ink.captionLeft = x;
            ink.captionRight = std::max(ink.captionRight, x);
        }
    return ink;
}

// The four tab tiles each show a picture of their own in their middle, with
// the caption centred under it.
TEST_F(PageReadBack, TabTilesCarryTheirPicturesOverCentredCaptions) {
    Open(Canned{});
    std::vector<TileInk> tiles;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const HWND window = form->Ctl(L"TabEx", i)->Window();
        RECT client{};
        GetClientRect(window, &client);
        tiles.push_back(InkOfTile(window, 105));
        EXPECT_GT(tiles.back().bluePixels, 1000);
        ASSERT_GE(tiles.back().captionLeft, 0);
        EXPECT_NEAR((tiles.back().captionLeft + tiles.back().captionRight) / 2.0, client.right / 2.0, 6);
    }
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) EXPECT_NE(tiles[a].blueAt, tiles[b].blueAt) << a << " and " << b;
}

// The menu tiles' captions stand centred under their centred pictures.
TEST_F(PageReadBack, MenuTileCaptionsAreCentredUnderTheirPictures) {
    for (const int32_t menu : {subscreen::kSettingsMenu, subscreen::kExtrasMenu, subscreen::kMoreMenu}) {
        Canned canned;
        canned.pages.activeSubFrame = menu;
        Open(canned);
        ASSERT_EQ(pages->TabArea().LastFailure(), "");
        for (int i = 0; i < (menu == subscreen::kSettingsMenu ? 4 : 3); ++i) {
            SCOPED_TRACE(std::to_string(menu) + " tile " + std::to_string(i));
            const TileInk ink = InkOfTile(form->Ctl(L"OptBtnSet", i)->Window(), 70);
            EXPECT_GT(ink.bluePixels, 500);
            ASSERT_GE(ink.captionLeft, 0);
            EXPECT_NEAR((ink.captionLeft + ink.captionRight) / 2.0, 75, 6);
        }
        TearDown();
    }
}

// The scan type page's help link starts its text where the page's title
// does, not at the tab area's left edge.
TEST_F(PageReadBack, ScanTypeHelpLinkStandsUnderTheTitle) {
    Canned canned;
    canned.pages.activeSubFrame = subscreen::kScanType;
    Open(canned);
    ASSERT_EQ(pages->TabArea().LastFailure(), "");
    const POINT title = FirstOn(form->PicHead().Surface(), 0x101010, {0, 0, 798, 60});
    ASSERT_GE(title.x, 0);
    const RECT link = PixelsOf(L"BtnOptional", 3);
    const vt::WindowPixels pixels(form->Ctl(L"BtnOptional", 3)->Window());
    int inkLeft = -1;
    for (int x = 0; x < pixels.width() && inkLeft < 0; ++x)
        for (int y = 0; y < pixels.height(); ++y)
            if ((pixels.At(x, y) & 0xFF) >= 0xC0 && (pixels.At(x, y) >> 16) <= 0x40) {
                inkLeft = x;
                break;
            }
    ASSERT_GE(inkLeft, 0);
    EXPECT_NEAR(link.left + inkLeft, title.x, 2);
    // On the go-back button's line: their middles meet.
    const RECT back = PixelsOf(L"CmdMain", 3);
    EXPECT_NEAR(link.top + link.bottom / 2.0, back.top + back.bottom / 2.0, 1);
}

TEST_F(PageReadBack, HomeHeadlineHoldsTheColourOfItsLevel) {
    struct Case {
        const char* name;
        Canned canned;
        uint32_t colour;
    };
    Canned infected;
    infected.pending = 1;
    Canned atRisk;
    atRisk.lastUpdate.clear();
    atRisk.lastScan.clear();
    const Case cases[] = {{"protected", Canned{}, 0x1CA323}, {"infected", infected, 0x2010FF}, {"at risk", atRisk, 0x80FF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.canned);
        // The headline's band: from X0 = 260, top 34, one line of the 18-point font.
        EXPECT_GT(CountOnPicHead(c.colour, {260, 34, 560, 70}), 20);
        for (const Case& other : cases)
            if (other.colour != c.colour) {
                EXPECT_EQ(CountOnPicHead(other.colour, {260, 34, 560, 70}), 0);
            }
        TearDown();
    }
}

// A picture box's place in pixels and whether something was drawn in it.
void ExpectBoxAt(forms::PictureBox& box, int left, int top, int size) {
    const RECT place = box.Place();
    EXPECT_EQ(place.left, left);
    EXPECT_EQ(place.top, top);
    EXPECT_EQ(place.right - place.left, size);
    EXPECT_EQ(place.bottom - place.top, size);
    EXPECT_TRUE(box.Visible());
}

int DrawnPixels(forms::PictureBox& box) {
    int drawn = 0;
    for (int y = 0; y < box.ScaleHeight(); y += 4)
        for (int x = 0; x < box.ScaleWidth(); x += 4) drawn += box.Surface().PixelAt(x, y) != 0xFFFFFF;
    return drawn;
}

TEST_F(PageReadBack, ScanningAndScanDoneScreens) {
    Canned scanning;
    scanning.pages.activeFrame = screen::kScanning;
    scanning.scan.ScanState = 1;
    Open(scanning);
    ASSERT_EQ(pages->Screens().LastFailure(), "");
    ExpectBoxAt(form->PicBox(0), 303, 118, 200);
    ExpectBoxAt(form->PicBox(1), 363, 178, 80);
    EXPECT_GT(DrawnPixels(form->PicBox(0)), 50);  // the faint scanning picture
    EXPECT_TRUE(form->taskbarProgressOn);
    EXPECT_TRUE(form->TimScanUpdate().Enabled());
    TearDown();

    Canned done;
    done.pages.activeFrame = screen::kScanDone;
    done.scan.ScanState = 4;
    done.scan.ThreatsDetected = 1;
    Open(done);
    ASSERT_EQ(pages->Screens().LastFailure(), "");
    ExpectBoxAt(form->PicBox(0), 40, 142, 150);
    EXPECT_GT(DrawnPixels(form->PicBox(0)), 200);
}

}  // namespace
}  // namespace veltrane::app::pages

namespace veltrane::app::pages {
namespace {

// The menus and settings pages on the real window (PicHead 798 x 272): the
// tiles and rows read back from the controls, the switches' values from the
// controls, the titles' and labels' ink from PicHead's own surface.
TEST_F(PageReadBack, MenuTilesSettingsRowsAndSwitches) {
    // Left, top, right, bottom in PicHead's pixels.
    const auto edges = [this](const wchar_t* name, int index) {
        const RECT r = PixelsOf(name, index);  // left, top, width, height
        return RECT{r.left, r.top, r.left + r.right, r.top + r.bottom};
    };
    // Label ink: the light font is smoothed, so any pixel darker than mid grey.
    const auto inkOnPicHead = [this](RECT area) {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                const uint32_t p = form->PicHead().Surface().PixelAt(x, y);
                n += ((p >> 16) & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x80;
            }
        return n;
    };
    const auto valueOf = [this](int index) {
        comkit::Variant value;
        EXPECT_HRESULT_SUCCEEDED(form->Ctl(L"RadSett", index)->Get(L"Value", &value));
        return value.get().vt == VT_BOOL && value.get().boolVal != VARIANT_FALSE;
    };
    {
        Canned canned;
        canned.pages.activeSubFrame = subscreen::kSettingsMenu;
        Open(canned);
        ASSERT_EQ(pages->TabArea().LastFailure(), "");
        for (int i = 0; i < 4; ++i) {
            const RECT tile = edges(L"OptBtnSet", i);
            EXPECT_EQ(tile.left, 40 + 190 * i);
            EXPECT_EQ(tile.top, 51);
            EXPECT_EQ(tile.right - tile.left, 150);
            EXPECT_EQ(tile.bottom - tile.top, 170);
            EXPECT_TRUE(form->Ctl(L"OptBtnSet", i)->Visible());
        }
        // The title in 0x101010 from x 30 in its band, nothing left of it.
        EXPECT_GT(CountOnPicHead(0x101010, {30, 8, 400, 48}), 20);
        EXPECT_EQ(CountOnPicHead(0x101010, {0, 0, 30, 272}), 0);
        TearDown();
    }
    {
        Canned canned;
        canned.pages.activeSubFrame = subscreen::kScanSettings;
        canned.settings.scanPowerScan = 1;
        canned.settings.scanAutoClean = 2;  // only exactly 1 is on
        canned.settings.prioLocations = 2;
        Open(canned);
        ASSERT_EQ(pages->TabArea().LastFailure(), "");
        EXPECT_TRUE(valueOf(0));
        EXPECT_FALSE(valueOf(1));
        RECT above{};
        for (int i = 0; i < 3; ++i) {
            const RECT row = edges(L"RadSett", i);
            EXPECT_EQ(row.right, 798 / 2 - 20);
            if (i > 0) {
                EXPECT_EQ(row.top, above.bottom + 8);
            }
            above = row;
            // The label's ink from x 30 on the row's line, none left of it.
            EXPECT_GT(inkOnPicHead({30, row.top, row.left - 10, row.bottom + 4}), 10) << i;
        }
        EXPECT_EQ(inkOnPicHead({0, 90, 30, 272}), 0);
        for (int i : {6, 7}) {
            const RECT button = edges(L"CmdMain", i);
            EXPECT_EQ(button.right, 798 - 16);
            EXPECT_EQ(button.top, edges(L"RadSett", i - 6).top);
            EXPECT_TRUE(form->Ctl(L"CmdMain", i)->Visible());
        }
        // The title in black from x 100 at top 7.
        EXPECT_GT(CountOnPicHead(0, {100, 7, 500, 40}), 20);
        TearDown();
    }
    for (const int32_t mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        Canned canned;
        canned.pages.activeSubFrame = subscreen::kUpdateSettings;
        canned.settings.updateMode = mode;
        Open(canned);
        ASSERT_EQ(pages->TabArea().LastFailure(), "");
        EXPECT_EQ(valueOf(0), mode == 1);
        EXPECT_EQ(valueOf(1), mode == 2);
        const RECT first = edges(L"RadSett", 0), second = edges(L"RadSett", 1);
        EXPECT_EQ(first.right, 798 / 2 - 20);
        EXPECT_EQ(second.right, 798 / 2 - 20);
        EXPECT_EQ(second.top, first.bottom + 8);
        EXPECT_GT(inkOnPicHead({30, first.top, first.left - 10, first.bottom + 4}), 10);
        EXPECT_EQ(inkOnPicHead({0, first.top, 30, second.bottom + 4}), 0);
        TearDown();
    }
}

}  // namespace
}  // namespace veltrane::app::pages

namespace veltrane::app::pages {
namespace {

constexpr uint32_t kTitleGreen = 0x1CA323;

TEST_F(PageReadBack, WizardCentredPagesAt800) {
    Canned welcome;
    welcome.pages.activeFrame = screen::kWelcome;
    Open(welcome, 800);
    ASSERT_EQ(form->ScaleWidth(), 800);
    ASSERT_EQ(pages->Wizard().LastFailure(), "");
    ExpectBoxAt(form->PicBox(0), 325, 122, 150);
    EXPECT_GT(DrawnPixels(form->PicBox(0)), 200);
    // The title's rectangle starts at 282: its green begins there, none in the ten rows above.
    EXPECT_EQ(CountOnForm(kTitleGreen, {10, 272, 790, 282}), 0);
    const POINT title = FirstOn(form->Surface(), kTitleGreen, {10, 282, 790, 330});
    EXPECT_GE(title.y, 282);
    EXPECT_LT(title.y, 300);
    EXPECT_GT(CountOnForm(kTitleGreen, {10, 282, 790, 330}), 20);
    const RECT start = PixelsOf(L"CmdMain", 0);
    EXPECT_EQ(start.left + start.right, 800 - 8);
    EXPECT_EQ(start.top, 600 - 50);
    EXPECT_TRUE(form->Ctl(L"BtnOptional", 0)->Visible());
    TearDown();

    Canned offer;
    offer.pages.activeFrame = screen::kUpdateOffer;
    Open(offer, 800);
    ASSERT_EQ(pages->Wizard().LastFailure(), "");
    ExpectBoxAt(form->PicBox(0), 325, 142, 150);
    EXPECT_GT(DrawnPixels(form->PicBox(0)), 200);
    const RECT now = PixelsOf(L"CmdMain", 0), later = PixelsOf(L"CmdMain", 1);
    EXPECT_EQ(later.left + later.right, now.left - 8);
    EXPECT_EQ(later.top, now.top);
}

TEST_F(PageReadBack, WizardSidePagesAt800) {
    for (const int32_t frame : {screen::kRtpStep, screen::kPushMsgsStep, screen::kImproveStep, screen::kUpdating}) {
        SCOPED_TRACE(frame);
        Canned side;
        side.pages.activeFrame = frame;
        Open(side, 800);
        ASSERT_EQ(pages->Wizard().LastFailure(), "");
        ExpectBoxAt(form->PicBox(0), 40, 142, 150);
        if (frame != screen::kUpdating) {
            EXPECT_GT(DrawnPixels(form->PicBox(0)), 200);
        }
        // The title in green from x 250 (a glyph's side bearing aside), top 90.
        const POINT title = FirstOn(form->Surface(), kTitleGreen, {236, 90, 790, 135});
        EXPECT_GE(title.x, 250);
        EXPECT_LE(title.x, 254);
        EXPECT_GT(CountOnForm(kTitleGreen, {250, 90, 790, 135}), 20);
        TearDown();
    }
}

TEST_F(PageReadBack, ProtectionStepStateLineAndSwitch) {
    for (const int32_t on : {1, 0}) {
        SCOPED_TRACE(on);
        Canned step;
        step.pages.activeFrame = screen::kRtpStep;
        step.settings.rtProtection = on;
        Open(step, 800);
        ASSERT_EQ(pages->Wizard().LastFailure(), "");
        const RECT toggle = PixelsOf(L"CmdMain", 1);
        EXPECT_EQ(toggle.left, 290);
        // The state line stands above the switch at x 290, green when on, orange when off.
        const RECT line{285, toggle.top - 60, 790, toggle.top - 25};
        EXPECT_GT(CountOnForm(on ? kTitleGreen : 0x0080FF, line), 10);
        EXPECT_EQ(CountOnForm(on ? 0x0080FF : kTitleGreen, line), 0);
        VARIANT back;
        VariantInit(&back);
        ASSERT_TRUE(SUCCEEDED(form->Ctl(L"CmdMain", 1)->Get(L"BackColor", &back)));
        ASSERT_TRUE(SUCCEEDED(VariantChangeType(&back, &back, 0, VT_I4)));
        EXPECT_EQ(static_cast<uint32_t>(back.lVal), on ? 0x0080FFu : kTitleGreen);
        TearDown();
    }
}

TEST_F(PageReadBack, UpdateFailedScreenAt800) {
    Canned failed;
    failed.pages.activeFrame = screen::kUpdateFailed;
    Open(failed, 800);
    ASSERT_EQ(pages->Wizard().LastFailure(), "");
    ExpectBoxAt(form->PicBox(0), (800 - 150) / 2, 142, 150);
    EXPECT_GT(DrawnPixels(form->PicBox(0)), 200);
    const RECT retry = PixelsOf(L"CmdMain", 0), skip = PixelsOf(L"CmdMain", 1);
    EXPECT_EQ(retry.left + retry.right, 800 - 8);
    EXPECT_EQ(retry.top, 600 - 50);
    EXPECT_EQ(skip.left + skip.right, retry.left - 8);
    EXPECT_EQ(skip.top, retry.top);
    for (const auto& [property, colour] : {std::pair{L"BackColor", 0xDADADA}, std::pair{L"ForeColor", 0x5A5A5A}}) {
        VARIANT value;
        VariantInit(&value);
        ASSERT_TRUE(SUCCEEDED(form->Ctl(L"CmdMain", 1)->Get(property, &value)));
        ASSERT_TRUE(SUCCEEDED(VariantChangeType(&value, &value, 0, VT_I4)));
        EXPECT_EQ(value.lVal, colour);
    }
    EXPECT_TRUE(form->Ctl(L"CmdMain", 1)->Visible());
    EXPECT_TRUE(form->Ctl(L"BtnOptional", 0)->Visible());
}

}  // namespace
}  // namespace veltrane::app::pages

namespace veltrane::app::pages {
namespace {

// The list screens at rest after their second paint: the list or report box
// where the layout puts it, read from its window, under the heading drawn in
// dark grey on the window's own surface.
TEST_F(PageReadBack, ListScreensUnderTheirDarkGreyHeadings) {
    struct Case {
        int32_t frame;
        bool reportBox;
        // bottom -1: the list's own 300 high under the heading; -2: 4 pixels
        // above the what-does-it-mean link under the box
        int left, right, bottom;
        int headingTop;
    };
    const Case cases[] = {
        {screen::kProcesses, false, 8, 798, 518, 90},
        {screen::kReports, false, 10, 220, 513, 86},
        {screen::kRawData, true, 8, 798, -2, 90},
        {screen::kActionQueue, false, 8, 798, -1, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        Canned canned;
        canned.pages.activeFrame = c.frame;
        canned.pages.prevFrame = screen::kMain;
        Open(canned);
        ASSERT_EQ(pages->Lists().LastFailure(), "");
        HWND window = c.reportBox ? form->TxtProcesses().Window() : form->LVProcesses().Window();
        ASSERT_TRUE(IsWindowVisible(window));
        RECT place{};
        GetWindowRect(window, &place);
        MapWindowPoints(nullptr, form->Window(), reinterpret_cast<POINT*>(&place), 2);
        EXPECT_EQ(place.left, c.left);
        EXPECT_EQ(place.right, c.right);
        if (c.bottom >= 0) {
            EXPECT_EQ(place.bottom, c.bottom);
        } else if (c.bottom == -2) {
            RECT link{};
            GetWindowRect(form->Ctl(L"BtnOptional", 0)->Window(), &link);
            MapWindowPoints(nullptr, form->Window(), reinterpret_cast<POINT*>(&link), 2);
            EXPECT_EQ(link.bottom, 600 - 95);
            EXPECT_EQ(place.bottom + 4, link.top);
        } else {
            EXPECT_EQ(place.bottom - place.top, 300);
        }
        // The heading: dark grey ink from its top down to the list, none just above it.
        EXPECT_GT(CountOnForm(0x404040, {10, c.headingTop, 400, place.top}), 20);
        EXPECT_EQ(CountOnForm(0x404040, {10, c.headingTop - 6, 400, c.headingTop}), 0);
        TearDown();
    }
}

}  // namespace
}  // namespace veltrane::app::pages
