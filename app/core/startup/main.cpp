// Veltrane.exe: the main program's entry. The skinned windows are installed
// through the start-up seams as they become part of the program; without
// them start-up ends where the first window would be shown.
#include "app/core/lang/mod_lang.h"
#include "app/core/scan/mod_scan.h"
#include "app/core/scan/scan_params_file.h"
#include "app/core/startup/command_line_scan.h"
#include "app/core/startup/mod_main.h"
#include "app/core/threats/program_threats.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace veltrane::app;
    // The scan request file is opened with the configuration and closed with it.
    ConnectScanParamsFile();
    // The threat type and risk texts follow the active language.
    Lang().OnTextsLoaded([] { LoadMalwareTypeTable(); });
    StartupSeams seams;
    seams.resetScanParams = [] { ResetScanParams(); };
    seams.setupPathScan = [](const std::wstring& path) { SetupPathScan(path); };
    return RunApplication(ArgumentsOf(GetCommandLineW()), seams);
}
