/*
 * Starts child programs, waits for them while the calling thread goes on handling its window
 * messages, and finds their windows by process id and class. A ChildProcess keeps the process and
 * thread handles from its constructor to its destructor, and a null hProcess marks a start that
 * failed. The window searches take a bare process id, so they also serve processes started in
 * other ways.
 */
#include "tests/support/child_process.h"

#include "libs/win32/message_pump.h"
#include "libs/win32/scoped_handles.h"

#include <shellapi.h>

namespace veltrane::testing {

ChildProcess::ChildProcess(const std::filesystem::path& program, const std::wstring& arguments,
                           const std::filesystem::path& workingFolder, const std::filesystem::path& outputFile) {
    // The quotes keep a program path with blanks in one piece; the arguments are appended as they
    // are, so the caller quotes those that need it.
    std::wstring commandLine = L"\"" + program.wstring() + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    win32::ScopedHandle output;
    if (!outputFile.empty()) {
        // TRUE makes the file handle inheritable; without it the child could not write through the
        // handle it is given.
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        output.Reset(CreateFileW(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!output) return;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = output.get();
        // Both streams share one handle and so one file position: neither overwrites what the
        // other wrote.
        startup.hStdError = output.get();
    }
    // With no working folder a null pointer is passed, and the child starts in this process's
    // current folder.
    const std::wstring folder = workingFolder.wstring();
    if (!CreateProcessTwice(program.wstring().c_str(), commandLine, output ? TRUE : FALSE, 0,
                            folder.empty() ? nullptr : folder.c_str(), startup, info_))
        startError_ = GetLastError();
}

BOOL CreateProcessTwice(const wchar_t* application, std::wstring& commandLine, BOOL inheritHandles, DWORD flags,
                        const wchar_t* workingFolder, STARTUPINFOW& startup, PROCESS_INFORMATION& info) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        // CreateProcessW may write into the command line, hence a string that can be changed and
        // not a constant one.
        if (CreateProcessW(application, commandLine.data(), nullptr, nullptr, inheritHandles, flags, nullptr,
                           workingFolder, &startup, &info))
            return TRUE;
        // After a failed start info is all zero, which ChildProcess reads as not started.
        info = {};
    }
    return FALSE;
}

ChildProcess::~ChildProcess() {
    if (!info_.hProcess) return;
    if (Running()) {
        TerminateProcess(info_.hProcess, 1);
        // TerminateProcess returns before the process is gone; the wait gives it up to five
        // seconds to end, so that files it held are free again.
        WaitForSingleObject(info_.hProcess, 5000);
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
}

bool ChildProcess::Running() const {
    return info_.hProcess && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> ChildProcess::WaitForExit(DWORD timeoutMs) const {
    if (!info_.hProcess) return std::nullopt;
    const DWORD deadline = GetTickCount() + timeoutMs;
    for (;;) {
        const DWORD now = GetTickCount();
        // The signed difference holds when the tick count wraps: with now 0xFFFFFF00 and a
        // time-out of 512 the deadline is 0x100, and 0x100 - 0xFFFFFF00 is still 512. Time-outs
        // must stay below 2^31; INFINITE comes out as -1 and does not wait at all.
        const DWORD left = static_cast<int32_t>(deadline - now) > 0 ? deadline - now : 0;
        const DWORD rc = MsgWaitForMultipleObjects(1, &info_.hProcess, FALSE, left, QS_ALLINPUT);
        if (rc == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(info_.hProcess, &code);
            return code;
        }
        // Anything but "input has arrived" is the time-out or a failed wait.
        if (rc != WAIT_OBJECT_0 + 1) return std::nullopt;
        MSG msg;
        // The queue is emptied before the next wait, because MsgWaitForMultipleObjects does not
        // wake again for messages that an earlier look left in the queue.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

void PumpMessagesFor(DWORD milliseconds) { win32::WaitWithMessages(milliseconds); }

namespace {

struct ProcessWindowSearch {
    DWORD processId;
    const wchar_t* className;
    std::vector<HWND> found;
};

// A plain callback: on the 32-bit build a lambda is no stdcall function.
BOOL CALLBACK CollectProcessWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<ProcessWindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[128] = {};
    GetClassNameW(window, name, 128);
    if (owner == search->processId && wcscmp(name, search->className) == 0) search->found.push_back(window);
    // TRUE keeps the enumeration going, so that every match is collected and not just the first.
    return TRUE;
}

}  // namespace

HANDLE StartExplorerVerb(const wchar_t* shellClass, const std::wstring& path) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // The class flag makes the shell look the verb up under lpClass, not under the file's own
    // type; NOCLOSEPROCESS is what fills hProcess, and NO_UI keeps an error box from holding up
    // the test.
    info.fMask = SEE_MASK_CLASSNAME | SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"Veltrane";
    info.lpFile = path.c_str();
    info.lpClass = shellClass;
    info.nShow = SW_SHOWNORMAL;
    // As with a plain start, Wine now and then gives up the verb's process
    // while it maps itself on a loaded machine: one more try tells that from
    // an entry that cannot start at all.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (ShellExecuteExW(&info)) return info.hProcess;
        info.hProcess = nullptr;
    }
    return nullptr;
}

std::vector<HWND> WindowsOfProcess(DWORD processId, const wchar_t* className) {
    ProcessWindowSearch search{processId, className, {}};
    EnumWindows(&CollectProcessWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WindowOfProcess(DWORD processId, const wchar_t* className) {
    const std::vector<HWND> windows = WindowsOfProcess(processId, className);
    return windows.empty() ? nullptr : windows.front();
}

}  // namespace veltrane::testing
