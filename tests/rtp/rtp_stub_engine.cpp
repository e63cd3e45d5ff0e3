// A stand-in for the scan engine of the context-menu scan window's tests,
// started as "<folder>\Engine.dll -r<window>". What it does is written in
// "stub-mode.txt" beside it:
//   silent   never hand-shakes and ends after a moment (an engine that gives up)
//   wait     never hand-shakes and runs until it is ended from outside
//   scan     hand-shakes, then reports progress until a reply is the stop word
//   crash    hand-shakes, reports half the bytes and a detection, then ends
//            without the scan-finished message
//   done     hand-shakes, reports all the bytes and the scan-finished message, then ends
//   quick    the same at once, so it may have ended before the window looks
#include "suite/protocol/engine_messages.h"
#include "tests/support/engine_stand_in.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace veltrane::protocol;

DWORD_PTR Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return veltrane::testing::SendToWindow(window, message, wParam, lParam);
}

std::string Mode() {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder(self, length);
    folder.resize(folder.find_last_of(L'\\') + 1);
    std::ifstream file(std::filesystem::path(folder + L"stub-mode.txt"));
    std::string mode;
    file >> mode;
    return mode;
}

// Sent once, and so sent to be seen: the window waits for it with no limit
// of its own (the engine would send it again).
void Handshake(HWND window) {
    using veltrane::testing::DeliverToWindow;
    const std::wstring handshake = kHandshakeText;
    const auto [low, high] = SplitByteCount(1000.0);
    DeliverToWindow(window, kMsgScanCounters, static_cast<WPARAM>(-1), -1);
    DeliverToWindow(window, kMsgScanText, static_cast<WPARAM>(kTextHandshake),
                    reinterpret_cast<LPARAM>(handshake.c_str()));
    DeliverToWindow(window, kMsgScanBytes, low, high);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const HWND window = veltrane::testing::StandInEngineWindow();
    if (!window) return 2;

    const std::string mode = Mode();
    if (mode == "silent") {
        Sleep(300);
        return 0;
    }
    if (mode == "wait") {
        for (;;) Sleep(1000);
    }
    Handshake(window);
    // Still running when the window looks after the hand-shake, as a real
    // engine is on any but the smallest scan.
    if (mode != "quick") Sleep(500);
    const std::wstring object = L"C:\\stub\\object.bin";
    if (mode == "crash") {
        // The test counts this detection: sent to be seen.
        using veltrane::testing::DeliverToWindow;
        const auto [low, high] = SplitByteCount(500.0);
        DeliverToWindow(window, kMsgScanBytes, low, high);
        DeliverToWindow(window, kMsgScanText, kTextThreatDetected, reinterpret_cast<LPARAM>(object.c_str()));
        DeliverToWindow(window, kMsgScanCounters, 1, 1);
        return 0;
    }
    if (mode == "done" || mode == "quick") {
        const auto [low, high] = SplitByteCount(1000.0);
        Send(window, kMsgScanBytes, low, high);
        Send(window, kMsgScanCounters, 1, 0);
        const std::wstring finished = L"...";
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (Send(window, kMsgScanText, kTextScanFinished, reinterpret_cast<LPARAM>(finished.c_str())) == 55) break;
            Sleep(100);
        }
        return 0;
    }
    for (;;) {
        const auto [low, high] = SplitByteCount(400.0);
        if (Send(window, kMsgScanBytes, low, high) == static_cast<DWORD_PTR>(ScanCmdStop)) return 0;
        Sleep(100);
    }
}
