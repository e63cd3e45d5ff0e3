// One main window per session, with the real programs of the installed
// program folder (run-with-explorer-entry --whole): the main program started
// the user's way starts the real background process; a second start, and the
// background process's own start of the main program ("AppAutoLaunch"),
// bring the open window to the front and end; a path on the command line
// still scans beside the open window. A start after a window was ended with
// a scan's results open finds those results waiting in the queue, counted as
// its home page counts them. Every process the first start makes is followed
// through a job, whose notices tell when each begins and ends.
#include "app/core/config/mod_config.h"
#include "outside/dbaccess/schema.h"
#include "tests/appcore/process_job.h"
#include "tests/appcore/program_fixture.h"
#include "tests/receiver/detection_rows.h"
#include "tests/rtp/rtp_screen.h"
#include "tests/support/child_process.h"
#include "tests/support/settings_key.h"
#include "tests/support/temp_folder.h"
#include "libs/win32/scoped_handles.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace veltrane;
using namespace veltrane::testing;

namespace {

constexpr DWORD kStartMs = 60000;
// The background process starts the main program 10 seconds after its own start.
constexpr DWORD kAutoLaunchMs = 90000;

BOOL CALLBACK CollectMainWindow(HWND window, LPARAM data) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wstring(name) == L"VeltraneFrmMain" && IsWindowVisible(window))
        reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
    return TRUE;
}

// The main windows shown in the session, of any process.
std::vector<HWND> MainWindows() {
    std::vector<HWND> found;
    EnumWindows(&CollectMainWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The process's main window once it shows (nullptr when it does not).
HWND WaitForMainWindow(DWORD processId) {
    const DWORD start = GetTickCount();
    do {
        for (HWND window : MainWindows()) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == processId) return window;
        }
        PumpMessagesFor(50);
    } while (GetTickCount() - start < kStartMs);
    return nullptr;
}

std::optional<DWORD> ExitCodeWithin(HANDLE process, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (MsgWaitForMultipleObjects(1, &process, FALSE, 100, QS_ALLINPUT) != WAIT_OBJECT_0) {
        PumpMessagesFor(0);
        if (GetTickCount() - start > timeoutMs) return std::nullopt;
    }
    DWORD code = 0;
    if (!GetExitCodeProcess(process, &code)) return std::nullopt;
    return code;
}

class OneMainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(install_.empty()) << "run through run-with-explorer-entry --whole";
        ASSERT_TRUE(std::filesystem::exists(install_ / L"Drovask.exe"));
        // The version check the background process runs at its start: a stand-in that ends at once.
        ReplaceWithStandIn(install_ / L"Update.exe");
        ClearDetectionRows(install_, L"MALQUEUE");
        settings_.SetEngineDefaults(false, false);
        settings_.SetDword(L"RTProtection", 0);
        settings_.SetDword(L"AdBlocker", 0);
        settings_.SetDword(L"ParentalControl", 0);
        settings_.SetDword(L"AppAutoLaunch", 1);
        // Settings that are not the first run's, so start-up keeps them.
        settings_.SetString(L"", L"Veltrane_Configs");
    }

    const std::filesystem::path install_ = InstallFolder();
    SettingsKey settings_;
    TempFolder data_;
    ProcessJob job_;
};

TEST_F(OneMainWindowTest, LaterStartsShowTheOpenWindowAndAPathStillScansBesideIt) {
    const std::filesystem::path program = install_ / L"Veltrane.exe";
    win32::ScopedHandle first = job_.Start(program);
    ASSERT_TRUE(first);
    // The first start finds no background process and starts the real one.
    win32::ScopedHandle background = job_.NextStarted(L"Drovask.exe", kStartMs);
    ASSERT_TRUE(background) << "the background process started; the job told:" << job_.Notices();
    const HWND window = WaitForMainWindow(GetProcessId(first.get()));
    ASSERT_NE(window, nullptr) << "the main window shows";

    // The user minimized it; a second start brings it back and ends.
    ShowWindow(window, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(window));
    {
        ChildProcess second(program, L"", install_);
        ASSERT_TRUE(second.started());
        EXPECT_EQ(second.WaitForExit(kStartMs), std::optional<DWORD>(0));
    }
    EXPECT_FALSE(IsIconic(window)) << "the open window came back";
    EXPECT_EQ(MainWindows(), std::vector<HWND>{window});

    // The background process starts the main program by itself: that start
    // ends too, and the one window stays.
    win32::ScopedHandle launched = job_.NextStarted(L"Veltrane.exe", kAutoLaunchMs);
    ASSERT_TRUE(launched) << "the background process started the main program; the job told:" << job_.Notices();
    EXPECT_EQ(ExitCodeWithin(launched.get(), kStartMs), std::optional<DWORD>(0));
    EXPECT_EQ(MainWindows(), std::vector<HWND>{window});

    // A path start beside the open window scans: the standard test file is
    // found, told and queued, and the window closes with 0.
    data_.WriteFile(L"eicar.com", std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$") +
                                      "EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*");
    {
        const std::wstring target = (data_.path() / L"eicar.com").wstring();
        ChildProcess scan(program, L"\"" + target + L"\"", install_);
        ASSERT_TRUE(scan.started());
        HWND scanWindow = nullptr;
        RtpScreenOutcome outcome;
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < kStartMs && scan.Running() && !outcome.statusRed) {
            PumpMessagesFor(200);
            if (!scanWindow) scanWindow = WindowOfProcess(scan.id(), L"VeltraneFrmRTP");
            if (scanWindow && IsWindowVisible(scanWindow)) outcome = ReadRtpOutcome(CaptureClientArea(scanWindow));
        }
        ASSERT_NE(scanWindow, nullptr) << "the scan window showed";
        EXPECT_TRUE(outcome.statusRed) << "the scan told the detection";
        PostMessageW(scanWindow, WM_CLOSE, 0, 0);
        EXPECT_EQ(scan.WaitForExit(kStartMs), std::optional<DWORD>(0));
    }
    const auto rows = ReadDetectionRows(install_, L"MALQUEUE");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].path.find(L"eicar.com"), std::wstring::npos) << rows[0].path;
    EXPECT_EQ(MainWindows(), std::vector<HWND>{window});

    // Closed, the first start ends as always.
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(ExitCodeWithin(first.get(), kStartMs), std::optional<DWORD>(0));
    EXPECT_TRUE(MainWindows().empty());
}

// A window was ended while a scan's results were open: they are still in
// AVSCAN, beside a detection real time queued. The next start of the main
// program, by the time its window shows, has them waiting in the queue with
// no action (a result acted on is done with), AVSCAN is empty, and the count
// the home page, the tray and the queue's list read holds every one of them.
TEST_F(OneMainWindowTest, ResultsAnEndedWindowLeftWaitInTheQueueOnceItStartsAgain) {
    settings_.SetDword(L"AppAutoLaunch", 0);
    const std::wstring at = data_.wpath() + L"\\";
    const std::wstring name = L"EICAR.Test.File";
    AddDetectionRows(install_, L"MALQUEUE", {{name, L"0", at + L"realtime.com", L"0"}});
    ClearDetectionRows(install_, L"AVSCAN");
    AddDetectionRows(install_, L"AVSCAN",
                     {{name, L"0", at + L"a.com", L"0"},
                      {name, L"1", at + L"b.zip^^^c.com", L"0"},
                      {name, L"0", at + L"d.com", L"0"},
                      {name, L"0", at + L"done.com", L"2"}});

    win32::ScopedHandle first = job_.Start(install_ / L"Veltrane.exe");
    ASSERT_TRUE(first);
    const HWND window = WaitForMainWindow(GetProcessId(first.get()));
    ASSERT_NE(window, nullptr) << "the main window shows; the job told:" << job_.Notices();

    EXPECT_TRUE(ReadDetectionRows(install_, L"AVSCAN").empty());
    using Rows = std::multiset<std::tuple<std::wstring, std::wstring, std::wstring>>;
    Rows queue;
    for (const DetectionRow& row : ReadDetectionRows(install_, L"MALQUEUE"))
        queue.insert({row.archive, row.path, row.action});
    EXPECT_EQ(queue, (Rows{{L"0", at + L"realtime.com", L"0"},
                           {L"0", at + L"a.com", L"0"},
                           {L"1", at + L"b.zip^^^c.com", L"0"},
                           {L"0", at + L"d.com", L"0"}}));
    {
        app::ModConfig config(install_.wstring());
        ASSERT_TRUE(config.malwareDb().OpenDatabase2((install_ / L"trtexp.sys").wstring(), L"",
                                                     db::schema::kThreatPassword, L""));
        EXPECT_EQ(config.PendingThreatCount(), std::optional<int32_t>(4));
    }

    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(ExitCodeWithin(first.get(), kStartMs), std::optional<DWORD>(0));
}

}  // namespace
