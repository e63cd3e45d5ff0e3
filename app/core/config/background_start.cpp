#include "app/core/config/background_start.h"

#include "libs/win32/scoped_handles.h"
#include "suite/window/quoted_program.h"

#include <windows.h>

namespace veltrane::app {

bool StartBackgroundProcess(const std::wstring& programFolder) {
    std::wstring commandLine = QuotedProgram(programFolder + L"\\Drovask.exe") + L" -Embedding";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                        nullptr, &startup, &info))
        return false;
    // Not watched: the handles go at once, the process lives on.
    win32::ScopedHandle process(info.hProcess), thread(info.hThread);
    return true;
}

}  // namespace veltrane::app
