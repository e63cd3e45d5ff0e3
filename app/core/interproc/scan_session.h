// The one scan of the program: the scan record and the receiver's state,
// shared by the scan start, the engine message receiver and the windows that
// pause, resume and stop the scan (all on the user-interface thread).
#pragma once

#include "app/core/interproc/engine_message_receiver.h"
#include "app/core/scan/scan_params.h"

namespace veltrane::app {

struct ScanSession {
    ScanParams params;
    ReceiverState receiver;
};

ScanSession& CurrentScan();

}  // namespace veltrane::app
