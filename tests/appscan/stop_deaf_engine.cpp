// A stand-in for the scan engine that never obeys the stop word: started as
// "<folder>\Engine.dll -r<window>", it completes the hand-shake with the
// window, then reports an object twice a second and ignores every reply,
// until it is ended from outside. Shows that a stop ends such an engine by
// termination once the bound has passed.
#include "suite/protocol/engine_messages.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>

namespace {

using namespace veltrane::protocol;

DWORD_PTR Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR reply = 0;
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kSendTimeoutMs, &reply);
    return reply;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count != 2 || std::wstring(arguments[1]).rfind(L"-r", 0) != 0) return 2;
    const auto window = reinterpret_cast<HWND>(static_cast<intptr_t>(_wtoi64(arguments[1] + 2)));
    LocalFree(arguments);
    if (!IsWindow(window)) return 3;

    const std::wstring handshake = kHandshakeText;
    const auto [low, high] = SplitByteCount(1000.0);
    Send(window, kMsgScanCounters, static_cast<WPARAM>(-1), -1);
    Send(window, kMsgScanText, static_cast<WPARAM>(kTextHandshake), reinterpret_cast<LPARAM>(handshake.c_str()));
    Send(window, kMsgScanBytes, low, high);
    const std::wstring object = L"C:\\deaf\\object.bin";
    for (;;) {
        Send(window, kMsgScanText, kTextCurrentObject, reinterpret_cast<LPARAM>(object.c_str()));
        Sleep(500);
    }
}
