// SEAM: the scan request file is opened at the end of the configuration step
// and closed with it, by the scan module (not part of this library). Until
// that module is linked in, start-up installs its open and close functions
// here; with none installed the step has nothing to open and succeeds.
#pragma once

namespace veltrane::app {

using ScanParamsFileStep = bool (*)();

void SetScanParamsFileSteps(ScanParamsFileStep open, ScanParamsFileStep close);
bool OpenScanParamsFileStep();
bool CloseScanParamsFileStep();

}  // namespace veltrane::app
