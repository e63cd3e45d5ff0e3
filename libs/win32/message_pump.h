// Waiting without freezing the window: the calling thread keeps handling its
// messages (paints, timers, input) while it waits.
#pragma once

#include <windows.h>

#include <functional>

namespace veltrane::win32 {

// Handles every message waiting now, then returns. False when WM_QUIT
// arrived (it is posted again, so the outer loop still ends).
bool DoEvents();
// Handles messages until the time has passed. False when WM_QUIT arrived
// (it is posted again, so the outer loop still ends).
bool WaitWithMessages(DWORD milliseconds);
// Handles messages until the condition holds or the time-out passes.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs);

}  // namespace veltrane::win32
