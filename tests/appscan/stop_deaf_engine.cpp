// A stand-in for the scan engine that never obeys the stop word: started as
// "<folder>\Engine.dll -r<window>", it completes the hand-shake with the
// window, then reports an object twice a second and ignores every reply,
// until it is ended from outside. Shows that a stop ends such an engine by
// termination once the bound has passed.
#include "suite/protocol/engine_messages.h"
#include "tests/support/engine_stand_in.h"

#include <string>

using namespace veltrane::protocol;
using veltrane::testing::SendToWindow;

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const HWND window = veltrane::testing::StandInEngineWindow();
    if (!window) return 2;
    auto Send = [window](UINT message, WPARAM wParam, LPARAM lParam) {
        return SendToWindow(window, message, wParam, lParam);
    };

    const std::wstring handshake = kHandshakeText;
    const auto [low, high] = SplitByteCount(1000.0);
    Send(kMsgScanCounters, static_cast<WPARAM>(-1), -1);
    Send(kMsgScanText, static_cast<WPARAM>(kTextHandshake), reinterpret_cast<LPARAM>(handshake.c_str()));
    Send(kMsgScanBytes, low, high);
    const std::wstring object = L"C:\\deaf\\object.bin";
    for (;;) {
        Send(kMsgScanText, kTextCurrentObject, reinterpret_cast<LPARAM>(object.c_str()));
        Sleep(500);
    }
}
