// The quick-settings panel the icon opens, in this process: opened once by
// a click, disabled while it fades in and slides up (the fade stepped by the
// test, or run by its own timer and waited for to its reported end), placed just clear of
// the taskbar at each edge, its band and texts read back, its switches
// writing the settings and the hosts block at once and showing the stored
// settings while open, its close button fading it out.
#include "background/program/frm_pop.h"
#include "libs/forms/twips.h"
#include "tests/background/drovask_face_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/settings_key.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace veltrane::testing {
namespace {

using background::FrmPop;

constexpr char kBlockBegin[] = "#--------------------------SiteBlockBoundEx_v51.2.1.256\r\n";

BOOL CALLBACK CountPanel(HWND window, LPARAM counter) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wstring(name) == L"Veltrane.Drovask.FrmPop") ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

int PanelWindows() {
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountPanel, reinterpret_cast<LPARAM>(&count));
    return count;
}

BYTE Alpha(HWND window) {
    BYTE alpha = 0;
    DWORD flags = 0;
    GetLayeredWindowAttributes(window, nullptr, &alpha, &flags);
    return alpha;
}

class QuickPanelTest : public DrovaskFaceTest {
protected:
    // A click on the icon, handled at once (the shell's message sent rather
    // than posted): the panel is open, and no tick of its fade has run, for
    // no message ran since.
    void ClickIcon(LPARAM button = WM_LBUTTONDOWN) {
        SendMessageW(form_->tray()->window(), 0x200, 100, button);
        ASSERT_NE(form_->panel(), nullptr);
    }
    // Stops the panel's own fade timer: the fade moves only when the test
    // steps it, however slow the machine. Each fade the panel starts sets
    // the timer again.
    void HoldFade() { ::KillTimer(form_->panel()->Window(), FrmPop::kFadeTimer); }
    static void StepFade(FrmPop& panel) { SendMessageW(panel.Window(), WM_TIMER, FrmPop::kFadeTimer, 0); }
    // Steps the held fade-in until the panel reports its end; the ticks it took.
    static int StepFadeInToItsEnd(FrmPop& panel) {
        int ticks = 0;
        for (; panel.fading() && ticks < 100; ++ticks) {
            EXPECT_FALSE(IsWindowEnabled(panel.Window())) << "input during the fade, tick " << ticks;
            StepFade(panel);
        }
        return ticks;
    }
    // The panel opened by a click and fully shown, its fade stepped through.
    FrmPop& OpenShown() {
        ClickIcon();
        HoldFade();
        FrmPop& panel = *form_->panel();
        EXPECT_EQ(StepFadeInToItsEnd(panel), 8);
        return panel;
    }
    void Press(const wchar_t* name) {
        HWND control = form_->panel()->Control(name)->Window();
        // The switches click only under the cursor.
        RECT r{};
        GetWindowRect(control, &r);
        SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }
    std::string Hosts() const { return ReadWholeFile(windows_.hosts()); }
    // Whether the open panel's switch shows its setting on.
    bool SwitchOn(const wchar_t* name) const {
        comkit::Variant v;
        EXPECT_HRESULT_SUCCEEDED(form_->panel()->Control(name)->Get(L"Value", &v.get()));
        return v.get().boolVal != VARIANT_FALSE;
    }
};

TEST_F(QuickPanelTest, AClickOpensThePanelOnceDisabledUntilFullyShown) {
    LoadForm();
    ClickIcon();
    HoldFade();
    FrmPop& panel = *form_->panel();
    EXPECT_FALSE(IsWindowEnabled(panel.Window())) << "no input while it fades in";
    EXPECT_EQ(Alpha(panel.Window()), 0);
    // A right press opens it too; a panel already open is only brought forward.
    ClickIcon(WM_RBUTTONDOWN);
    EXPECT_EQ(PanelWindows(), 1);
    EXPECT_EQ(form_->panel(), &panel);

    // Disabled at every tick of the fade-in (30 a tick up to 240).
    EXPECT_EQ(StepFadeInToItsEnd(panel), 8);
    EXPECT_TRUE(IsWindowEnabled(panel.Window()));
    EXPECT_EQ(Alpha(panel.Window()), 255);
    EXPECT_TRUE(panel.closing()) << "the next fade goes out";
    EXPECT_EQ(panel.opacity(), 240);
    EXPECT_TRUE(GetWindowLongPtrW(panel.Window(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(PanelWindows(), 1);
}

// The shown panel sits 30 twips in from the screen's right edge and, after
// its slide, 20 twips above the 30-twip margin: 50 twips (3 pixels) clear of
// a taskbar at the bottom; at the left or top edge it takes the plain corner.
TEST_F(QuickPanelTest, ThePanelSlidesUpToItsCornerClearOfTheTaskbarAtEachEdge) {
    const SIZE screen = ScreenSize();
    const struct {
        UINT edge;
        RECT taskbar;
        int rightGap;   // pixels between the panel's right edge and the screen's
        int bottomGap;  // between its bottom edge and the screen's
    } cases[] = {
        {ABE_BOTTOM, {0, screen.cy - 40, screen.cx, screen.cy}, 2, 40 + 3},
        {ABE_RIGHT, {screen.cx - 60, 0, screen.cx, screen.cy}, 60 + 2, 3},
        {ABE_TOP, {0, 0, screen.cx, 30}, 2, 3},
        {ABE_LEFT, {0, 0, 50, screen.cy}, 2, 3},
    };
    LoadForm();
    for (const auto& c : cases) {
        taskbar_ = {c.edge, c.taskbar};
        ClickIcon();
        FrmPop& panel = *form_->panel();
        RECT start{};
        GetWindowRect(panel.Window(), &start);
        // The panel's own timer runs the fade here; the panel reports its end.
        // The bound only ends the wait for a fade that never ends.
        ASSERT_TRUE(WaitWhilePumping([&] { return !panel.fading(); }, 60000)) << c.edge;
        RECT shown{};
        GetWindowRect(panel.Window(), &shown);
        EXPECT_EQ(shown.right - shown.left, forms::TwipsToPixelsX(FrmPop::kWidthTwips)) << c.edge;
        EXPECT_EQ(screen.cx - shown.right, c.rightGap) << c.edge;
        EXPECT_EQ(screen.cy - shown.bottom, c.bottomGap) << c.edge;
        // It started 100 twips below the corner (7 pixels) and rose 8 x 15
        // twips to 20 twips above it.
        EXPECT_EQ(start.top - shown.top, 8) << c.edge;

        panel.CloseButtonClick();
        ASSERT_TRUE(WaitWhilePumping([&] { return form_->panel() == nullptr; }, 60000)) << c.edge;
        EXPECT_EQ(PanelWindows(), 0);
    }
}

TEST_F(QuickPanelTest, TheCloseButtonFadesItOutAndTheNextOpeningFadesFromFive) {
    LoadForm();
    FrmPop& panel = OpenShown();
    Press(L"BtnCob2");
    HoldFade();
    EXPECT_FALSE(IsWindowEnabled(panel.Window()));
    EXPECT_TRUE(panel.fading());
    std::vector<int> alphas;
    for (int tick = 0; form_->panel() && tick < 100; ++tick) {
        StepFade(panel);
        if (form_->panel()) alphas.push_back(Alpha(panel.Window()));
    }
    EXPECT_EQ(alphas, (std::vector<int>{210, 180, 150, 120, 90, 60, 30})) << "then it unloads at 5";
    EXPECT_EQ(form_->panel(), nullptr);
    EXPECT_EQ(panel.opacity(), 5);
    EXPECT_FALSE(panel.closing());

    // The form's variables outlive the unload: the next fade starts at 5.
    ClickIcon();
    HoldFade();
    EXPECT_EQ(form_->panel()->opacity(), 5);
    EXPECT_EQ(StepFadeInToItsEnd(*form_->panel()), 8);
    EXPECT_EQ(form_->panel()->opacity(), 240);
}

// Tick by tick (the timer's own ticks stopped, each tick sent at once): the
// fade-in runs 30, 60 ... 240 and raises the panel 15 twips (a pixel) a
// tick; at 240 it is shown at 255 and enabled; the fade-out runs back down
// to 5, lowering it again, and unloads.
TEST_F(QuickPanelTest, TheFadeAndTheSlideStepByStep) {
    background::BackgroundSettings settings;
    background::PanelHost host;
    host.settings = [&settings]() -> const background::BackgroundSettings& { return settings; };
    host.taskbar = [] { return forms::TaskbarPosition{ABE_LEFT, {}}; };
    FrmPop panel(std::move(host));
    ASSERT_TRUE(panel.Open());
    const HWND window = panel.Window();
    ::KillTimer(window, FrmPop::kFadeTimer);
    const auto top = [&] {
        RECT r{};
        GetWindowRect(window, &r);
        return r.top;
    };
    const LONG start = top();
    EXPECT_EQ(start, ScreenSize().cy - 200 - 2 + 7) << "100 twips below the corner";
    EXPECT_EQ(Alpha(window), 0);
    for (int tick = 1; tick <= 8; ++tick) {
        EXPECT_FALSE(IsWindowEnabled(window)) << tick;
        SendMessageW(window, WM_TIMER, FrmPop::kFadeTimer, 0);
        EXPECT_EQ(panel.opacity(), 30 * tick) << tick;
        EXPECT_EQ(Alpha(window), tick < 8 ? 30 * tick : 255) << tick;
    }
    EXPECT_EQ(top(), start - 8) << "20 twips (a pixel) above the corner";
    EXPECT_TRUE(IsWindowEnabled(window));
    EXPECT_TRUE(panel.closing());

    panel.CloseButtonClick();
    ::KillTimer(window, FrmPop::kFadeTimer);
    EXPECT_FALSE(IsWindowEnabled(window));
    for (int tick = 1; tick <= 7; ++tick) {
        SendMessageW(window, WM_TIMER, FrmPop::kFadeTimer, 0);
        EXPECT_EQ(panel.opacity(), 240 - 30 * tick) << tick;
        EXPECT_TRUE(panel.Loaded()) << tick;
    }
    SendMessageW(window, WM_TIMER, FrmPop::kFadeTimer, 0);
    EXPECT_EQ(panel.opacity(), 5);
    EXPECT_FALSE(panel.Loaded());
}

// Each switch writes its setting at once; the site switches also rewrite the
// hosts block at once, with the ad blocker first and parental control second.
TEST_F(QuickPanelTest, SwitchesWriteTheSettingAndTheSiteBlockAtOnce) {
    {
        std::ofstream hosts(windows_.hosts(), std::ios::binary);
        hosts << "127.0.0.1 localhost\r\n";
    }
    LoadForm();
    OpenShown();
    Press(L"RadAdB");
    EXPECT_EQ((*settings_)[L"AdBlocker"], 1);
    std::string hosts = Hosts();
    ASSERT_NE(hosts.find(kBlockBegin), std::string::npos) << "written before any settings tick";
    EXPECT_EQ(hosts.rfind("127.0.0.1 localhost\r\n", 0), 0u);
    const size_t adListSize = hosts.size();

    Press(L"RadPC");
    EXPECT_EQ((*settings_)[L"ParentalControl"], 1);
    hosts = Hosts();
    EXPECT_NE(hosts.find(kBlockBegin), std::string::npos);
    EXPECT_GT(hosts.size(), adListSize) << "both lists: the combined list";

    Press(L"RadRTP");
    EXPECT_EQ((*settings_)[L"RTProtection"], 1);
    EXPECT_EQ(Hosts(), hosts) << "protection's switch leaves the hosts file alone";

    Press(L"RadAdB");
    Press(L"RadPC");
    EXPECT_EQ((*settings_)[L"AdBlocker"], 0);
    EXPECT_EQ((*settings_)[L"ParentalControl"], 0);
    EXPECT_EQ(Hosts(), "127.0.0.1 localhost\r\n");
}

// The program's own registry writer: each switch's value is in the settings
// key as soon as the click has been handled.
TEST_F(QuickPanelTest, SwitchesWriteTheMachineSettingsKey) {
    const SettingsKey key;
    for (const wchar_t* name : {L"ParentalControl", L"RTProtection", L"AdBlocker"}) key.SetDword(name, 0);
    realSettings_ = true;
    LoadForm();
    OpenShown();
    Press(L"RadRTP");
    EXPECT_EQ(key.GetDword(L"RTProtection"), 1u);
    Press(L"RadPC");
    EXPECT_EQ(key.GetDword(L"ParentalControl"), 1u);
    EXPECT_NE(Hosts().find(kBlockBegin), std::string::npos);
    Press(L"RadPC");
    Press(L"RadRTP");
    EXPECT_EQ(key.GetDword(L"ParentalControl"), 0u);
    EXPECT_EQ(key.GetDword(L"RTProtection"), 0u);
    EXPECT_EQ(key.GetDword(L"AdBlocker"), 0u);
}

TEST_F(QuickPanelTest, TheSwitchesShowTheSettingsAsLastRead) {
    (*settings_)[L"RTProtection"] = 1;
    (*settings_)[L"AdBlocker"] = 0;
    (*settings_)[L"ParentalControl"] = 1;
    LoadForm();
    OpenShown();
    EXPECT_TRUE(SwitchOn(L"RadRTP"));
    EXPECT_FALSE(SwitchOn(L"RadAdB"));
    EXPECT_TRUE(SwitchOn(L"RadPC"));
}

// The open panel shows the stored settings, switched elsewhere meanwhile
// (the main window), when the icon brings it forward again and at each tick
// of the settings watch, with no other tick between (the form's timers wait
// an hour).
TEST_F(QuickPanelTest, TheOpenPanelShowsTheStoredSettingsBroughtForwardAndAtEachWatchTick) {
    LoadForm();
    FrmPop& panel = OpenShown();
    ASSERT_FALSE(SwitchOn(L"RadAdB"));
    ASSERT_FALSE(SwitchOn(L"RadRTP"));

    (*settings_)[L"AdBlocker"] = 1;
    SendMessageW(form_->tray()->window(), 0x200, 100, WM_LBUTTONDOWN);  // the icon again
    EXPECT_EQ(form_->panel(), &panel);
    EXPECT_TRUE(SwitchOn(L"RadAdB"));

    (*settings_)[L"RTProtection"] = 1;
    (*settings_)[L"AdBlocker"] = 0;
    Tick(2);
    EXPECT_TRUE(SwitchOn(L"RadRTP"));
    EXPECT_FALSE(SwitchOn(L"RadAdB"));
    EXPECT_FALSE(SwitchOn(L"RadPC"));
}

// The band across the top (33 pixels of RGB(35, 163, 28) from 615 - 120
// twips), the white title on it, the black texts on white below.
TEST_F(QuickPanelTest, TheBandAndTheTextsReadBack) {
    LoadForm();
    FrmPop& panel = OpenShown();
    const WindowPixels pixels(panel.Window());
    ASSERT_EQ(pixels.width(), 287);
    ASSERT_EQ(pixels.height(), 200);
    const uint32_t band = 0x23A31C;
    for (const int y : {0, 20, 32}) EXPECT_EQ(pixels.At(2, y), band) << y;
    EXPECT_EQ(pixels.At(2, 33), 0xFFFFFFu);
    EXPECT_EQ(pixels.At(2, 199), 0xFFFFFFu);
    // "Veltrane", centred in white on the band.
    EXPECT_GT(CountDiffering(pixels, {100, 5, 190, 30}, band, 40), 20);
    EXPECT_EQ(CountDiffering(pixels, {0, 5, 60, 30}, band, 0), 0) << "centred, nothing at the left";
    // "Real-time Protection", "Parental Control", "Ad Blocker": dark text left of the switches.
    for (const int top : {64, 104, 144}) EXPECT_GT(CountDiffering(pixels, {8, top, 200, top + 25}, 0xFFFFFF, 60), 20) << top;

    // The window's region rounds the corners (6 x 6 pixel ellipse).
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(GetWindowRgn(panel.Window(), region), COMPLEXREGION);
    EXPECT_FALSE(PtInRegion(region, 0, 0));
    EXPECT_FALSE(PtInRegion(region, 286, 199));
    EXPECT_TRUE(PtInRegion(region, 3, 0));
    EXPECT_TRUE(PtInRegion(region, 143, 100));
    DeleteObject(region);
}

}  // namespace
}  // namespace veltrane::testing
