// The scan request file "\Temp\___avscanstruct.sys" under the Windows folder.
// It is opened once at the end of the configuration step and kept open,
// shared for reading, until shut-down; each scan overwrites it in place
// before the engine starts.
#pragma once

#include "app/core/scan/scan_params.h"
#include "app/core/scan/scan_request_builder.h"

#include <string>

namespace veltrane::app {

std::wstring ScanParamsFilePath();

// Opens (creating when missing) the request file for writing. False when it
// cannot be opened; no file is then held.
bool OpenScanParamsFile();
// Closes and deletes the file; errors are ignored (the result is always true,
// so that closing the configuration never fails on it).
bool CloseScanParamsFile();
bool IsScanParamsFileOpen();

// Writes the whole request (21578 bytes) from the record. False without an
// open file, when writing fails, or when the record cannot be written
// faithfully (see scan_request_builder.h): no scan must then start.
bool WriteScanParams(const ScanParams& params);
// The program's scan record.
bool WriteScanParams();
// Why the last WriteScanParams refused the record (None after a write error).
ScanRequestError LastScanRequestError();

// Lets the configuration step open and close the file (its seam).
void ConnectScanParamsFile();

}  // namespace veltrane::app
