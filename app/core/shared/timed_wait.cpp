#include "app/core/shared/timed_wait.h"

#include "libs/win32/message_pump.h"

#include <windows.h>

#include <mmsystem.h>

namespace veltrane::app {

void PumpPendingMessages() { win32::DoEvents(); }

void WaitSeconds(int32_t seconds) {
    // Waits beyond the counter's range are cut to the longest it can measure.
    const uint32_t limit = seconds <= 0 ? 0u : seconds >= 4294967 ? 0xFFFFFFFEu : static_cast<uint32_t>(seconds) * 1000u;
    const uint32_t start = timeGetTime();
    for (;;) {
        PumpPendingMessages();
        const uint32_t passed = MillisecondsBetween(start, timeGetTime());
        if (passed > limit) return;
        // Sleep until a message arrives or the next millisecond, not in a busy loop.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, limit - passed > 10 ? 10 : 1, QS_ALLINPUT);
    }
}

}  // namespace veltrane::app
