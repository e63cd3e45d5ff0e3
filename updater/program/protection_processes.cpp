/*
 * Ends the suite's processes that run from one folder and starts the background one again. Stop
 * sets stopped_ before it ends anything, so RestartIfStopped, which the destructor also calls,
 * starts Drovask.exe even after a Stop that returned false.
 */
#include "updater/program/protection_processes.h"

#include "suite/processes/program_processes.h"
#include "updater/program/run_environment.h"

#include <windows.h>

namespace veltrane::updater {

namespace {

constexpr DWORD kProcessEndWaitMs = 10000;

}  // namespace

bool ProtectionStop::Stop() {
    stopped_ = true;
    PausedWait(500);
    const auto background = app::EndProgramProcesses(programFolder_, L"Drovask.exe", kProcessEndWaitMs);
    PausedWait(500);
    const auto engines = app::EndProgramProcesses(programFolder_, L"Engine.dll", kProcessEndWaitMs);
    PausedWait(500);
    PausedWait(5000);
    return background.allGone && engines.allGone;
}

void ProtectionStop::RestartIfStopped() {
    if (!stopped_) return;
    // Cleared before the start, so an explicit call followed by the destructor makes one start
    // attempt, not two.
    stopped_ = false;
    StartBackgroundProcess(programFolder_);
}

bool StartBackgroundProcess(const std::wstring& programFolder) {
    const std::wstring program = programFolder + L"\\Drovask.exe";
    // CreateProcessW may write into this buffer, so it has to be a mutable string; the quotes keep
    // a folder name with spaces in one argument.
    std::wstring commandLine = L"\"" + program + L"\" -Embedding";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWMINIMIZED;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        programFolder.c_str(), &startup, &info))
        return false;
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return true;
}

}  // namespace veltrane::updater
