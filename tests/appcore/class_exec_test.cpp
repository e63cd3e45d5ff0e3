/*
 * Runs ClassExec against real child processes: helper programs beside the test executable that are
 * told by their arguments what to do. Helper builds the command line, Watch opens a separate
 * handle to the child, and Ended waits on that handle, so a child's end is checked apart from what
 * the runner reports. Watch has to come before Release, because the process id is 0 afterwards.
 * Console output arrives at its own pace, so ReadUntil polls for it while messages are pumped.
 */
#include "suite/exec/class_exec.h"

#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using veltrane::app::ClassExec;
using veltrane::win32::ScopedHandle;
using veltrane::testing::PumpMessagesFor;

namespace {

// The helper's full path is quoted because the test folder may hold blanks; the arguments follow
// the closing quote after one blank.
std::wstring Helper(const std::wstring& arguments, const wchar_t* program = L"appcore_exec_helper.exe") {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const auto helper = std::filesystem::path(self).parent_path() / program;
    return L"\"" + helper.wstring() + L"\" " + arguments;
}

// A handle of our own to the runner's child, so a test can see it end even
// after the runner has let go of its handles.
ScopedHandle Watch(const ClassExec& runner) {
    // The wait in Ended needs SYNCHRONIZE, and GetExitCodeProcess in the message queue test needs
    // the query right.
    return ScopedHandle(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, runner.ProcessId()));
}

// A wait of 0 only polls. A failed wait, such as one on an empty handle, also counts as not ended,
// which is why tests assert the handle first.
bool Ended(const ScopedHandle& process, DWORD waitMs = 20000) {
    return WaitForSingleObject(process.get(), waitMs) == WAIT_OBJECT_0;
}

// Collects the child's output until it holds the wanted text (or gives up).
std::wstring ReadUntil(ClassExec& runner, const std::wstring& wanted) {
    std::wstring all;
    // Gives up after 400 rounds of 25 ms, about ten seconds. The search covers all text so far,
    // since the wanted words may come split over two reads.
    for (int i = 0; i < 400 && all.find(wanted) == std::wstring::npos; ++i) {
        all += runner.Read(-1);
        if (all.find(wanted) == std::wstring::npos) PumpMessagesFor(25);
    }
    return all;
}

TEST(ClassExec, NewRunnerIsIdle) {
    ClassExec runner;
    EXPECT_FALSE(runner.Running());
    EXPECT_EQ(runner.Read(-1), L"");
    EXPECT_EQ(runner.Write_(L"x"), 0);
    EXPECT_EQ(runner.CommandLine(), L"");
    runner.Terminate();
    runner.Terminate();
    EXPECT_FALSE(runner.Running());
}

TEST(ClassExec, RefusedStartsLeaveTheRunnerIdle) {
    // Two lines name no program and one names a missing program. Both kinds of start are tried on
    // the same runner, so the second follows a refusal.
    for (const wchar_t* line : {L"", L"    ", L"Z:\\no\\such\\program-xyz.exe -r1"}) {
        ClassExec runner;
        EXPECT_FALSE(runner.Execute(line, 0)) << line;
        EXPECT_FALSE(runner.Running());
        EXPECT_EQ(runner.CommandLine(), L"");
        EXPECT_EQ(runner.ProcessId(), 0u);
        EXPECT_FALSE(runner.ExecuteConsole(line)) << line;
        EXPECT_FALSE(runner.Running());
    }
}

TEST(ClassExec, ExecuteRunsUntilTerminated) {
    ClassExec runner;
    const std::wstring line = Helper(L"sleep 60000");
    ASSERT_TRUE(runner.Execute(line, 0));
    EXPECT_TRUE(runner.Running());
    EXPECT_EQ(runner.CommandLine(), line);
    const ScopedHandle child = Watch(runner);
    ASSERT_TRUE(child);

    runner.Terminate();
    EXPECT_TRUE(Ended(child));
    EXPECT_FALSE(runner.Running());
    EXPECT_EQ(runner.CommandLine(), L"");
    runner.Terminate();  // a second time touches nothing
}

TEST(ClassExec, ReleasedChildOutlivesALaterTerminate) {
    ClassExec runner;
    ASSERT_TRUE(runner.Execute(Helper(L"sleep 60000"), 0));
    const ScopedHandle child = Watch(runner);
    ASSERT_TRUE(child);
    // Opened while the id is still known: once the runner has released the child, only the test
    // can end it.
    const ScopedHandle ender(OpenProcess(PROCESS_TERMINATE, FALSE, runner.ProcessId()));

    runner.Release();
    EXPECT_FALSE(runner.Running());
    EXPECT_EQ(runner.ProcessId(), 0u);
    runner.Terminate();  // idle: ends nothing
    // Here the wait has to run out: if Terminate had reached the child, the handle would be
    // signalled within the half second.
    EXPECT_FALSE(Ended(child, 500));
    TerminateProcess(ender.get(), 0);
    EXPECT_TRUE(Ended(child));
}

TEST(ClassExec, ChildThatEndedIsNotRunningWhileHandlesAreHeld) {
    // 259 is the system's "still active" code: the runner must not be fooled.
    for (const wchar_t* code : {L"exit 3", L"exit 259"}) {
        ClassExec runner;
        ASSERT_TRUE(runner.Execute(Helper(code), 0));
        const ScopedHandle child = Watch(runner);
        // The child must have ended before Running is asked, or the answer would depend on timing.
        // The id and the command line stay readable after that end.
        ASSERT_TRUE(Ended(child)) << code;
        EXPECT_FALSE(runner.Running()) << code;
        EXPECT_NE(runner.ProcessId(), 0u);
        EXPECT_EQ(runner.CommandLine(), Helper(code));
    }
}

TEST(ClassExec, NewStartEndsThePreviousChild) {
    ClassExec runner;
    ASSERT_TRUE(runner.Execute(Helper(L"sleep 60000"), 0));
    const ScopedHandle first = Watch(runner);
    ASSERT_TRUE(runner.Execute(Helper(L"sleep 60000"), 0));
    EXPECT_TRUE(Ended(first));
    EXPECT_TRUE(runner.Running());
    // A failed start ends the running child too and leaves the runner idle.
    const ScopedHandle second = Watch(runner);
    EXPECT_FALSE(runner.Execute(L"   ", 0));
    EXPECT_TRUE(Ended(second));
    EXPECT_FALSE(runner.Running());
}

TEST(ClassExec, ConsoleChildEchoesWhatIsWritten) {
    ClassExec runner;
    ASSERT_TRUE(runner.ExecuteConsole(Helper(L"echo")));
    EXPECT_TRUE(runner.Running());
    EXPECT_EQ(runner.Write_(L"hello"), 7);       // CR LF appended
    EXPECT_EQ(runner.Write_(L"again\r\n"), 7);   // already ends with CR LF: unchanged
    // The child answers in order, so once the second answer is there the first must be in the text
    // too.
    const std::wstring out = ReadUntil(runner, L"got:again");
    EXPECT_NE(out.find(L"got:hello"), std::wstring::npos) << out;
    EXPECT_NE(out.find(L"got:again"), std::wstring::npos) << out;

    const ScopedHandle child = Watch(runner);
    // The child leaves by itself on this word, so Running turns false without a call to Terminate.
    runner.Write_(L"quit");
    EXPECT_TRUE(Ended(child));
    EXPECT_FALSE(runner.Running());
    runner.Terminate();
    EXPECT_EQ(runner.Write_(L"late"), 0);
}

TEST(ClassExec, ReadTakesAtMostTheCountAndOnlyWhatIsThere) {
    ClassExec runner;
    ASSERT_TRUE(runner.ExecuteConsole(Helper(L"print abcdef")));
    // Wait until all six bytes are there without taking them.
    std::wstring first;
    // An empty result means that nothing has arrived yet. The first read that gets bytes takes ab
    // and leaves cdef for ReadUntil.
    for (int i = 0; i < 400 && first.empty(); ++i) {
        first = runner.Read(2);
        if (first.empty()) PumpMessagesFor(25);
    }
    EXPECT_EQ(first, L"ab");
    const std::wstring rest = ReadUntil(runner, L"f");
    EXPECT_EQ(rest, L"cdef");
    // Nothing is left by now, so a large count gives an empty text instead of waiting for more.
    EXPECT_EQ(runner.Read(100), L"");
    EXPECT_EQ(runner.Read(0), L"");
    runner.Terminate();
}

TEST(ClassExec, ConsoleBytesAreConvertedAndNulsDropped) {
    ClassExec runner;
    ASSERT_TRUE(runner.ExecuteConsole(Helper(L"bytes")));
    const std::wstring out = ReadUntil(runner, L"A");
    wchar_t expected[3] = {};
    // The expected text comes from the machine's own ANSI code page, so no fixed page is assumed.
    // The literal is split because A would otherwise be read as a further hex digit.
    MultiByteToWideChar(CP_ACP, 0, "\xC0" "A", 2, expected, 2);
    EXPECT_EQ(out, std::wstring(expected, 2));
    runner.Terminate();
}

// A child asked to end gets WM_QUIT on its first thread: one with a message
// loop ends by itself; one whose thread has no message queue cannot take
// the request, and its owner must end it.
TEST(ClassExec, AskToQuitReachesAChildWithAMessageQueue) {
    ClassExec idle;
    EXPECT_FALSE(idle.AskToQuit());
    EXPECT_TRUE(idle.WaitForEnd(0));

    ClassExec looping;
    ASSERT_TRUE(looping.ExecuteConsole(Helper(L"5", L"appcore_queue_helper.exe")));
    // The request may only follow this word: a message cannot be posted to a thread that has no
    // message queue yet.
    EXPECT_EQ(ReadUntil(looping, L"ready"), L"ready");
    const ScopedHandle child = Watch(looping);
    ASSERT_TRUE(child);
    EXPECT_FALSE(looping.WaitForEnd(0));
    ASSERT_TRUE(looping.AskToQuit());
    EXPECT_TRUE(looping.WaitForEnd(20000));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(child.get(), &code));
    // The code equals the argument 5 given at the start, so the child reached its own exit.
    EXPECT_EQ(code, 5u);
    EXPECT_FALSE(looping.AskToQuit());

    ClassExec sleeping;
    ASSERT_TRUE(sleeping.Execute(Helper(L"sleep 60000"), 0));
    EXPECT_FALSE(sleeping.AskToQuit());
    EXPECT_TRUE(sleeping.Running());
    sleeping.Terminate();
}

TEST(ClassExec, DirectProcStartsThroughTheShellWithoutCountingAsStarted) {
    ClassExec runner;
    // The answer is 1 for a start and 0 for a refusal. Running stays false, yet the process id is
    // kept, so Watch and Terminate still reach the child.
    EXPECT_EQ(runner.DirectProc(Helper(L"sleep 60000")), 1);
    EXPECT_FALSE(runner.Running());
    const ScopedHandle child = Watch(runner);
    ASSERT_TRUE(child);
    EXPECT_FALSE(Ended(child, 0));
    runner.Terminate();
    EXPECT_TRUE(Ended(child));

    EXPECT_EQ(runner.DirectProc(L"Z:\\no\\such\\program-xyz.exe"), 0);
    EXPECT_EQ(runner.DirectProc(L"   "), 0);
}

}  // namespace
