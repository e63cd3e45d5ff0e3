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
using veltrane::testing::DeliverToWindow;
using veltrane::testing::SendToWindow;

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const HWND window = veltrane::testing::StandInEngineWindow();
    if (!window) return 2;
    // The hand-shake and the two detections reach the window however long
    // its thread takes to run; the objects after them are sent as the
    // engine sends them, and may be dropped as the engine's are.
    auto Send = [window](UINT message, WPARAM wParam, LPARAM lParam) {
        return DeliverToWindow(window, message, wParam, lParam);
    };
    auto SendText = [&Send](int32_t code, const std::wstring& text) {
        return Send(kMsgScanText, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(text.c_str()));
    };

    const auto [low, high] = SplitByteCount(1000.0);
    // A window that never acknowledged the hand-shake is not waited for:
    // ending ends StartEngineScan's wait, as the engine's giving up does.
    if (Send(kMsgScanCounters, static_cast<WPARAM>(-1), -1) != kEngineAck ||
        SendText(kTextHandshake, kHandshakeText) != kEngineAck || Send(kMsgScanBytes, low, high) != kEngineAck)
        return 3;
    // Each object's counters come before its text; a detection follows its object.
    for (int n = 1; n <= 2; ++n) {
        Send(kMsgScanCounters, static_cast<WPARAM>(n), n - 1);
        SendText(kTextCurrentObject, L"C:\\deaf\\threat" + std::to_wstring(n) + L".com");
        SendText(kTextThreatDetected, kThreatText);
    }
    const std::wstring object = L"C:\\deaf\\object.bin";
    for (;;) {
        SendToWindow(window, kMsgScanText, static_cast<WPARAM>(kTextCurrentObject),
                     reinterpret_cast<LPARAM>(object.c_str()));
        Sleep(500);
    }
}
