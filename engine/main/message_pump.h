#pragma once

#include <windows.h>

namespace veltrane::engine {

// Lets this thread's pending window messages run once.
void RunPendingMessages();

// Waits the given time while window messages keep running.
void WaitPumping(DWORD milliseconds);

}  // namespace veltrane::engine
