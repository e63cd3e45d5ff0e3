/*
 * Tests the start-up and shut-down steps around the windows: reading the command line into a scan
 * location, the order of RunApplication, and ending the child processes. StartupSeams carries
 * callbacks in place of the real windows and scan set-up, so the tests can count calls and note
 * their order. The scan location and the three child runners are not passed in but reached through
 * functions, so they are state the tests share with the code under test.
 */
#include "app/core/startup/mod_main.h"

#include "tests/appcore/program_fixture.h"
#include "tests/support/exact_names.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace veltrane::app;
using veltrane::testing::TempFolder;
using veltrane::testing::TestBinFolder;

namespace {

// The program path is quoted because its folder may contain blanks; the arguments follow as they
// are given.
std::wstring Helper(const std::wstring& arguments) {
    return L"\"" + (TestBinFolder() / L"appcore_exec_helper.exe").wstring() + L"\" " + arguments;
}

TEST(ModMain, CommandLinePathIsHandedToTheScanModule) {
    TempFolder folder;
    folder.WriteFile(L"sub\\a.txt", "x");
    std::vector<std::wstring> calls;
    StartupSeams seams;
    seams.resetScanParams = [&] { calls.push_back(L"reset"); };
    seams.setupPathScan = [&](const std::wstring& location) { calls.push_back(location); };

    const std::wstring sub = (folder.path() / L"sub").wstring();
    // A folder gets "\*.*" added and a file stays as it is. The path is accepted with quotes here
    // and without them for the file below, and the reset comes before each new location so that
    // settings of an earlier scan are dropped first.
    ASSERT_TRUE(SetupCommandLineScan(L"\"" + sub + L"\"", seams));
    EXPECT_EQ(ScanLocation(), sub + L"\\*.*");
    const std::wstring file = (folder.path() / L"sub" / L"a.txt").wstring();
    ASSERT_TRUE(SetupCommandLineScan(file, seams));
    EXPECT_EQ(ScanLocation(), file);
    EXPECT_EQ(calls, (std::vector<std::wstring>{L"reset", sub + L"\\*.*", L"reset", file}));

    // A refused path must reach neither callback, so an earlier scan set-up is left alone.
    calls.clear();
    EXPECT_FALSE(SetupCommandLineScan(L"ab", seams));
    EXPECT_FALSE(SetupCommandLineScan((folder.path() / L"none").wstring(), seams));
    EXPECT_TRUE(calls.empty());
}

// The Explorer entry's path is taken as written: a name ending in a blank
// or dot is not the twin the plain path would reach, nor missing when no
// twin is there. Given with blanks around it, what exists is taken.
TEST(ModMain, ACommandLinePathIsTakenExactlyAsWritten) {
    TempFolder folder;
    const std::wstring base = folder.wpath() + L"\\";
    // Ordinary Windows path handling strips a blank or dot at the end of a name, so these entries
    // need the exact helpers. With both "z.com " and "z.com" present, taking the wrong one shows
    // in the location.
    ASSERT_TRUE(veltrane::testing::WriteExactFile(base + L"z.com ", "z"));
    folder.WriteFile(L"z.com", "twin");
    ASSERT_TRUE(veltrane::testing::WriteExactFile(base + L"y.com.", "y"));
    ASSERT_TRUE(veltrane::testing::MakeExactFolder(base + L"sub."));
    folder.WriteFile(L"w.com", "w");
    const struct {
        std::wstring commandLine;
        std::wstring location;  // empty: refused
    } cases[] = {
        {L"\"" + base + L"z.com \"", base + L"z.com "},
        {L"\"" + base + L"z.com\"", base + L"z.com"},
        {L"\"" + base + L"y.com.\"", base + L"y.com."},
        {L"\"" + base + L"sub.\"", base + L"sub.\\*.*"},
        {L"\" " + base + L"w.com  \"", base + L"w.com"},
        {L"\"" + base + L"gone.com.\"", L""},
    };
    StartupSeams seams;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.commandLine.begin(), c.commandLine.end()));
        EXPECT_EQ(SetupCommandLineScan(c.commandLine, seams), !c.location.empty());
        if (!c.location.empty()) EXPECT_EQ(ScanLocation(), c.location);
    }
}

TEST(ModMain, RefusedCommandLineSkipsInitialisationButShutsDown) {
    int created = 0, released = 0, windows = 0;
    StartupSeams seams;
    // The count is raised first, so this is true on each call and start-up would go on if it got
    // here.
    seams.createFormHosts = [&] { return ++created > 0; };
    seams.releaseFormHosts = [&] { ++released; };
    seams.runMainWindow = [&] { ++windows; };
    seams.runContextMenuScan = [&] { ++windows; };
    // The result is 1 and no window road is taken, yet the hosts are released once: the shut-down
    // runs on this early way out too.
    EXPECT_EQ(RunApplication(L"ab", seams), 1);
    EXPECT_EQ(created, 0);
    EXPECT_EQ(windows, 0);
    EXPECT_EQ(released, 1);
}

// The main-window road asks for the session's one main window first; when
// another start holds it, this start ends with 0 before any initialisation.
TEST(ModMain, AStartThatFindsTheMainWindowOpenEndsBeforeInitialisation) {
    int claims = 0, created = 0, released = 0, windows = 0;
    StartupSeams seams;
    // After the increment the count is at least 1, so the claim is refused each time while still
    // being counted.
    seams.claimMainWindow = [&] { return ++claims == 0; };
    seams.createFormHosts = [&] { return ++created > 0; };
    seams.releaseFormHosts = [&] { ++released; };
    seams.runMainWindow = [&] { ++windows; };
    EXPECT_EQ(RunApplication(L"", seams), 0);
    EXPECT_EQ(claims, 1);
    EXPECT_EQ(created, 0);
    EXPECT_EQ(windows, 0);
    EXPECT_EQ(released, 1);
}

TEST(ModMain, ShutDownEndsEveryChildRunner) {
    ClassExec* runners[] = {&EngineProc(), &UpdateProc(), &HelpProc()};
    std::vector<HANDLE> children;
    for (ClassExec* runner : runners) {
        ASSERT_TRUE(runner->Execute(Helper(L"sleep 60000"), 0));
        // The test needs its own handle, opened while the child runs: it stays valid for waiting
        // even after the runner has let go of the process.
        children.push_back(OpenProcess(SYNCHRONIZE, FALSE, runner->ProcessId()));
        ASSERT_TRUE(children.back());
    }
    EXPECT_TRUE(ExitApplication(StartupSeams{}));
    for (HANDLE child : children) {
        // The limit of 20 s is well below the child's sleep of 60 s, so a child that merely ran to
        // its end does not pass for one that was ended.
        EXPECT_EQ(WaitForSingleObject(child, 20000), WAIT_OBJECT_0);
        CloseHandle(child);
    }
    for (ClassExec* runner : runners) EXPECT_FALSE(runner->Running());
    EXPECT_TRUE(ExitApplication(StartupSeams{}));  // a second shut-down touches nothing
}

}  // namespace
