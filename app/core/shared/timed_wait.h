// The waits inside a procedure: a polling loop that keeps this thread's
// window messages flowing (timers, clicks and the engine's messages all run
// inside a wait) until the time has passed.
#pragma once

#include <cstdint>

namespace veltrane::app {

// Milliseconds passed from one reading of the system's millisecond counter
// to another, correct across the counter's wrap at 2^32.
constexpr uint32_t MillisecondsBetween(uint32_t earlier, uint32_t later) { return later - earlier; }

// Waits until more than seconds * 1000 milliseconds have passed; a wait of
// 0 seconds returns once the counter has moved on.
void WaitSeconds(int32_t seconds);

// Lets every pending message of this thread run once.
void PumpPendingMessages();

}  // namespace veltrane::app
