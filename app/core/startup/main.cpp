// Veltrane.exe: the main program's entry. The skinned windows are installed
// through the start-up seams as they become part of the program; without
// them start-up ends where the first window would be shown.
#include "app/core/startup/command_line_scan.h"
#include "app/core/startup/mod_main.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const veltrane::app::StartupSeams seams;
    return veltrane::app::RunApplication(veltrane::app::ArgumentsOf(GetCommandLineW()), seams);
}
