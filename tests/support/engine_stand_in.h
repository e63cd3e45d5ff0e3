// What the scan engine's stand-ins share: the window they are started for
// ("<program> -r<window>", as the main program starts the engine) and the
// synchronous sends, with the engine's own time-out or one that waits for
// the window.
#pragma once

#include "suite/protocol/engine_messages.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>

namespace veltrane::testing {

// The window of the command line's "-r<window>"; nullptr when the command
// line is not that or the window does not exist.
inline HWND StandInEngineWindow() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    HWND window = nullptr;
    if (arguments && count == 2 && std::wstring(arguments[1]).rfind(L"-r", 0) == 0)
        window = reinterpret_cast<HWND>(static_cast<intptr_t>(_wtoi64(arguments[1] + 2)));
    LocalFree(arguments);
    return window && IsWindow(window) ? window : nullptr;
}

// The window's reply, 0 when it did not answer in time.
inline DWORD_PTR SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR reply = 0;
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, protocol::kSendTimeoutMs, &reply);
    return reply;
}

// A send a stand-in's test counts on (its hand-shake, its detections). With
// the engine's time-out, a message the window's thread has not begun to
// handle when it runs out is taken back unseen (Wine removes it from the
// queue): on a loaded machine the test's thread may not run for a second,
// and a stand-in that hand-shakes once then leaves StartEngineScan waiting
// for ever, where the engine sends its hand-shake again. The window is the
// test's own thread, which takes the message once it runs.
inline constexpr UINT kDeliveredSendTimeoutMs = 60000;
inline DWORD_PTR DeliverToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR reply = 0;
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kDeliveredSendTimeoutMs, &reply);
    return reply;
}

}  // namespace veltrane::testing
