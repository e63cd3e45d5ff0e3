#include "app/core/config/background_start.h"

#include "libs/win32/scoped_handles.h"
#include "suite/window/quoted_program.h"

#include <windows.h>

namespace veltrane::app {

namespace {
constexpr DWORD kPauseBetweenTriesMs = 100;
}

bool StartHidden(std::wstring& commandLine) {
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

// A start can fail for a moment and not the next: the program file held by a
// scanner or being replaced, the system short of resources, or (under Wine)
// a new process that dies before its first thread runs. Such a failure must
// not end the main program's start-up, so a failed start is tried again a
// moment later; a program that is missing fails every try.
bool StartBackgroundProcess(const std::wstring& programFolder, const ProgramStarter& start) {
    const std::wstring commandLine = QuotedProgram(programFolder + L"\\Drovask.exe") + L" -Embedding";
    for (int tried = 1;; ++tried) {
        std::wstring writable = commandLine;  // the system may write into it
        if (start(writable)) return true;
        if (tried == kBackgroundStartTries) return false;
        Sleep(kPauseBetweenTriesMs);
    }
}

}  // namespace veltrane::app
