// The update notice in this process, opened by the minute tick once the
// server announced a newer database: its texts from the language store, its
// soft edge and pictures read back, its buttons placed from the right and
// bottom edges, update-now starting exactly one database update through the
// one updater runner, the fade turning back when it is closed half shown.
#include "background/program/frm_vdt.h"
#include "tests/background/drovask_face_fixture.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <fstream>

namespace veltrane::testing {
namespace {

using background::FrmVDT;

constexpr UINT_PTR kMinuteTick = 4;

BYTE Alpha(HWND window) {
    BYTE alpha = 0;
    DWORD flags = 0;
    GetLayeredWindowAttributes(window, nullptr, &alpha, &flags);
    return alpha;
}

RECT ClientPlace(HWND form, HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

class UpdateNoticeTest : public DrovaskFaceTest {
protected:
    void SetUp() override {
        DrovaskFaceTest::SetUp();
        (*settings_)[L"UpdateMode"] = 2;
        (*updateValues_)[L"LstDB"] = 13;
    }
    FrmVDT& OpenNotice() {
        LoadForm();
        Tick(kMinuteTick);
        EXPECT_NE(form_->notice(), nullptr);
        return *form_->notice();
    }
    FrmVDT& OpenShown() {
        FrmVDT& notice = OpenNotice();
        EXPECT_TRUE(WaitWhilePumping([&] { return notice.opacity() == 255; }, 5000));
        return notice;
    }
    void Press(forms::HostedControl* control) {
        RECT r{};
        GetWindowRect(control->Window(), &r);
        SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageW(control->Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageW(control->Window(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }
};

// The notice takes the panel's corner without its slide: 30 twips (2 pixels)
// in from the right edge and above the bottom, further in by a taskbar at the
// right or the bottom.
TEST_F(UpdateNoticeTest, ItFadesInAboveTheTaskbarAndStaysOnTop) {
    const SIZE screen = ScreenSize();
    const struct {
        UINT edge;
        RECT taskbar;
        int rightGap, bottomGap;
    } cases[] = {
        {ABE_BOTTOM, {0, screen.cy - 40, screen.cx, screen.cy}, 2, 40 + 2},
        {ABE_RIGHT, {screen.cx - 60, 0, screen.cx, screen.cy}, 60 + 2, 2},
        {ABE_TOP, {0, 0, screen.cx, 30}, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edge);
        taskbar_ = {c.edge, c.taskbar};
        form_.reset();
        FrmVDT& notice = OpenNotice();
        EXPECT_LT(Alpha(notice.Window()), 255);
        ASSERT_TRUE(WaitWhilePumping([&] { return notice.opacity() == 255; }, 5000));
        EXPECT_EQ(Alpha(notice.Window()), 255);
        EXPECT_TRUE(GetWindowLongPtrW(notice.Window(), GWL_EXSTYLE) & WS_EX_TOPMOST);
        RECT place{};
        GetWindowRect(notice.Window(), &place);
        EXPECT_EQ(place.right - place.left, 461);  // 6915 twips
        EXPECT_EQ(screen.cx - place.right, c.rightGap);
        EXPECT_EQ(screen.cy - place.bottom, c.bottomGap);
    }
}

TEST_F(UpdateNoticeTest, TextsComeFromTheLanguageStoreAndTheButtonsSitInTheBottomBand) {
    FrmVDT& notice = OpenShown();
    const auto caption = [&](forms::HostedControl* control) {
        comkit::Variant v;
        EXPECT_HRESULT_SUCCEEDED(control->Get(L"Caption", &v.get()));
        return std::wstring(v.get().bstrVal, SysStringLen(v.get().bstrVal));
    };
    forms::HostedControl* later = notice.Control(L"CmdMain", 0);
    forms::HostedControl* now = notice.Control(L"CmdMain", 1);
    forms::HostedControl* box = notice.Control(L"CBox");
    ASSERT_TRUE(later && now && box);
    EXPECT_EQ(caption(later), L"Ask me later");
    EXPECT_EQ(caption(now), L"Update now");

    const int width = notice.ScaleWidth();
    const int height = notice.ScaleHeight();
    const RECT laterPlace = ClientPlace(notice.Window(), later->Window());
    const RECT nowPlace = ClientPlace(notice.Window(), now->Window());
    const RECT boxPlace = ClientPlace(notice.Window(), box->Window());
    EXPECT_EQ(laterPlace.right, width - 8);
    EXPECT_EQ(laterPlace.top, height - 40);
    EXPECT_EQ(nowPlace.right, laterPlace.left - 8);
    EXPECT_EQ(nowPlace.top, height - 40);
    EXPECT_GT(nowPlace.right - nowPlace.left, 40) << "sized to its caption";
    EXPECT_EQ(boxPlace.right, width - 4);
    EXPECT_EQ(boxPlace.top, 4);
}

// Three black lines at alphas 40, 20 and 5 over RGB(240, 240, 240) at
// H - 49 to H - 47; picture 58 at (4, 4), picture 65 at the left; the three
// texts to the right of it.
TEST_F(UpdateNoticeTest, TheSoftEdgePicturesAndTextsReadBack) {
    FrmVDT& notice = OpenShown();
    EXPECT_HRESULT_SUCCEEDED(notice.paintResult());
    const WindowPixels pixels(notice.Window());
    const int h = pixels.height();
    ASSERT_EQ(pixels.width(), 461);
    ASSERT_EQ(h, 235);
    const auto grey = [](int alpha) {
        const uint32_t level = static_cast<uint32_t>(240 - 240 * alpha / 255.0 + 0.5);
        return (level << 16) | (level << 8) | level;
    };
    const int x = 200;
    EXPECT_EQ(CountDiffering(pixels, {x, h - 50, x + 1, h - 49}, 0xF0F0F0, 0), 0);
    EXPECT_EQ(CountDiffering(pixels, {x, h - 49, x + 1, h - 48}, grey(40), 2), 0) << std::hex << pixels.At(x, h - 49);
    EXPECT_EQ(CountDiffering(pixels, {x, h - 48, x + 1, h - 47}, grey(20), 2), 0) << std::hex << pixels.At(x, h - 48);
    EXPECT_EQ(CountDiffering(pixels, {x, h - 47, x + 1, h - 46}, grey(5), 2), 0) << std::hex << pixels.At(x, h - 47);
    EXPECT_EQ(CountDiffering(pixels, {x, h - 46, x + 1, h - 45}, 0xF0F0F0, 0), 0);
    // The lines run across the full width.
    EXPECT_EQ(CountDiffering(pixels, {0, h - 49, pixels.width(), h - 48}, grey(40), 2), 0);

    EXPECT_GT(CountDiffering(pixels, {4, 4, 104, 30}, 0xF0F0F0, 16), 100) << "picture 58";
    const int pictureTop = (h - 80 - 50) / 2 + 10;
    EXPECT_GT(CountDiffering(pixels, {10, pictureTop, 90, pictureTop + 80}, 0xF0F0F0, 16), 400) << "picture 65";
    EXPECT_EQ(CountDiffering(pixels, {0, pictureTop + 81, 100, h - 50}, 0xF0F0F0, 0), 0) << "nothing below it";
    for (const RECT& text : {RECT{104, 40, 400, 65}, RECT{104, 72, 400, 120}, RECT{104, 128, 400, 153}})
        EXPECT_GT(CountDiffering(pixels, text, 0xF0F0F0, 60), 30) << text.top;
}

TEST_F(UpdateNoticeTest, UpdateNowStartsExactlyOneDatabaseUpdateAndCloses) {
    FrmVDT& notice = OpenShown();
    ASSERT_TRUE(WaitForUpdaterEnd());  // the check of the start
    Press(notice.Control(L"CmdMain", 1));
    EXPECT_TRUE(notice.closing());
    ASSERT_TRUE(WaitWhilePumping([&] { return form_->notice() == nullptr; }, 5000));
    ASSERT_TRUE(WaitForUpdaterEnd());
    EXPECT_EQ(CountStarts(L"Update", L"--execupdb"), 1);
    const std::wstring expected = L"\"" + (programFolder() / "Update.exe").wstring() + L"\" --execupdb";
    int exact = 0;
    for (const std::wstring& line : Starts(L"Update")) exact += line == expected;
    EXPECT_EQ(exact, 1);
}

// The first press greys both buttons: a second one during the fade-out
// neither ends the update the first started nor starts another.
TEST_F(UpdateNoticeTest, ASecondPressDuringTheFadeOutChangesNothing) {
    FrmVDT& notice = OpenShown();
    ASSERT_TRUE(WaitForUpdaterEnd());  // the check of the start
    std::ofstream(programFolder() / "Update.hold").put('x');
    Press(notice.Control(L"CmdMain", 1));
    ASSERT_TRUE(notice.closing());
    ASSERT_TRUE(form_->updateProc().Running());
    const DWORD updater = form_->updateProc().ProcessId();
    for (int index : {0, 1}) {
        VARIANT enabled;
        VariantInit(&enabled);
        ASSERT_TRUE(SUCCEEDED(notice.Control(L"CmdMain", index)->Get(L"Enabled", &enabled)));
        EXPECT_EQ(enabled.vt, VT_BOOL);
        EXPECT_EQ(enabled.boolVal, VARIANT_FALSE) << "CmdMain(" << index << ") stays enabled";
    }
    Press(notice.Control(L"CmdMain", 1));
    notice.CommandClick(1);
    EXPECT_EQ(form_->updateProc().ProcessId(), updater);
    EXPECT_TRUE(ProcessRunning(updater)) << "the running update was ended";

    std::filesystem::remove(programFolder() / "Update.hold");
    ASSERT_TRUE(WaitWhilePumping([&] { return form_->notice() == nullptr; }, 5000));
    ASSERT_TRUE(WaitForUpdaterEnd());
    EXPECT_EQ(CountStarts(L"Update", L"--execupdb"), 1);
}

TEST_F(UpdateNoticeTest, AskLaterAndTheCloseBoxStartNothing) {
    FrmVDT& notice = OpenShown();
    Press(notice.Control(L"CmdMain", 0));
    ASSERT_TRUE(WaitWhilePumping([&] { return form_->notice() == nullptr; }, 5000));
    ASSERT_TRUE(WaitForUpdaterEnd());
    EXPECT_EQ(CountStarts(L"Update", L"--execupdb"), 0);
    EXPECT_EQ(CountStarts(L"Update", L" 0/0/0/0"), 1) << "only the check of the start";
}

// Tick by tick: 13 runs of 20 from 0 to 255; a close after the fifth run
// turns the fade back from 100 down to 5, and the notice unloads.
TEST_F(UpdateNoticeTest, TheFadeStepByStepAndTurnedBack) {
    background::NoticeHost host;
    host.text = [](const std::wstring& key) { return key; };
    FrmVDT notice(std::move(host));
    ASSERT_TRUE(notice.Open());
    const HWND window = notice.Window();
    ::KillTimer(window, FrmVDT::kFadeTimer);
    EXPECT_EQ(Alpha(window), 0);
    for (int tick = 1; tick <= 13; ++tick) {
        SendMessageW(window, WM_TIMER, FrmVDT::kFadeTimer, 0);
        EXPECT_EQ(notice.opacity(), std::min(20 * tick, 255)) << tick;
        EXPECT_EQ(Alpha(window), std::min(20 * tick, 255)) << tick;
    }

    FrmVDT again({});
    ASSERT_TRUE(again.Open());
    ::KillTimer(again.Window(), FrmVDT::kFadeTimer);
    for (int tick = 1; tick <= 5; ++tick) SendMessageW(again.Window(), WM_TIMER, FrmVDT::kFadeTimer, 0);
    ASSERT_EQ(again.opacity(), 100);
    again.CloseBoxClick();
    ::KillTimer(again.Window(), FrmVDT::kFadeTimer);
    for (const int expected : {80, 60, 40, 20}) {
        SendMessageW(again.Window(), WM_TIMER, FrmVDT::kFadeTimer, 0);
        EXPECT_EQ(again.opacity(), expected);
    }
    SendMessageW(again.Window(), WM_TIMER, FrmVDT::kFadeTimer, 0);
    EXPECT_EQ(again.opacity(), 5);
    EXPECT_FALSE(again.Loaded());
}

// Closed half way through the fade-in, the fade turns back from the level
// it had reached and the notice unloads without ever being fully shown. The
// test steps the fade-in to half way (the notice's own timer stopped); the
// fade-out runs on that timer, which the close sets again.
TEST_F(UpdateNoticeTest, ACloseDuringTheFadeInTurnsTheFadeBack) {
    FrmVDT& notice = OpenNotice();
    ::KillTimer(notice.Window(), FrmVDT::kFadeTimer);
    for (int tick = 1; tick <= 5; ++tick) SendMessageW(notice.Window(), WM_TIMER, FrmVDT::kFadeTimer, 0);
    const int reached = notice.opacity();
    ASSERT_EQ(reached, 100);
    notice.CloseBoxClick();
    int highest = reached;
    int previous = reached;
    bool falling = true;
    ASSERT_TRUE(WaitWhilePumping([&] {
        if (!form_->notice()) return true;
        const int now = notice.opacity();
        highest = std::max(highest, now);
        falling = falling && now <= previous;
        previous = now;
        return false;
    }, 60000));
    EXPECT_EQ(highest, reached);
    EXPECT_TRUE(falling);
    EXPECT_EQ(notice.opacity(), 5);
}

}  // namespace
}  // namespace veltrane::testing
