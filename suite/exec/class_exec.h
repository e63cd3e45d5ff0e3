// ClassExec: starts one child program at a time, tells whether it still runs
// and ends it; a console child can be started on two anonymous pipes and
// talked to. The main program holds one runner per child (engine, updater,
// help viewer) and the background process one per drive engine.
//
// Destroying a runner closes its handles but leaves the child running: the
// owner ends a child explicitly with Terminate, as every caller does at
// shut-down, or first asks it to end by itself (AskToQuit, WaitForEnd).
#pragma once

#include "libs/win32/scoped_handles.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace veltrane::app {

class ClassExec {
public:
    ClassExec() = default;
    ClassExec(const ClassExec&) = delete;
    ClassExec& operator=(const ClassExec&) = delete;

    // Ends the current child, then starts the command line as a new process
    // without pipes. The show value is handed on in the startup information
    // without the flag that would make the system use it (the child opens in
    // its default state). False for an empty (all blanks) command line or a
    // failed start; the runner is then idle.
    bool Execute(const std::wstring& commandLine, int32_t showValue = 0);

    // Ends the current child, then starts the command line as a hidden console
    // process whose standard input, output and error are pipes to this runner.
    bool ExecuteConsole(const std::wstring& commandLine);

    // What the console child has written so far (never blocks): everything
    // available for count -1, else at most count bytes. Decoded through the
    // ANSI code page after ConvertConsoleText; empty when nothing is there.
    std::wstring Read(int32_t count = -1);

    // Sends the text with a CR LF line end to the console child's standard
    // input. 0 when the write fails, else the number of bytes written.
    int32_t Write_(const std::wstring& text);

    // True while the child started by Execute or ExecuteConsole runs.
    bool Running() const;

    const std::wstring& CommandLine() const { return commandLine_; }
    void CommandLine(const std::wstring& commandLine) { commandLine_ = commandLine; }

    // Starts the command through the shell with a hidden window and holds a
    // handle to the new process so that Terminate can end it. Does not end a
    // previous child and does not count as started (Running stays False).
    // 1 on success, 0 on failure.
    int32_t DirectProc(const std::wstring& command);

    // Asks the child to end by itself: WM_QUIT to its first thread, the one
    // a windowed child's message loop runs on. False when no child started
    // by Execute or ExecuteConsole runs, or when its thread cannot take the
    // message (it has just started and has no message queue yet).
    [[nodiscard]] bool AskToQuit() const;
    // Waits up to waitMs for the child to end; true when none runs any more.
    [[nodiscard]] bool WaitForEnd(DWORD waitMs) const;

    // Ends the child (if any) and closes every handle; harmless when idle.
    void Terminate();
    // Lets the child go on by itself: every handle is closed, the child is
    // not ended, and the runner is idle (a later Terminate ends nothing).
    void Release();

    // The child's process id, 0 when none is held (for watchers and tests).
    DWORD ProcessId() const { return processId_; }

private:
    win32::ScopedHandle process_;
    win32::ScopedHandle thread_;
    win32::ScopedHandle stdInRead_;
    win32::ScopedHandle stdInWrite_;
    win32::ScopedHandle stdOutRead_;
    win32::ScopedHandle stdOutWrite_;
    DWORD processId_ = 0;
    DWORD threadId_ = 0;  // 0 for a child started through the shell
    std::wstring commandLine_;
    bool started_ = false;
};

}  // namespace veltrane::app
