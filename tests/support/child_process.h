#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::testing {

// A child program started by a test; ended (TerminateProcess) if it still runs
// when the object goes away, so no test leaves a process behind.
class ChildProcess {
public:
    // With an output file, the child's standard output and error go there.
    ChildProcess(const std::filesystem::path& program, const std::wstring& arguments,
                 const std::filesystem::path& workingFolder = {}, const std::filesystem::path& outputFile = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return info_.hProcess != nullptr; }
    // Why the start failed (GetLastError of the last try).
    DWORD startError() const { return startError_; }
    DWORD id() const { return info_.dwProcessId; }
    // The child's first thread (the one its message loop runs on).
    DWORD threadId() const { return info_.dwThreadId; }
    HANDLE handle() const { return info_.hProcess; }
    bool Running() const;
    // Waits, pumping this thread's messages (a child may send to our windows).
    // Returns the exit code, or nothing when it still runs after the time-out.
    std::optional<DWORD> WaitForExit(DWORD timeoutMs) const;

private:
    PROCESS_INFORMATION info_{};
    DWORD startError_ = 0;
};

// CreateProcessW with one more try: Wine now and then fails a start on a
// loaded machine (the new process dies while it maps itself), which a
// second try tells from a program that cannot start at all.
[[nodiscard]] BOOL CreateProcessTwice(const wchar_t* application, std::wstring& commandLine, BOOL inheritHandles,
                                      DWORD flags, const wchar_t* workingFolder, STARTUPINFOW& startup,
                                      PROCESS_INFORMATION& info);

// Starts the Explorer verb "Veltrane" for the path the way the shell does:
// ShellExecuteExW with the class "*" (a file) or "Directory" (a folder).
// The started process (owned by the caller), nullptr when none started.
HANDLE StartExplorerVerb(const wchar_t* shellClass, const std::wstring& path);

// The top-level windows of the process with the window class, in the
// system's order (topmost first).
std::vector<HWND> WindowsOfProcess(DWORD processId, const wchar_t* className);

// A top-level window of the process with the window class (the first one
// found), nullptr when it has none.
HWND WindowOfProcess(DWORD processId, const wchar_t* className);

// Lets this thread's window messages run for the given time.
void PumpMessagesFor(DWORD milliseconds);

}  // namespace veltrane::testing
