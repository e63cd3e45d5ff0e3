// The one scan of the program: the scan record and the receiver's state,
// shared by the scan start, the engine message receiver and the windows that
// pause, resume and stop the scan (all on the user-interface thread).
#pragma once

#include "app/core/interproc/engine_message_receiver.h"
#include "app/core/scan/scan_params.h"

#include <cstdint>

namespace veltrane::app {

// A stop asked of the running engine and when: the engine gets a bounded time
// to end by itself before it is terminated.
struct EngineStopRequest {
    bool pending = false;
    uint32_t requestedAtMs = 0;  // GetTickCount() of the request
};

struct ScanSession {
    ScanParams params;
    ReceiverState receiver;
    EngineStopRequest stop;
};

ScanSession& CurrentScan();

}  // namespace veltrane::app
