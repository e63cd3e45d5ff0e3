// A stand-in for the scan engine that never obeys the stop word: started as
// "<folder>\Engine.dll -r<window>", it completes the hand-shake with the
// window and tells of two detections, the second after its counters as the
// engine does (the counters of the next object never come), then reports an
// object twice a second and ignores every reply, until it is ended from
// outside. Shows that a stop ends such an engine by termination once the
// bound has passed, and what the window then says of its detections.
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
    auto SendText = [&Send](int32_t code, const std::wstring& text) {
        return Send(kMsgScanText, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(text.c_str()));
    };

    const auto [low, high] = SplitByteCount(1000.0);
    Send(kMsgScanCounters, static_cast<WPARAM>(-1), -1);
    SendText(kTextHandshake, kHandshakeText);
    Send(kMsgScanBytes, low, high);
    // Each object's counters come before its text; a detection follows its object.
    for (int n = 1; n <= 2; ++n) {
        Send(kMsgScanCounters, static_cast<WPARAM>(n), n - 1);
        SendText(kTextCurrentObject, L"C:\\deaf\\threat" + std::to_wstring(n) + L".com");
        SendText(kTextThreatDetected, kThreatText);
    }
    const std::wstring object = L"C:\\deaf\\object.bin";
    for (;;) {
        SendText(kTextCurrentObject, object);
        Sleep(500);
    }
}
