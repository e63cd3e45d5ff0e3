// The page viewer object under Wine, driven as the help panel drives it:
// properties and Navigate2 by dispatch id, events through the connection
// point, and the document window's pixels, clicks, wheel, keys and menu.
#include "outside/htmlview/html_view.h"

#include "libs/comkit/late_binding.h"
#include "outside/htmlview/core/picture_bytes.h"
#include "outside/htmlview/page_painter.h"
#include "tests/common/com_test_support.h"
#include "tests/htmlview/test_pictures.h"
#include "tests/images/registered_libraries.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <exdisp.h>
#include <urlmon.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace veltrane::htmlview {
namespace {

using testing::PumpUntil;
using testing::TempFolder;

// 16 x 16 pixels of blue, as a JPEG.
constexpr unsigned char kBluePhoto[] = {
    0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01,
    0x00, 0x01, 0x00, 0x00, 0xff, 0xdb, 0x00, 0x43, 0x00, 0x02, 0x01, 0x01, 0x01, 0x01, 0x01, 0x02,
    0x01, 0x01, 0x01, 0x02, 0x02, 0x02, 0x02, 0x02, 0x04, 0x03, 0x02, 0x02, 0x02, 0x02, 0x05, 0x04,
    0x04, 0x03, 0x04, 0x06, 0x05, 0x06, 0x06, 0x06, 0x05, 0x06, 0x06, 0x06, 0x07, 0x09, 0x08, 0x06,
    0x07, 0x09, 0x07, 0x06, 0x06, 0x08, 0x0b, 0x08, 0x09, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x06, 0x08,
    0x0b, 0x0c, 0x0b, 0x0a, 0x0c, 0x09, 0x0a, 0x0a, 0x0a, 0xff, 0xdb, 0x00, 0x43, 0x01, 0x02, 0x02,
    0x02, 0x02, 0x02, 0x02, 0x05, 0x03, 0x03, 0x05, 0x0a, 0x07, 0x06, 0x07, 0x0a, 0x0a, 0x0a, 0x0a,
    0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a,
    0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a,
    0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0xff, 0xc0,
    0x00, 0x11, 0x08, 0x00, 0x10, 0x00, 0x10, 0x03, 0x01, 0x11, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11,
    0x01, 0xff, 0xc4, 0x00, 0x15, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0xff, 0xc4, 0x00, 0x14, 0x10, 0x01, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xc4,
    0x00, 0x16, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x07, 0x09, 0xff, 0xc4, 0x00, 0x14, 0x11, 0x01, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xda, 0x00, 0x0c,
    0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3f, 0x00, 0x8e, 0x6d, 0xfc, 0x4a, 0xc0, 0x00,
    0x07, 0xff, 0xd9};

// One event as Record saw it. The status is filled in for a navigation error only and is S_OK
// otherwise; fromView tells whether the event's first parameter was the view under test.
struct Event {
    DISPID id;
    std::wstring url;
    HRESULT status = S_OK;
    bool fromView = false;
};

// The client area as the window paints it (WM_PRINTCLIENT into a DIB).
class Snapshot {
public:
    // The surface is at least 1 x 1 even for an empty client area, while width_ and height_ keep
    // the real size, so the scans below then read nothing. The window paints before SendMessageW
    // returns, so the picture is complete here and later scrolling does not change it.
    explicit Snapshot(HWND window) {
        RECT client{};
        GetClientRect(window, &client);
        width_ = client.right, height_ = client.bottom;
        surface_ = std::make_unique<testing::DibSurface>(std::max(width_, 1), std::max(height_, 1), 0);
        SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface_->dc()), PRF_CLIENT);
    }
    // The surface keeps red in the high byte and COLORREF keeps it in the low one, so the channels
    // are taken apart and put together again: 0xFF0000 becomes RGB(255, 0, 0).
    COLORREF At(int x, int y) const {
        const uint32_t p = surface_->At(x, y);
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Middle points of the bands of rows that hold the link colour, top down.
    std::vector<POINT> LinkPoints() const {
        std::vector<POINT> points;
        // Rows a few pixels apart (glyphs and their underline) are one band.
        int bandStart = -1, bandEnd = -1, bandX = 0;
        // The scan runs four rows past the bottom so that a band touching the last row is closed
        // too: with bandEnd at height_ - 1, row height_ + 4 is the first one more than 4 away.
        // Those extra rows read no pixels.
        for (int y = 0; y <= height_ + 4; ++y) {
            int x = -1;
            for (int i = 0; y < height_ && i < width_; ++i)
                if (At(i, y) == RGB(0, 90, 190)) {
                    x = i;
                    break;
                }
            if (x >= 0) {
                // A new band starts from this row's first link pixel; the minimum on the next line
                // then moves bandX left if a lower row, such as the underline, begins earlier.
                if (bandStart < 0) bandStart = y, bandX = x;
                bandX = std::min(bandX, x);
                bandEnd = y;
            } else if (bandStart >= 0 && y - bandEnd > 4) {
                // Three pixels in from the left edge and halfway down falls on the link: rows 40
                // to 54 starting at x = 12 give the point (15, 47). The points come in page order,
                // and the tests pick links by that index.
                points.push_back({bandX + 3, (bandStart + bandEnd) / 2});
                bandStart = -1;
            }
        }
        return points;
    }
    // Counts whatever is not pure white, so smoothed edges of glyphs count as well.
    int InkPixels() const {
        int count = 0;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) count += At(x, y) != RGB(255, 255, 255);
        return count;
    }

private:
    int width_ = 0, height_ = 0;
    std::unique_ptr<testing::DibSurface> surface_;
};

// Gives a test its own folder of pages, parent window, view and connected event sink. A test
// starts a navigation through Go or by window input; the view's events then arrive while messages
// are pumped, Record adds them to events_, and NextNavigation returns them once the navigation has
// ended.
class HtmlViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        pages_ = folder_.path() / L"pages";
        // Written beside the pages folder, not in it, so that the "../outside.html" link names a
        // file that does exist.
        folder_.WriteFile("outside.html", "<p>outside</p>");
        // Tests pick these links by position: 0 leads to the parent folder, 1 to the web and 2 to
        // b.html.
        Write("a.html",
              "<h1>Page A</h1><p><a href=\"../outside.html\">parent</a></p><p><a "
              "href=\"http://example.com/b.html\">web</a></p><p><a href=\"b.html\">bee</a></p>");
        Write("b.html", "<h2>Page B</h2><p>text</p>");
        Write("pic.html", "<p><img src=\"pic.png\"><img src=\"photo.jpg\"></p>");
        folder_.WriteFile("pages/photo.jpg", std::string(std::begin(kBluePhoto), std::end(kBluePhoto)));
        folder_.WriteFile("pages/pic.png", RedPicture());
        // The tag is never closed, so the parser refuses the page although the file can be read.
        Write("damaged.html", "<p>cut off <a href=\"x");
        std::string longPage = "<h1>Long</h1>";
        for (int i = 0; i < 120; ++i) longPage += "<p>Paragraph " + std::to_string(i) + " of the long page.</p>";
        Write("long.html", longPage);

        // The place on the screen matters: wheel and menu messages carry screen coordinates, and
        // the points used below, (700, 200) and (650, 100), must lie inside this window.
        parent_ = CreateWindowExW(0, L"STATIC", L"viewer test", WS_POPUP | WS_VISIBLE, 600, 40, 405, 500, nullptr,
                                  nullptr, nullptr, nullptr);
        ASSERT_NE(parent_, nullptr);
        IDispatch* view = nullptr;
        ASSERT_EQ(CreateHtmlView(parent_, &view, &window_), S_OK);
        view_ = comkit::ComPtr<IDispatch>::Adopt(view);
        sink_ = comkit::EventSink::Make(DIID_DWebBrowserEvents2);
        sink_->SetHandler([this](DISPID id, DISPPARAMS* params) { Record(id, params); });
        ASSERT_EQ(sink_->Connect(view_.Get()), S_OK);
    }
    void TearDown() override {
        // TearDown also runs when an assertion stopped SetUp halfway, hence the null checks. The
        // sink is disconnected before the view it listens to is released.
        if (sink_) sink_->Disconnect();
        view_.Reset();
        if (parent_) DestroyWindow(parent_);
    }

    void Write(const std::string& name, const std::string& text) { folder_.WriteFile("pages/" + name, text); }
    std::wstring Page(const wchar_t* name) const { return (pages_ / name).wstring(); }

    // Automation passes arguments last first, so the event's first parameter, the view, is at
    // cArgs - 1. The two complete events have the address at 0. NavigateError has five arguments:
    // cancel at 0, status at 1, frame at 2, address at 3 and the view at 4.
    void Record(DISPID id, DISPPARAMS* params) {
        Event event;
        event.id = id;
        const UINT urlIndex = id == kEventNavigateError ? 3 : 0;
        const UINT viewIndex = params->cArgs - 1;
        event.fromView = params->rgvarg[viewIndex].vt == VT_DISPATCH && params->rgvarg[viewIndex].pdispVal == view_.Get();
        const VARIANT& url = params->rgvarg[urlIndex];
        // The address is expected as a reference to a variant that holds a string. In any other
        // form url stays empty, and the comparison in the test fails.
        if (url.vt == (VT_VARIANT | VT_BYREF) && url.pvarVal->vt == VT_BSTR) event.url = url.pvarVal->bstrVal;
        if (id == kEventNavigateError) {
            event.status = params->rgvarg[1].pvarVal->lVal;
            // The answer is written through the caller's pointer and so must be set before the
            // handler returns.
            if (cancelErrors_) *params->rgvarg[0].pboolVal = VARIANT_TRUE;
        }
        events_.push_back(event);
    }

    HRESULT Navigate2(const std::wstring& location) {
        // The argument only borrows this string, which therefore has to live until Invoke has
        // returned.
        comkit::Bstr text(location);
        VARIANT argument{};
        argument.vt = VT_BSTR;
        argument.bstrVal = text.Get();
        DISPPARAMS params{&argument, nullptr, 1, 0};
        return view_->Invoke(kDispidNavigate2, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    }

    // Waits for the navigation's DocumentComplete (or, cancelled, its error).
    std::vector<Event> NextNavigation() {
        // Forgets what came before, so call this right after the input that starts a navigation,
        // before anything else pumps messages.
        events_.clear();
        EXPECT_TRUE(PumpUntil(
            [&] {
                // A cancelled error is not followed by DocumentComplete, so with cancelErrors_ set
                // the error itself ends the wait.
                return !events_.empty() && (events_.back().id == kEventDocumentComplete ||
                                            (cancelErrors_ && events_.back().id == kEventNavigateError));
            },
            5000));
        // The condition is never true, so this pumps for the full 30 ms. A stray event would land
        // in the returned list and break the tests' count.
        PumpUntil([] { return false; }, 30);  // nothing may follow
        return events_;
    }
    std::vector<Event> Go(const std::wstring& location) {
        events_.clear();
        EXPECT_EQ(Navigate2(location), S_OK);
        EXPECT_TRUE(events_.empty());  // events come after the call has returned
        return NextNavigation();
    }

    std::wstring LocationUrl() {
        // Asks by name, unlike Navigate2 above, which goes by dispatch id.
        testing::LateBound late(view_);
        return testing::TextOf(late.Get(L"LocationURL"));
    }

    // Takes client coordinates, as LinkPoints gives them, and sends press and release to the same
    // point.
    void Click(POINT point) {
        SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
        SendMessageW(window_, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    }
    // Pumps for up to 300 ms and stops early at the first event, so only the good outcome costs
    // the whole wait.
    bool NothingHappens() {
        events_.clear();
        PumpUntil([&] { return !events_.empty(); }, 300);
        return events_.empty();
    }
    int ScrollPosition() const {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_POS;
        GetScrollInfo(window_, SB_VERT, &info);
        return info.nPos;
    }

    // Declared first and so destroyed last: COM must still be running when the view and sink
    // pointers below are released.
    testing::ComApartment apartment_;
    TempFolder folder_;
    std::filesystem::path pages_;
    HWND parent_ = nullptr;
    HWND window_ = nullptr;
    comkit::ComPtr<IDispatch> view_;
    comkit::ComPtr<comkit::EventSink> sink_;
    std::vector<Event> events_;
    bool cancelErrors_ = false;
};

TEST_F(HtmlViewTest, DocumentWindowIsAChildOfTheParentWithItsOwnClass) {
    ASSERT_NE(window_, nullptr);
    EXPECT_EQ(GetParent(window_), parent_);
    char name[300] = {};
    GetClassNameA(window_, name, sizeof(name));
    EXPECT_STREQ(name, kDocumentWindowClassA);
    RECT client{};
    GetClientRect(parent_, &client);
    RECT own{};
    GetWindowRect(window_, &own);
    // The outer rectangle is compared, not the client area, which a scroll bar would make
    // narrower.
    EXPECT_EQ(own.right - own.left, client.right);
    EXPECT_EQ(own.bottom - own.top, client.bottom);
}

TEST_F(HtmlViewTest, TheSevenPropertiesKeepWhatIsSetByDispatchId) {
    const struct {
        DISPID id;
        const wchar_t* name;
    } properties[] = {{550, L"Offline"},   {551, L"Silent"},     {554, L"TheaterMode"}, {406, L"MenuBar"},
                      {403, L"StatusBar"}, {555, L"AddressBar"}, {407, L"FullScreen"}};
    // Automation wants the new value of a property as a named argument with the id
    // DISPID_PROPERTYPUT, so one argument is passed and one is named.
    auto put = [&](DISPID id, VARIANT value) {
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params{&value, &named, 1, 1};
        UINT bad = 99;
        return view_->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, &bad);
    };
    // Checks the type too: after a number has been put, the property must still read back as
    // VT_BOOL.
    auto get = [&](DISPID id) {
        comkit::Variant result;
        DISPPARAMS none{};
        EXPECT_EQ(view_->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
        EXPECT_EQ(result.get().vt, VT_BOOL);
        return result.get().boolVal;
    };
    for (const auto& property : properties) {
        SCOPED_TRACE(property.id);
        DISPID id = 0;
        // Name and number must lead to the same member, since a caller may use either.
        ASSERT_EQ(comkit::MemberId(view_.Get(), property.name, id), S_OK);
        EXPECT_EQ(id, property.id);
        EXPECT_EQ(put(property.id, comkit::BoolValue(true)), S_OK);
        EXPECT_EQ(get(property.id), VARIANT_TRUE);
        EXPECT_EQ(put(property.id, comkit::LongValue(0)), S_OK);  // converted like any automation value
        EXPECT_EQ(get(property.id), VARIANT_FALSE);
        comkit::Bstr notABool(L"perhaps");
        // Text that cannot be turned into a truth value is refused, and the property still reads
        // false afterwards.
        EXPECT_EQ(put(property.id, comkit::TextValue(notABool.Get())), DISP_E_TYPEMISMATCH);
        EXPECT_EQ(get(property.id), VARIANT_FALSE);
    }
    // Each property is its own: setting one leaves the others.
    EXPECT_EQ(put(551, comkit::BoolValue(true)), S_OK);
    EXPECT_EQ(get(550), VARIANT_FALSE);
    EXPECT_EQ(get(551), VARIANT_TRUE);
    DISPPARAMS none{};
    EXPECT_EQ(view_->Invoke(9999, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    DISPID unknown = 0;
    EXPECT_EQ(comkit::MemberId(view_.Get(), L"Document", unknown), DISP_E_UNKNOWNNAME);
}

TEST_F(HtmlViewTest, Navigate2ShowsThePageThenRaisesNavigateCompleteAndDocumentComplete) {
    const std::vector<Event> events = Go(Page(L"pic.html"));
    ASSERT_EQ(events.size(), 2u);
    // The order is fixed: NavigateComplete2 comes first and DocumentComplete ends the navigation.
    EXPECT_EQ(events[0].id, kEventNavigateComplete2);
    EXPECT_EQ(events[1].id, kEventDocumentComplete);
    for (const Event& event : events) {
        EXPECT_EQ(event.url, Page(L"pic.html"));
        EXPECT_TRUE(event.fromView);
    }
    EXPECT_EQ(LocationUrl(), Page(L"pic.html"));
    // The PNG picture is decoded and drawn at the page's top-left margin.
    const Snapshot shot(window_);
    // The 8-pixel PNG sits on the line's bottom, beside the 16-pixel JPEG
    // (lossy: blue enough).
    EXPECT_EQ(shot.At(12 + 4, 12 + 12), RGB(255, 0, 0));
    // The line is 16 rows high, 12 to 27, and the small picture takes the lower half, 20 to 27.
    // Row 24 is therefore red, while row 16 is bare page above it.
    EXPECT_EQ(shot.At(12 + 4, 12 + 4), RGB(255, 255, 255));
    // The JPEG starts at x = 20, where the PNG ends, so (28, 20) is its centre.
    const COLORREF photo = shot.At(12 + 8 + 8, 12 + 8);
    EXPECT_LT(GetRValue(photo), 40);
    EXPECT_LT(GetGValue(photo), 40);
    EXPECT_GT(GetBValue(photo), 215);
    EXPECT_EQ(shot.At(4, 4), RGB(255, 255, 255));

    // A "file:" address names the same page.
    std::wstring address = L"file:///" + Page(L"b.html");
    for (wchar_t& c : address)
        if (c == L'\\') c = L'/';
    const std::vector<Event> again = Go(address);
    ASSERT_EQ(again.size(), 2u);
    // The event repeats the address as it was given, not the path it was resolved to.
    EXPECT_EQ(again[1].url, address);
    EXPECT_GT(Snapshot(window_).InkPixels(), 0);
}

// Four pictures of the largest file length take all a page may read: the
// fifth keeps its empty frame and the page still shows.
TEST_F(HtmlViewTest, APagePastWhatItsPicturesMayReadShowsFramesForTheRest) {
    std::string page = "<p>";
    for (int i = 1; i <= 5; ++i) {
        const std::string name = "large" + std::to_string(i) + ".png";
        folder_.WriteFile("pages/" + name, RedPicture(kLargestPictureFile));
        // The size is written into the tag, so the fifth picture's frame has its 8 x 8 place
        // without the file being read.
        page += "<img src=\"" + name + "\" width=\"8\" height=\"8\">";
    }
    Write("large.html", page + "</p>");
    const std::vector<Event> events = Go(Page(L"large.html"));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].id, kEventDocumentComplete);
    const Snapshot shot(window_);
    // Side by side on one line from the top-left margin, 8 pixels each: four
    // pictures, then the frame.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(shot.At(12 + 8 * i + 4, 12 + 4), RGB(255, 0, 0)) << "picture " << i + 1;
    // The frame begins at x = 44. Its left edge has the rule colour, and four pixels further in
    // the page shows through, so it is an outline and not a filled box.
    const int frameLeft = 12 + 4 * 8;
    EXPECT_EQ(shot.At(frameLeft, 12 + 4), kRuleColour);
    EXPECT_EQ(shot.At(frameLeft + 4, 12 + 4), RGB(255, 255, 255));
}

TEST_F(HtmlViewTest, AMissingOrDamagedPageShowsTheErrorPageAfterNavigateError) {
    struct Case {
        const wchar_t* name;
        HRESULT status;
    };
    // The two failures must be told apart: the first file does not exist, the second does but is
    // refused by the parser.
    for (const Case& c : {Case{L"missing.html", INET_E_RESOURCE_NOT_FOUND},
                          Case{L"damaged.html", INET_E_DATA_NOT_AVAILABLE}}) {
        const std::vector<Event> events = Go(Page(c.name));
        // The error was not cancelled, so the error page is shown like any other page and raises
        // both complete events after NavigateError.
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[0].id, kEventNavigateError);
        EXPECT_EQ(events[0].status, c.status);
        EXPECT_EQ(events[0].url, Page(c.name));
        EXPECT_TRUE(events[0].fromView);
        EXPECT_EQ(events[1].id, kEventNavigateComplete2);
        EXPECT_EQ(events[2].id, kEventDocumentComplete);
        // The location is that of the page asked for, although the error page is what the window
        // shows.
        EXPECT_EQ(LocationUrl(), Page(c.name));
        EXPECT_GT(Snapshot(window_).InkPixels(), 200);  // the error page's heading and text
    }
}

TEST_F(HtmlViewTest, ACancelledErrorKeepsThePageShownBefore) {
    Go(Page(L"pic.html"));
    // From here on Record cancels errors, and NextNavigation accepts the error as the end of the
    // navigation.
    cancelErrors_ = true;
    const std::vector<Event> events = Go(Page(L"missing.html"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, kEventNavigateError);
    // Neither the location nor the pixels may change: (16, 24) is still inside the red picture of
    // the earlier page.
    EXPECT_EQ(LocationUrl(), Page(L"pic.html"));
    EXPECT_EQ(Snapshot(window_).At(16, 24), RGB(255, 0, 0));
}

TEST_F(HtmlViewTest, AFolderListsItsPagesAndItsLinksLeadToThem) {
    const std::vector<Event> events = Go(pages_.wstring());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].id, kEventDocumentComplete);
    const std::vector<POINT> links = Snapshot(window_).LinkPoints();
    // a, b, damaged, long, pic: pages only, not the picture.
    ASSERT_EQ(links.size(), 5u);
    // The list runs in the order a, b, damaged, long, pic, so index 1 is b.html.
    Click(links[1]);
    const std::vector<Event> followed = NextNavigation();
    ASSERT_EQ(followed.size(), 2u);
    EXPECT_EQ(followed[0].url, Page(L"b.html"));

    // Written with its closing backslash (a page path with no page name), the
    // folder is listed just the same.
    const std::vector<Event> again = Go(pages_.wstring() + L"\\");
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].id, kEventNavigateComplete2);
    EXPECT_EQ(Snapshot(window_).LinkPoints().size(), 5u);
}

TEST_F(HtmlViewTest, ALeftClickFollowsOnlyALinkToAPageOfTheSameFolder) {
    Go(Page(L"a.html"));
    const std::vector<POINT> links = Snapshot(window_).LinkPoints();
    ASSERT_EQ(links.size(), 3u);
    // Shows that no event is still on its way, so the silence after the clicks below is due to the
    // clicks.
    EXPECT_TRUE(NothingHappens());
    Click(links[0]);  // ../outside.html exists, but lies outside the folder
    EXPECT_TRUE(NothingHappens());
    Click(links[1]);  // a web address
    EXPECT_TRUE(NothingHappens());
    // A press on a link and a release elsewhere is no click.
    SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(links[2].x, links[2].y));
    // Released 60 pixels lower, well off the link's line.
    SendMessageW(window_, WM_LBUTTONUP, 0, MAKELPARAM(links[2].x, links[2].y + 60));
    EXPECT_TRUE(NothingHappens());
    // The same link does work with a proper click, which shows that the points are right and the
    // earlier clicks were refused, not missed.
    Click(links[2]);
    const std::vector<Event> followed = NextNavigation();
    ASSERT_EQ(followed.size(), 2u);
    EXPECT_EQ(followed[1].url, Page(L"b.html"));
    EXPECT_EQ(LocationUrl(), Page(L"b.html"));
}

TEST_F(HtmlViewTest, TheWheelAndTheScrollBarScrollTheLongPage) {
    Go(Page(L"long.html"));
    const Snapshot top(window_);
    EXPECT_EQ(ScrollPosition(), 0);
    // A negative delta turns the wheel towards the user and moves down the page. The point is in
    // screen coordinates, inside the window.
    SendMessageW(window_, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(700, 200));
    const int afterWheel = ScrollPosition();
    EXPECT_GT(afterWheel, 0);
    SendMessageW(window_, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_GT(ScrollPosition(), afterWheel);
    SendMessageW(window_, WM_VSCROLL, SB_BOTTOM, 0);
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(window_, SB_VERT, &info));
    // The last position a scroll bar with a page size can reach: with nMax 2999 and nPage 500 it
    // is 2500, where the final 500 rows fill the window.
    EXPECT_EQ(info.nPos, info.nMax - static_cast<int>(info.nPage) + 1);
    EXPECT_GT(info.nMax, 1000);
    // 250 notches of 120 make 30000, which still fits the signed 16 bits of the delta; a sum above
    // 32767 would turn negative. The position must stop at 0.
    SendMessageW(window_, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(WHEEL_DELTA * 250)), MAKELPARAM(700, 200));
    EXPECT_EQ(ScrollPosition(), 0);
    SendMessageW(window_, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(700, 200));
    const Snapshot scrolled(window_);
    // Compares the top left part of both pictures, since a moved scroll bar alone would not prove
    // that the page was drawn at its new place.
    int differing = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x) differing += top.At(x, y) != scrolled.At(x, y);
    EXPECT_GT(differing, 50);
}

TEST_F(HtmlViewTest, ANewPageTakesTheFocusFromItsHostOnly) {
    SetFocus(parent_);
    ASSERT_EQ(GetFocus(), parent_);
    Go(Page(L"a.html"));
    // The host's own window had the focus, so the new page may take it, and the keys then reach
    // the page.
    EXPECT_EQ(GetFocus(), window_);
    // A focus elsewhere in the program stays where it is.
    // (a sibling of the view in the same window: focus moves at once, with no
    // activation of another top-level window to wait for)
    HWND other = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, parent_, nullptr, nullptr,
                                 nullptr);
    ASSERT_NE(other, nullptr);
    SetFocus(other);
    Go(Page(L"b.html"));
    EXPECT_EQ(GetFocus(), other);
    DestroyWindow(other);
}

TEST_F(HtmlViewTest, BackspaceGoesBackAndF5Reloads) {
    Go(Page(L"a.html"));
    Go(Page(L"b.html"));
    SendMessageW(window_, WM_KEYDOWN, VK_BACK, 0);
    std::vector<Event> events = NextNavigation();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].url, Page(L"a.html"));
    // A reload is a full navigation with both complete events. It must not add to the history,
    // which the last step checks: after going back and reloading, Backspace finds nothing earlier.
    SendMessageW(window_, WM_KEYDOWN, VK_F5, 0);
    events = NextNavigation();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].id, kEventNavigateComplete2);
    EXPECT_EQ(events[1].url, Page(L"a.html"));
    SendMessageW(window_, WM_KEYDOWN, VK_BACK, 0);  // nothing before a.html
    EXPECT_TRUE(NothingHappens());
}

// The context menu, read while it is open and answered from a timer.
struct OpenMenu {
    // Both lists run in menu order, so one index names the same item in each.
    std::vector<std::wstring> items;
    std::vector<bool> enabled;
    UINT pickKey = 0;  // VK_DOWN presses before Return; 0 closes the menu
};
// A timer procedure gets no pointer of the caller's, so the record is reached through this global.
// It must be set before the timer starts and stay valid while the menu is open.
OpenMenu* g_menu = nullptr;

// Runs from the menu's own message loop while the test waits inside SendMessageW. It finds the
// popup by the system's menu class, notes its items, then closes the menu or picks from it.
void CALLBACK ReadOpenMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND popup = FindWindowW(L"#32768", nullptr);
    // The menu is not up yet: the timer is left running and tries again at its next tick.
    if (!popup || !IsWindowVisible(popup)) return;
    KillTimer(nullptr, timer);
    HMENU menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[64] = {};
        GetMenuStringW(menu, i, text, 64, MF_BYPOSITION);
        g_menu->items.push_back(text);
        g_menu->enabled.push_back(!(GetMenuState(menu, i, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)));
    }
    if (g_menu->pickKey == 0) {
        EndMenu();
        return;
    }
    // The keys are posted, not sent, because the menu reads its keyboard input from the message
    // queue in its own loop.
    for (UINT i = 0; i < g_menu->pickKey; ++i) PostMessageW(popup, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 0);
}

TEST_F(HtmlViewTest, TheContextMenuOffersBackAndReload) {
    Go(Page(L"a.html"));
    OpenMenu first;
    g_menu = &first;
    // Must start before the message below, which does not return until the menu has closed;
    // without the timer nothing would close it.
    SetTimer(nullptr, 0, 30, ReadOpenMenu);
    SendMessageW(window_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window_), MAKELPARAM(650, 100));
    EXPECT_EQ(first.items, (std::vector<std::wstring>{L"Back", L"Reload"}));
    EXPECT_EQ(first.enabled, (std::vector<bool>{false, true}));  // nothing to go back to yet

    Go(Page(L"b.html"));
    OpenMenu second;
    // One press of Down selects Back, and Return then chooses it.
    second.pickKey = 1;  // the first enabled item: Back
    g_menu = &second;
    SetTimer(nullptr, 0, 30, ReadOpenMenu);
    SendMessageW(window_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window_), MAKELPARAM(650, 100));
    EXPECT_EQ(second.enabled, (std::vector<bool>{true, true}));
    const std::vector<Event> events = NextNavigation();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].url, Page(L"a.html"));
    // The records are locals of this test, so the global must not keep pointing at one.
    g_menu = nullptr;
}

// A host may filter the document window by replacing its window procedure
// with an ANSI one (as the help panel does); the window must keep working
// through CallWindowProcA for everything the filter passes.
WNDPROC g_previous = nullptr;

// Answers the menu, key and right button messages itself and passes the rest on. What
// SetWindowLongPtrA returned may be a handle and not a plain address, so it has to be called
// through CallWindowProcA.
LRESULT CALLBACK SwallowingFilter(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CONTEXTMENU: case WM_KEYDOWN: case WM_KEYUP: case 0x108: case WM_INITMENU: case WM_INITMENUPOPUP:
        case WM_RBUTTONDOWN: case WM_RBUTTONUP:
            return 0;
    }
    return CallWindowProcA(g_previous, window, message, wParam, lParam);
}

TEST_F(HtmlViewTest, BehindAnAnsiFilterTheWheelAndLinksStillWork) {
    Go(Page(L"long.html"));
    g_previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SwallowingFilter)));
    ASSERT_NE(g_previous, nullptr);
    // Without the filter F5 would reload the page and raise events, and the menu would open and
    // hold up the test.
    SendMessageW(window_, WM_KEYDOWN, VK_F5, 0);
    SendMessageW(window_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window_), MAKELPARAM(650, 100));
    EXPECT_TRUE(NothingHappens());
    // The wheel and the left button are not in the filter's list, so they must still reach the
    // view through the ANSI call.
    SendMessageW(window_, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(700, 200));
    EXPECT_GT(ScrollPosition(), 0);
    Go(Page(L"a.html"));
    const std::vector<POINT> links = Snapshot(window_).LinkPoints();
    ASSERT_EQ(links.size(), 3u);
    Click(links[2]);
    const std::vector<Event> followed = NextNavigation();
    ASSERT_EQ(followed.size(), 2u);
    EXPECT_EQ(followed[1].url, Page(L"b.html"));
    SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous));
}

TEST_F(HtmlViewTest, AHandlerMayReleaseTheViewDuringAnEvent) {
    // Replaces Record for this test. It notes only the id and then, in the middle of the view's
    // own call, gives up the connection and the view.
    sink_->SetHandler([this](DISPID id, DISPPARAMS*) {
        Event event;
        event.id = id;
        events_.push_back(event);
        if (id == kEventNavigateComplete2) {
            sink_->Disconnect();
            view_.Reset();  // the last reference: the window goes with it
        }
    });
    // Calls Navigate2 and not Go, because Go waits for a DocumentComplete that will not be heard
    // here.
    ASSERT_EQ(Navigate2(Page(L"a.html")), S_OK);
    // The window's disappearance is the sign that the view was really released; the pumping after
    // it gives late events time to show up.
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(window_); }, 5000));
    PumpUntil([] { return false; }, 100);
    ASSERT_EQ(events_.size(), 1u);  // the disconnected sink hears nothing more
    EXPECT_EQ(events_[0].id, kEventNavigateComplete2);
}

TEST_F(HtmlViewTest, Navigate2RefusesMissingAddressesAndTheViewOutlivesItsWindow) {
    DISPPARAMS none{};
    EXPECT_EQ(view_->Invoke(kDispidNavigate2, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              DISP_E_BADPARAMCOUNT);
    // An empty address is refused at once with another code than a missing argument, and no
    // navigation starts.
    EXPECT_EQ(Navigate2(L""), E_INVALIDARG);
    // Destroying the parent takes the view's child window with it. The handle is cleared so that
    // TearDown does not destroy it a second time.
    DestroyWindow(parent_);
    parent_ = nullptr;
    // The object itself is still held by view_, so the call must return an error and must not
    // touch the window that is gone.
    EXPECT_EQ(Navigate2(Page(L"a.html")), E_UNEXPECTED);
    EXPECT_TRUE(NothingHappens());
}

}  // namespace
}  // namespace veltrane::htmlview
