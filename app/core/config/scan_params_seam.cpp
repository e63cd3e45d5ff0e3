/*
 * Keeps two function pointers for the configuration step to call through; a null pointer counts as
 * success, so passing null removes a step.
 */
#include "app/core/config/scan_params_seam.h"

namespace veltrane::app {

namespace {
ScanParamsFileStep g_open = nullptr;
ScanParamsFileStep g_close = nullptr;
}  // namespace

void SetScanParamsFileSteps(ScanParamsFileStep open, ScanParamsFileStep close) {
    g_open = open;
    g_close = close;
}

bool OpenScanParamsFileStep() { return g_open ? g_open() : true; }
bool CloseScanParamsFileStep() { return g_close ? g_close() : true; }

}  // namespace veltrane::app
