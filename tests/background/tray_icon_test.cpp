// The notification icon's control: the shell's mouse codes to its events,
// the records it hands the shell, and the icon put back after Explorer
// starts again. The shell entry is recorded; the icon window is real.
#include "background/program/sys_tray.h"
#include "tests/background/background_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrane::background {
namespace {

using testing::WaitWhilePumping;

struct Raised {
    TrayEvent event;
    short button;
};

class SysTrayTest : public ::testing::Test {
protected:
    SysTrayTest()
        : tray_(SysTray::Handlers{[this](short& b) { raised_.push_back({TrayEvent::Click, b}); },
                                  [this](short& b) { raised_.push_back({TrayEvent::DblClick, b}); },
                                  [this] { raised_.push_back({TrayEvent::MouseMove, 0}); },
                                  [this] { raised_.push_back({TrayEvent::SetFoc, 0}); }},
                [this](DWORD action, NOTIFYICONDATAA& record) {
                    calls_.push_back({action, record});
                    return shellAnswer_;
                }) {}
    void SetUp() override { ASSERT_TRUE(tray_.Create()); }

    struct Call {
        DWORD action;
        NOTIFYICONDATAA record;
    };
    std::vector<Raised> raised_;
    std::vector<Call> calls_;
    BOOL shellAnswer_ = TRUE;
    SysTray tray_;
};

// Posted as the shell posts them: message 0x200 with the mouse code in lParam.
TEST_F(SysTrayTest, EachMouseCodeRaisesItsEvent) {
    const struct {
        UINT code;
        TrayEvent event;
        short button;
    } cases[] = {
        {WM_MOUSEMOVE, TrayEvent::MouseMove, 0},     {WM_LBUTTONDOWN, TrayEvent::Click, 1},
        {WM_LBUTTONUP, TrayEvent::SetFoc, 0},        {WM_LBUTTONDBLCLK, TrayEvent::DblClick, 1},
        {WM_RBUTTONDOWN, TrayEvent::Click, 2},       {WM_RBUTTONUP, TrayEvent::DblClick, 2},
        {WM_RBUTTONDBLCLK, TrayEvent::SetFoc, 0},    {WM_MBUTTONDOWN, TrayEvent::SetFoc, 0},
    };
    for (const auto& c : cases) {
        raised_.clear();
        ASSERT_TRUE(PostMessageW(tray_.window(), SysTray::kCallbackMessage, SysTray::kIconId, c.code));
        ASSERT_TRUE(WaitWhilePumping([&] { return !raised_.empty(); }, 5000)) << std::hex << c.code;
        ASSERT_EQ(raised_.size(), 1u) << std::hex << c.code;
        EXPECT_EQ(raised_[0].event, c.event) << std::hex << c.code;
        EXPECT_EQ(raised_[0].button, c.button) << std::hex << c.code;
    }
}

TEST_F(SysTrayTest, TheRecordCarriesTheWindowIdFlagsCallbackAndTip) {
    tray_.UpdateSysTray(L"tip", L"APPICON");
    EXPECT_TRUE(calls_.empty()) << "no icon yet: nothing to modify";

    tray_.MakeSysTrayON(true, L"Veltrane - Malware Security Suite", L"APPICON");
    ASSERT_EQ(calls_.size(), 1u);
    const NOTIFYICONDATAA& added = calls_[0].record;
    EXPECT_EQ(calls_[0].action, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(added.cbSize, sizeof(NOTIFYICONDATAA));
    EXPECT_EQ(added.hWnd, tray_.window());
    EXPECT_EQ(added.uID, 100u);
    EXPECT_EQ(added.uFlags, 7u);
    EXPECT_EQ(added.uCallbackMessage, 0x200u);
    EXPECT_STREQ(added.szTip, "Veltrane - Malware Security Suite");
    // The program's own icon (this test carries the program's resources).
    EXPECT_NE(added.hIcon, nullptr);
    EXPECT_EQ(added.hIcon, LoadIconA(GetModuleHandleW(nullptr), "APPICON"));
    EXPECT_TRUE(tray_.ShellShowsIcon());
    EXPECT_EQ(tray_.IconWindow(), tray_.window());

    tray_.UpdateSysTray(L"other", L"APPICON");
    ASSERT_EQ(calls_.size(), 2u);
    EXPECT_EQ(calls_[1].action, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_STREQ(calls_[1].record.szTip, "other");

    // A second make deletes the old registration before adding the new one.
    tray_.MakeSysTrayON(true, L"again", L"APPICON");
    ASSERT_EQ(calls_.size(), 4u);
    EXPECT_EQ(calls_[2].action, static_cast<DWORD>(NIM_DELETE));
    EXPECT_EQ(calls_[2].record.hIcon, nullptr);
    EXPECT_STREQ(calls_[2].record.szTip, "");
    EXPECT_EQ(calls_[3].action, static_cast<DWORD>(NIM_ADD));

    tray_.MakeSysTrayON(false, L"", L"");
    ASSERT_EQ(calls_.size(), 5u);
    EXPECT_EQ(calls_[4].action, static_cast<DWORD>(NIM_DELETE));
    EXPECT_EQ(tray_.IconWindow(), nullptr);
}

// The shell's answer is kept: a refused add is known, the control's state
// stays as the call left it, and a duplicate add of a shown icon keeps it shown.
TEST_F(SysTrayTest, TheShellsAnswerIsKept) {
    EXPECT_FALSE(tray_.ShellShowsIcon());
    shellAnswer_ = FALSE;
    tray_.MakeSysTrayON(true, L"tip", L"APPICON");
    EXPECT_FALSE(tray_.ShellShowsIcon());
    EXPECT_EQ(tray_.IconWindow(), tray_.window());

    shellAnswer_ = TRUE;
    SendMessageW(tray_.window(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(tray_.ShellShowsIcon());
    shellAnswer_ = FALSE;
    tray_.SetEnabled(true);
    EXPECT_TRUE(tray_.ShellShowsIcon()) << "the shell refuses the duplicate of a shown icon";
    tray_.UpdateSysTray(L"other", L"APPICON");
    EXPECT_FALSE(tray_.ShellShowsIcon()) << "a refused modify: the shell has no such icon";

    shellAnswer_ = TRUE;
    tray_.MakeSysTrayON(false, L"", L"");
    EXPECT_FALSE(tray_.ShellShowsIcon());
}

TEST_F(SysTrayTest, DisabledRecordsTheIconAndEnablingAddsIt) {
    tray_.SetEnabled(false);
    calls_.clear();
    tray_.MakeSysTrayON(true, L"tip", L"APPICON");
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(tray_.IconWindow(), tray_.window());
    tray_.SetEnabled(true);
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].action, static_cast<DWORD>(NIM_ADD));
    EXPECT_STREQ(calls_[0].record.szTip, "tip");
}

// A new Explorer broadcasts "TaskbarCreated" and knows no icons: ours comes
// back with its record; without an icon nothing is sent.
TEST_F(SysTrayTest, TheIconComesBackWhenTheTaskbarIsCreatedAgain) {
    const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    SendMessageW(tray_.window(), taskbarCreated, 0, 0);
    EXPECT_TRUE(calls_.empty());

    tray_.MakeSysTrayON(true, L"tip", L"APPICON");
    calls_.clear();
    SendMessageW(tray_.window(), taskbarCreated, 0, 0);
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].action, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(calls_[0].record.hWnd, tray_.window());
    EXPECT_STREQ(calls_[0].record.szTip, "tip");
}

TEST(SysTrayLifetimeTest, TheIconGoesWithTheControl) {
    std::vector<DWORD> actions;
    {
        SysTray tray({}, [&](DWORD action, NOTIFYICONDATAA&) {
            actions.push_back(action);
            return TRUE;
        });
        ASSERT_TRUE(tray.Create());
        tray.MakeSysTrayON(true, L"tip", L"APPICON");
    }
    EXPECT_EQ(actions, (std::vector<DWORD>{NIM_ADD, NIM_DELETE}));
}

}  // namespace
}  // namespace veltrane::background
