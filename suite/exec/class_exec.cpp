#include "suite/exec/class_exec.h"

#include "libs/win32/ansi_text.h"

#include "suite/exec/command_line_split.h"
#include "suite/exec/console_text.h"

#include <shellapi.h>

#include <algorithm>
#include <vector>

namespace veltrane::app {

namespace {

// A pipe whose child end is inheritable and whose runner end is not: a child
// must never inherit the runner's end, or it would hold its own input open.
bool CreateChildPipe(win32::ScopedHandle& childEnd, win32::ScopedHandle& runnerEnd, bool childReads) {
    SECURITY_ATTRIBUTES inheritable{};
    inheritable.nLength = sizeof inheritable;
    inheritable.bInheritHandle = TRUE;
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return false;
    childEnd.Reset(childReads ? readEnd : writeEnd);
    runnerEnd.Reset(childReads ? writeEnd : readEnd);
    return SetHandleInformation(runnerEnd.get(), HANDLE_FLAG_INHERIT, 0) != FALSE;
}

}  // namespace

bool ClassExec::Execute(const std::wstring& commandLine, int32_t showValue) {
    Terminate();
    if (IsBlank(commandLine)) return false;
    commandLine_ = commandLine;

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Without STARTF_USESHOWWINDOW the system ignores this value on purpose:
    // the children open in their own default state.
    startup.wShowWindow = static_cast<WORD>(showValue);
    std::wstring writable = commandLine;
    PROCESS_INFORMATION info{};
    // No handle inheritance: a plain child has no use for this process's
    // handles, and inheriting a console child's pipe would keep it open.
    if (!CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                        &startup, &info)) {
        Terminate();
        return false;
    }
    process_.Reset(info.hProcess);
    thread_.Reset(info.hThread);
    processId_ = info.dwProcessId;
    threadId_ = info.dwThreadId;
    started_ = true;
    return true;
}

bool ClassExec::ExecuteConsole(const std::wstring& commandLine) {
    Terminate();
    if (IsBlank(commandLine)) return false;
    commandLine_ = commandLine;

    if (!CreateChildPipe(stdInRead_, stdInWrite_, true) || !CreateChildPipe(stdOutWrite_, stdOutRead_, false)) {
        Terminate();
        return false;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = stdInRead_.get();
    startup.hStdOutput = stdOutWrite_.get();
    startup.hStdError = stdOutWrite_.get();
    std::wstring writable = commandLine;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, writable.data(), nullptr, nullptr, TRUE, CREATE_NEW_CONSOLE, nullptr, nullptr,
                        &startup, &info)) {
        Terminate();
        return false;
    }
    process_.Reset(info.hProcess);
    thread_.Reset(info.hThread);
    processId_ = info.dwProcessId;
    threadId_ = info.dwThreadId;
    // The child has its own copies now; ours would only leak into later
    // console children and keep their pipes open.
    stdInRead_.Close();
    stdOutWrite_.Close();
    started_ = true;
    return true;
}

std::wstring ClassExec::Read(int32_t count) {
    if (!started_ || !stdOutRead_ || count == 0 || count < -1) return {};
    DWORD available = 0;
    if (!PeekNamedPipe(stdOutRead_.get(), nullptr, 0, nullptr, &available, nullptr) || available == 0) return {};
    const DWORD wanted = count == -1 ? available : std::min<DWORD>(available, static_cast<DWORD>(count));
    std::vector<char> buffer(wanted);
    DWORD got = 0;
    if (!ReadFile(stdOutRead_.get(), buffer.data(), wanted, &got, nullptr) && got == 0) return {};
    return win32::FromAnsi(ConvertConsoleText(std::string_view(buffer.data(), got)));
}

int32_t ClassExec::Write_(const std::wstring& text) {
    if (!stdInWrite_) return 0;
    const std::string bytes = WithLineEnd(win32::ToAnsi(text));
    DWORD written = 0;
    if (!WriteFile(stdInWrite_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) return 0;
    return static_cast<int32_t>(written);
}

bool ClassExec::Running() const {
    // The process object's signal, not its exit code: a child that ends with
    // code 259 (STILL_ACTIVE) must not count as running for ever.
    return started_ && process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
}

bool ClassExec::AskToQuit() const {
    // The runner holds the thread's handle, so its id names no other thread.
    return Running() && thread_ && threadId_ != 0 && PostThreadMessageW(threadId_, WM_QUIT, 0, 0) != FALSE;
}

bool ClassExec::WaitForEnd(DWORD waitMs) const {
    return !Running() || WaitForSingleObject(process_.get(), waitMs) == WAIT_OBJECT_0;
}

int32_t ClassExec::DirectProc(const std::wstring& command) {
    const ProgramAndArguments parts = SplitCommandLine(command);
    if (parts.program.empty()) return 0;
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = parts.program.c_str();
    info.lpParameters = parts.arguments.empty() ? nullptr : parts.arguments.c_str();
    info.nShow = SW_HIDE;
    if (!ShellExecuteExW(&info) || !info.hProcess) return 0;
    // The shell's own handle to the new process is kept (full access), which
    // also spares the race of reopening it by id.
    process_.Reset(info.hProcess);
    thread_.Close();
    processId_ = GetProcessId(info.hProcess);
    return 1;
}

void ClassExec::Terminate() {
    if (process_) TerminateProcess(process_.get(), 0);
    Release();
}

void ClassExec::Release() {
    process_.Close();
    thread_.Close();
    stdInRead_.Close();
    stdInWrite_.Close();
    stdOutRead_.Close();
    stdOutWrite_.Close();
    processId_ = 0;
    threadId_ = 0;
    started_ = false;
    commandLine_.clear();
}

}  // namespace veltrane::app
