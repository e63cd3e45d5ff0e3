// TooltipObject as the drawn controls use it: settings kept before the
// window exists and brought to it by Create, later changes forwarded where
// the platform allows, the one tool of the owner window, Destroy and re-Create.
#include "tests/common/common_library_fixture.h"

#include "CommonFuncs.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

using namespace veltrane::testing;

namespace {

// A top-level window that stays hidden, as it is made without WS_VISIBLE. It serves the tests as
// the tooltip's owner and as its one tool.
class OwnerWindow {
public:
    OwnerWindow() {
        window_ = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    }
    ~OwnerWindow() { DestroyWindow(window_); }
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;
    HWND get() const { return window_; }
    // Window handles have 32 significant bits even in a 64-bit process, so they fit a LONG.
    // Window() below widens the number back with its sign.
    LONG value() const { return static_cast<LONG>(reinterpret_cast<LONG_PTR>(window_)); }

private:
    HWND window_;
};

class TooltipTest : public CommonLibraryTest {
protected:
    void SetUp() override {
        CommonLibraryTest::SetUp();
        // The object is made together with the fixture, before SetUp runs. A failed creation is
        // fatal here, so the test body is skipped.
        ASSERT_TRUE(tip.created()) << std::hex << tip.creation();
    }
    HWND Window() { return reinterpret_cast<HWND>(static_cast<LONG_PTR>(LongOf(tip.Get(L"hwnd")))); }
    // Success shows in the HRESULT, as the returned boolean is false even when the window was
    // made.
    void Create(bool trackable = false) {
        comkit::Variant result = tip.Call(L"Create", {LongArgument(owner.value()), BoolArgument(trackable)});
        EXPECT_HRESULT_SUCCEEDED(tip.lastResult());
        EXPECT_FALSE(BoolOf(result)) << "Create gives false in every case";
    }
    void PutText(const wchar_t* property, const wchar_t* text) {
        comkit::Bstr value(text);
        EXPECT_HRESULT_SUCCEEDED(tip.Put(property, BstrArgument(value.Get())));
    }
    // The one tool of the tooltip window, with its text.
    std::string ToolText() {
        char text[256] = {};
        TTTOOLINFOA tool{};
        // The V2 size leaves out the last member of the structure, which older versions of the
        // common controls reject.
        tool.cbSize = TTTOOLINFOA_V2_SIZE;
        // Index 0 asks for the first tool. The call fills in the owner and id by which
        // TTM_GETTEXTA then finds the same tool, so the order matters. The text pointer is still
        // null here and gets its buffer afterwards.
        if (!SendMessageA(Window(), TTM_ENUMTOOLSA, 0, reinterpret_cast<LPARAM>(&tool))) return "<no tool>";
        tool.lpszText = text;
        SendMessageA(Window(), TTM_GETTEXTA, sizeof(text), reinterpret_cast<LPARAM>(&tool));
        return text;
    }

    // Declared before the object, so it is destroyed after it: the tooltip goes while its owner
    // window still exists.
    OwnerWindow owner;
    LateBound tip{L"CommonFuncs.TooltipObject"};
};

}  // namespace

TEST_F(TooltipTest, NewObjectHasItsDefaultsAndNoWindow) {
    EXPECT_EQ(LongOf(tip.Get(L"DelayTime")), 200);
    EXPECT_EQ(LongOf(tip.Get(L"VisibleTime")), 5000);
    EXPECT_EQ(LongOf(tip.Get(L"MaxTipWidth")), 0);
    EXPECT_EQ(LongOf(tip.Get(L"hwnd")), 0);
    EXPECT_FALSE(BoolOf(tip.Get(L"IsShown")));
    // Show and Hide before Create reach no window and fail nothing.
    tip.Call(L"Show");
    EXPECT_HRESULT_SUCCEEDED(tip.lastResult());
    // The flag records the call to Show, not a visible window, as there is none yet.
    EXPECT_TRUE(BoolOf(tip.Get(L"IsShown")));
    tip.Call(L"Hide");
    EXPECT_FALSE(BoolOf(tip.Get(L"IsShown")));
}

TEST_F(TooltipTest, CreateBringsTheStoredSettingsToANewWindow) {
    PutText(L"TipText", L"Starts a scan");
    // 400 and 7000 differ from the defaults 200 and 5000, so finding them in the window proves
    // that Create passed the stored values on.
    tip.Put(L"DelayTime", LongArgument(400));
    tip.Put(L"VisibleTime", LongArgument(7000));
    Create();
    HWND window = Window();
    ASSERT_TRUE(IsWindow(window));
    char className[64] = {};
    GetClassNameA(window, className, sizeof(className));
    EXPECT_STREQ(className, "tooltips_class32");
    // The mask keeps the low style bits. 0x01 | 0x02 = 0x03 also shows that TTS_BALLOON (0x40) is
    // off by default.
    EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & 0xFF, TTS_ALWAYSTIP | TTS_NOPREFIX);
    EXPECT_EQ(SendMessageA(window, TTM_GETTOOLCOUNT, 0, 0), 1);
    EXPECT_EQ(ToolText(), "Starts a scan");
    EXPECT_EQ(SendMessageA(window, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 7000);
    EXPECT_EQ(SendMessageA(window, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 400);
    TTTOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    ASSERT_TRUE(SendMessageA(window, TTM_ENUMTOOLSA, 0, reinterpret_cast<LPARAM>(&tool)));
    EXPECT_EQ(tool.uId, reinterpret_cast<UINT_PTR>(owner.get()));
    // TTF_IDISHWND makes the id a window handle, and TTF_SUBCLASS lets the tooltip watch that
    // window's mouse messages itself. TTF_TRACK is in the mask to show that it stays off without
    // the trackable argument.
    EXPECT_EQ(tool.uFlags & (TTF_IDISHWND | TTF_SUBCLASS | TTF_TRACK), static_cast<UINT>(TTF_IDISHWND | TTF_SUBCLASS));
}

TEST_F(TooltipTest, TrackableAndCentredToolFlags) {
    tip.Put(L"Centered", BoolArgument(true));
    Create(true);
    TTTOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    ASSERT_TRUE(SendMessageA(Window(), TTM_ENUMTOOLSA, 0, reinterpret_cast<LPARAM>(&tool)));
    // 0xB3 is TTF_IDISHWND 0x01, TTF_CENTERTIP 0x02, TTF_SUBCLASS 0x10, TTF_TRACK 0x20 and
    // TTF_ABSOLUTE 0x80 added up.
    EXPECT_EQ(tool.uFlags & 0xFF, 0xB3u);
}

TEST_F(TooltipTest, TipTextAfterCreateUpdatesTheShownText) {
    PutText(L"TipText", L"first");
    Create();
    PutText(L"TipText", L"second");
    EXPECT_EQ(ToolText(), "second");
    EXPECT_EQ(TextOf(tip.Get(L"TipText")), L"second");
}

TEST_F(TooltipTest, BalloonStyleWaitsForTheNextCreate) {
    Create();
    tip.Put(L"Style", LongArgument(1));
    EXPECT_EQ(GetWindowLongW(Window(), GWL_STYLE) & TTS_BALLOON, 0);
    // The old handle is read before the second Create, after which the object reports the new
    // window.
    HWND first = Window();
    Create();
    EXPECT_FALSE(IsWindow(first)) << "Create again destroys the old window";
    EXPECT_EQ(GetWindowLongW(Window(), GWL_STYLE) & TTS_BALLOON, TTS_BALLOON);
}

TEST_F(TooltipTest, ColoursReachAnExistingWindow) {
    Create();
    tip.Put(L"BackColor", LongArgument(static_cast<LONG>(RGB(255, 255, 200))));
    tip.Put(L"ForeColor", LongArgument(static_cast<LONG>(RGB(10, 20, 30))));
    // The two colours differ, so a mix-up of background and text would show. A COLORREF leaves its
    // top byte zero, so the trip through LONG keeps it positive.
    EXPECT_EQ(static_cast<COLORREF>(SendMessageA(Window(), TTM_GETTIPBKCOLOR, 0, 0)), RGB(255, 255, 200));
    EXPECT_EQ(static_cast<COLORREF>(SendMessageA(Window(), TTM_GETTIPTEXTCOLOR, 0, 0)), RGB(10, 20, 30));
    EXPECT_EQ(LongOf(tip.Get(L"BackColor")), static_cast<LONG>(RGB(255, 255, 200)));
}

TEST_F(TooltipTest, DestroyRemovesTheWindowButKeepsTheShownFlag) {
    Create(true);
    tip.Call(L"Show");
    HWND window = Window();
    tip.Call(L"Destroy");
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(LongOf(tip.Get(L"hwnd")), 0);
    // Destroy resets the handle but not this flag, so IsShown can be true with no window.
    EXPECT_TRUE(BoolOf(tip.Get(L"IsShown")));
}

TEST_F(TooltipTest, ReleasingTheObjectDestroysItsWindow) {
    Create();
    // The handle must be taken now, as the object cannot be asked for it after Release.
    HWND window = Window();
    ASSERT_TRUE(IsWindow(window));
    tip.Release();
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(TooltipTest, TitleAndPropertiesReadBackAsStored) {
    PutText(L"Title", L"Info");
    // The number packs 100 (0x64) into the high word and 50 (0x32) into the low word, and must
    // come back whole.
    tip.Put(L"TopLeftCorner", LongArgument(0x00640032));
    tip.Put(L"MaxTipWidth", LongArgument(350));
    EXPECT_EQ(TextOf(tip.Get(L"Title")), L"Info");
    EXPECT_EQ(LongOf(tip.Get(L"TopLeftCorner")), 0x00640032);
    EXPECT_EQ(LongOf(tip.Get(L"MaxTipWidth")), 350);
    EXPECT_EQ(LongOf(tip.Get(L"Icon")), 0);
    Create();  // sends the title although no icon is set
    tip.Put(L"Icon", LongArgument(2));
    EXPECT_EQ(LongOf(tip.Get(L"Icon")), 2);
}
