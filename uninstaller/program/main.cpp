// Uninstall.exe: removes the suite from the machine (see uninstall_run.h).
#include "uninstaller/program/uninstall_run.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const wchar_t* commandLine = GetCommandLineW();
    veltrane::uninstall::RunUninstaller(commandLine ? commandLine : L"");
    return 0;
}
