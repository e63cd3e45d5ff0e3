/*
 * Keeps a thread's window alive during a wait by alternating two steps: emptying the message
 * queue, then sleeping until new input or the deadline.
 */
#include "libs/win32/message_pump.h"

namespace veltrane::win32 {
namespace {

// False once WM_QUIT was seen; it is put back for the loop that owns it.
bool HandlePending() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

}  // namespace

bool DoEvents() { return HandlePending(); }

bool WaitWithMessages(DWORD milliseconds) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    for (;;) {
        if (!HandlePending()) return false;
        ULONGLONG now = GetTickCount64();
        if (now >= end) return true;
        // MWMO_INPUTAVAILABLE also wakes for input that was queued earlier and already seen;
        // without it such a message could lie unhandled until the deadline.
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(end - now), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        // After WM_QUIT the result is still the condition's, so false does not tell a quit from a
        // time-out.
        if (!HandlePending()) return condition();
        if (condition()) return true;
        ULONGLONG now = GetTickCount64();
        if (now >= end) return false;
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(end - now), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

}  // namespace veltrane::win32
