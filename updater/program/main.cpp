// Update.exe: one update run per start, reported only through the registry.
#include "suite/exec/program_arguments.h"
#include "updater/program/updater_run.h"

#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    std::wstring self(MAX_PATH * 4, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    const wchar_t* commandLine = GetCommandLineW();
    veltrane::updater::RunUpdater(
        std::wstring(veltrane::suite::ArgumentsAfterProgram(commandLine ? commandLine : L"", self)));
    return 0;
}
