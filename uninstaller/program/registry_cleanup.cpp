#include "uninstaller/program/registry_cleanup.h"

#include "outside/regaccess/reg_access.h"
#include "suite/config/settings.h"
#include "suite/exec/class_exec.h"
#include "suite/window/quoted_program.h"

#include <windows.h>

namespace veltrane::uninstall {

std::vector<std::wstring> TaskDeletionCommands() {
    return {L"schtasks /delete /tn \"Morvalsched\" /f", L"schtasks /delete /tn \"Morvalstart\" /f"};
}

const std::vector<RegistryKeyStep>& RegistryKeySteps() {
    static const std::vector<RegistryKeyStep> steps{
        {kHiveClassesRoot, L"*\\shell\\Veltrane\\command"},
        {kHiveClassesRoot, L"*\\shell\\Veltrane"},
        {kHiveClassesRoot, L"Directory\\shell\\Veltrane\\command"},
        {kHiveClassesRoot, L"Directory\\shell\\Veltrane"},
        {kHiveLocalMachine, L"SOFTWARE\\Veltrane\\Update"},
        {kHiveLocalMachine, L"SOFTWARE\\Veltrane\\config"},
        {kHiveLocalMachine, L"SOFTWARE\\Veltrane\\runtime"},
        {kHiveLocalMachine, L"SOFTWARE\\Veltrane"},
        {kHiveLocalMachine, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Veltrane"},
        // The installer's hand-over of the language chosen during setup.
        {kHiveLocalMachine, app::kSetupKey},
    };
    return steps;
}

RegistryCleanupResult CleanRegistry(const CommandStarter& startCommand) {
    // The task deletions run on their own while the keys go.
    if (startCommand)
        for (const std::wstring& command : TaskDeletionCommands()) startCommand(command);
    const RegAccess registry;
    RegistryCleanupResult result;
    for (const RegistryKeyStep& step : RegistryKeySteps())
        if (!registry.DeleteKeyIfNoSubkeys(step.hive, step.key)) result.keysLeft.emplace_back(step.key);
    return result;
}

void StartHidden(const std::wstring& commandLine) {
    // The tool is taken from the system folder, never from a folder the
    // search path would try first.
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    const size_t blank = commandLine.find(L' ');
    const std::wstring program = std::wstring(system, length) + L"\\" + commandLine.substr(0, blank) + L".exe";
    // The runner's handles close when it goes; the command runs on.
    app::ClassExec runner;
    static_cast<void>(runner.DirectProc(app::QuotedProgram(program) +
                                        (blank == std::wstring::npos ? L"" : commandLine.substr(blank))));
}

}  // namespace veltrane::uninstall
