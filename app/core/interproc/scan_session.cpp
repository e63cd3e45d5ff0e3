/*
 * Builds the program's single scan session on first use and shares it.
 */
#include "app/core/interproc/scan_session.h"

namespace veltrane::app {

ScanSession& CurrentScan() {
    static ScanSession session;
    return session;
}

}  // namespace veltrane::app
