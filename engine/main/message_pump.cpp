/*
 * Runs the calling thread's window messages: those already waiting or, in WaitPumping, also those
 * that arrive before the time is up.
 */
#include "engine/main/message_pump.h"

namespace veltrane::engine {

void RunPendingMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void WaitPumping(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    for (;;) {
        // Unsigned subtraction stays right when the tick count wraps to 0.
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds) return;
        if (MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - elapsed, QS_ALLINPUT) == WAIT_OBJECT_0)
            RunPendingMessages();
    }
}

}  // namespace veltrane::engine
