// The hook on a real BUTTON: engine messages are answered and never reach
// the button, everything else does, replies come back across threads, and
// unhooking gives the button its own procedure back.
#include "app/core/interproc/mod_interproc.h"
#include "app/core/interproc/scan_session.h"
#include "suite/protocol/engine_messages.h"
#include "tests/appscan/hidden_button.h"
#include "tests/appscan/recording_display.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace veltrane;
using namespace veltrane::app;
using namespace veltrane::protocol;
using namespace veltrane::testing;

namespace {

// Sends from another thread, as the engine does from its process, while
// this thread lets messages run.
LRESULT SendFromAnotherThread(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    std::atomic<bool> done = false;
    std::thread sender([&] {
        result = SendMessageW(window, message, wParam, lParam);
        done = true;
    });
    while (!done) PumpMessagesFor(5);
    sender.join();
    return result;
}

TEST(InterProcHook, EngineMessagesAreAnsweredAndNeverReachTheButton) {
    HiddenButton button;
    RecordingDisplay display;
    CurrentScan() = ScanSession{};
    {
        ScopedWindowHook hook(button.handle(), false, &display);
        ASSERT_TRUE(hook.hooked());
        EXPECT_EQ(HookedWnd(), button.handle());
        CurrentScan().receiver.scanControlWord = ScanCmdPause;

        EXPECT_EQ(SendFromAnotherThread(button.handle(), kMsgScanText, static_cast<WPARAM>(-1),
                                        reinterpret_cast<LPARAM>(L"Veltrane")),
                  kEngineAck);
        EXPECT_EQ(SendFromAnotherThread(button.handle(), kMsgScanCounters, static_cast<WPARAM>(-1), -1), kEngineAck);
        const auto [low, high] = SplitByteCount(4000);
        EXPECT_EQ(SendFromAnotherThread(button.handle(), kMsgScanBytes, low, high), kEngineAck);
        EXPECT_TRUE(CurrentScan().receiver.HandshakeComplete());

        const auto [doneLow, doneHigh] = SplitByteCount(1000);
        EXPECT_EQ(SendFromAnotherThread(button.handle(), kMsgScanBytes, doneLow, doneHigh), ScanCmdPause);
        EXPECT_EQ(CurrentScan().receiver.scanProgressPermille, 250);
        EXPECT_EQ(SendFromAnotherThread(button.handle(), kMsgScanText, 0, reinterpret_cast<LPARAM>(L"C:\\x.exe")),
                  ScanCmdPause);
        EXPECT_EQ(display.objects, std::vector<std::wstring>{L"C:\\x.exe"});
        EXPECT_EQ(SendFromAnotherThread(button.handle(), kMsgScanCounters, 5, 1), ScanCmdPause);
        EXPECT_EQ(display.scannedCaption, L"5");

        // The caption never changed: no text reached the button's own procedure,
        // while its other messages still do.
        wchar_t caption[64] = {};
        GetWindowTextW(button.handle(), caption, 64);
        EXPECT_STREQ(caption, L"CmdInterProc");
        EXPECT_EQ(SendMessageW(button.handle(), WM_GETTEXTLENGTH, 0, 0), 12);
    }
    EXPECT_EQ(HookedWnd(), nullptr);
    SendMessageW(button.handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"own"));
    wchar_t caption[64] = {};
    GetWindowTextW(button.handle(), caption, 64);
    EXPECT_STREQ(caption, L"own");
}

TEST(InterProcHook, OneHookAtATime) {
    HiddenButton first, second;
    RecordingDisplay display;
    ASSERT_TRUE(HookWindow(first.handle(), false, &display));
    ASSERT_TRUE(HookWindow(second.handle(), true, &display));
    EXPECT_EQ(HookedWnd(), second.handle());
    SendMessageW(first.handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"first again"));
    wchar_t caption[64] = {};
    GetWindowTextW(first.handle(), caption, 64);
    EXPECT_STREQ(caption, L"first again");
    UnhookWindow();
    UnhookWindow();  // harmless when nothing is hooked
    EXPECT_FALSE(HookWindow(nullptr, false, &display));
}

}  // namespace
