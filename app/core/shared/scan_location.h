// ScanLocation: the one custom scan location of the program: the object
// named on the command line, or the folder chosen for a custom scan. Every
// writer goes through SetScanLocation, so the navigation, the custom scan
// dialog and the command-line road share one value (user-interface thread
// only).
#pragma once

#include <string>

namespace veltrane::app {

const std::wstring& ScanLocation();
void SetScanLocation(std::wstring location);

}  // namespace veltrane::app
