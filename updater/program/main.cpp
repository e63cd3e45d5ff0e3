// Update.exe: one update run per start, reported only through the registry.
#include "updater/program/updater_run.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
    veltrane::updater::RunUpdater(commandLine ? commandLine : L"");
    return 0;
}
