// The hidden form's scheduled work in this process: the updater's version
// check at start and on every 15th minute tick (none while the updater
// still runs), the update notice at most once, the main program's start
// once, the language reload and the form's icon. Ticks are sent to the form
// at once; the stub updater and main program leave marks with their
// command lines in a program folder whose name holds a blank.
#include "background/program/frm_vdt.h"
#include "tests/background/drovask_face_fixture.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <fstream>

namespace veltrane::testing {
namespace {

constexpr UINT_PTR kSettingsWatch = 2;
constexpr UINT_PTR kMinuteTick = 4;
constexpr wchar_t kVersionCheck[] = L" 0/0/0/0";

using SchedulerTest = DrovaskFaceTest;

TEST_F(SchedulerTest, VersionChecksRunAtStartAndOnEvery15thTickWhileUpdatesAreOn) {
    (*settings_)[L"UpdateMode"] = 0;  // the check at start runs whatever the mode
    LoadForm();
    ASSERT_TRUE(WaitForUpdaterEnd());
    ASSERT_EQ(CountStarts(L"Update", kVersionCheck), 1);
    // The program path is quoted: the folder's name has a blank.
    const std::wstring expected = L"\"" + (programFolder() / "Update.exe").wstring() + L"\" 0/0/0/0";
    EXPECT_EQ(Starts(L"Update")[0], expected);

    for (int i = 0; i < 20; ++i) Tick(kMinuteTick);
    EXPECT_EQ(form_->updateTickCount(), 0) << "mode 0 does not count";

    (*settings_)[L"UpdateMode"] = 1;
    for (int i = 0; i < 14; ++i) Tick(kMinuteTick);
    ASSERT_TRUE(WaitForUpdaterEnd());
    EXPECT_EQ(CountStarts(L"Update", kVersionCheck), 1);
    Tick(kMinuteTick);
    ASSERT_TRUE(WaitForUpdaterEnd());
    EXPECT_EQ(CountStarts(L"Update", kVersionCheck), 2);
    for (int i = 0; i < 15; ++i) Tick(kMinuteTick);
    ASSERT_TRUE(WaitForUpdaterEnd());
    EXPECT_EQ(CountStarts(L"Update", kVersionCheck), 3);
    EXPECT_EQ(form_->notice(), nullptr) << "mode 1 never shows the notice";
}

// The updater may be installing a database for the notice: a due check
// leaves it running instead of ending it, and the next due check runs.
TEST_F(SchedulerTest, NoVersionCheckWhileTheUpdaterStillRuns) {
    (*settings_)[L"UpdateMode"] = 1;
    std::ofstream(programFolder() / "Update.hold").put('x');
    LoadForm();
    ASSERT_TRUE(WaitWhilePumping([&] { return CountStarts(L"Update", kVersionCheck) == 1; }));
    const DWORD running = form_->updateProc().ProcessId();
    for (int i = 0; i < 15; ++i) Tick(kMinuteTick);
    EXPECT_TRUE(form_->updateProc().Running());
    EXPECT_EQ(form_->updateProc().ProcessId(), running);
    EXPECT_TRUE(ProcessRunning(running)) << "the running updater was ended";
    EXPECT_EQ(CountStarts(L"Update", kVersionCheck), 1);

    std::filesystem::remove(programFolder() / "Update.hold");
    ASSERT_TRUE(WaitForUpdaterEnd());
    for (int i = 0; i < 15; ++i) Tick(kMinuteTick);
    ASSERT_TRUE(WaitForUpdaterEnd());
    EXPECT_EQ(CountStarts(L"Update", kVersionCheck), 2);
}

// Update-now while a version check still runs: the check is left to
// finish, and the database update starts at the first minute tick that finds
// it gone; never two updaters.
TEST_F(SchedulerTest, UpdateNowWaitsForARunningCheckInsteadOfEndingIt) {
    (*settings_)[L"UpdateMode"] = 2;
    (*updateValues_)[L"LstDB"] = 13;
    std::ofstream(programFolder() / "Update.hold").put('x');
    LoadForm();
    ASSERT_TRUE(WaitWhilePumping([&] { return CountStarts(L"Update", kVersionCheck) == 1; }));
    const DWORD check = form_->updateProc().ProcessId();
    Tick(kMinuteTick);
    ASSERT_NE(form_->notice(), nullptr);
    form_->notice()->CommandClick(1);
    EXPECT_EQ(form_->updateProc().ProcessId(), check);
    EXPECT_TRUE(ProcessRunning(check)) << "the running check was ended";
    EXPECT_TRUE(form_->databaseUpdateWaiting());
    Tick(kMinuteTick);
    EXPECT_EQ(form_->updateProc().ProcessId(), check) << "not while the check runs";

    std::filesystem::remove(programFolder() / "Update.hold");
    ASSERT_TRUE(WaitForUpdaterEnd());
    EXPECT_EQ(CountStarts(L"Update", L"--execupdb"), 0);
    Tick(kMinuteTick);
    EXPECT_FALSE(form_->databaseUpdateWaiting());
    ASSERT_TRUE(WaitForUpdaterEnd());
    EXPECT_EQ(CountStarts(L"Update", L"--execupdb"), 1);
    EXPECT_EQ(CountStarts(L"Update", kVersionCheck), 1);
}

TEST_F(SchedulerTest, TheNoticeOpensOnceWhenTheServerOffersANewerDatabase) {
    (*settings_)[L"UpdateMode"] = 2;
    (*updateValues_)[L"LstDB"] = 12;  // not newer than DATABASE_VERSION "12"
    LoadForm();
    Tick(kMinuteTick);
    EXPECT_EQ(form_->notice(), nullptr);
    (*updateValues_)[L"LstDB"] = 13;
    Tick(kMinuteTick);
    ASSERT_NE(form_->notice(), nullptr);
    EXPECT_TRUE(form_->updateNoticeShown());

    form_->notice()->CommandClick(0);  // ask me later
    ASSERT_TRUE(WaitWhilePumping([&] { return form_->notice() == nullptr; }));
    for (int i = 0; i < 3; ++i) Tick(kMinuteTick);
    EXPECT_EQ(form_->notice(), nullptr) << "at most once per process";
    ASSERT_TRUE(WaitForUpdaterEnd());
    EXPECT_EQ(CountStarts(L"Update", L"--execupdb"), 0) << "ask-later starts nothing";
}

TEST_F(SchedulerTest, TheNoticeNeedsTheAutomaticModeAndAnUpdateModeValue) {
    (*settings_)[L"UpdateMode"] = 1;
    (*updateValues_)[L"LstDB"] = 99;
    LoadForm();
    Tick(kMinuteTick);
    EXPECT_EQ(form_->notice(), nullptr);
    settings_->erase(L"UpdateMode");  // a missing value counts as 0
    Tick(kMinuteTick);
    EXPECT_EQ(form_->notice(), nullptr);
}

TEST_F(SchedulerTest, TheMainProgramStartsOnceShortlyAfterStartWhenAsked) {
    (*settings_)[L"AppAutoLaunch"] = 1;
    timings_.autoLaunchMs = 50;
    LoadForm();
    ASSERT_TRUE(WaitWhilePumping([&] { return Starts(L"Veltrane").size() == 1; }));
    PumpMessagesFor(500);  // ten more periods
    EXPECT_EQ(Starts(L"Veltrane").size(), 1u);
}

TEST_F(SchedulerTest, WithoutAutoLaunchTheMainProgramIsNotStarted) {
    (*settings_)[L"AppAutoLaunch"] = 0;
    timings_.autoLaunchMs = 50;
    LoadForm();
    PumpMessagesFor(500);
    EXPECT_TRUE(Starts(L"Veltrane").empty());
}

TEST_F(SchedulerTest, AChangedLanguageIsLoadedAtTheNextMinuteTick) {
    (*settings_)[L"UpdateMode"] = 0;
    LoadForm();
    EXPECT_EQ(form_->language().GetText(L"UPDATE_UPDATENOW"), L"Update now");
    (*settings_)[L"Language"] = 2;
    Tick(kSettingsWatch);
    EXPECT_EQ(form_->language().GetText(L"UPDATE_UPDATENOW"), L"Update now") << "not before the minute tick";
    Tick(kMinuteTick);
    EXPECT_NE(form_->language().GetText(L"UPDATE_UPDATENOW"), L"Update now");
    EXPECT_FALSE(form_->language().GetText(L"UPDATE_UPDATENOW").empty());
}

TEST_F(SchedulerTest, TheFormShowsItsIconAndTakesItAwayAtUnload) {
    LoadForm();
    ASSERT_NE(form_->tray(), nullptr);
    ASSERT_EQ(shellCalls_->size(), 1u);
    const ShellIconCall& added = (*shellCalls_)[0];
    EXPECT_EQ(added.action, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(added.window, form_->tray()->window());
    EXPECT_EQ(added.tip, "Veltrane - Malware Security Suite");
    form_->Unload();
    ASSERT_EQ(shellCalls_->size(), 2u);
    EXPECT_EQ((*shellCalls_)[1].action, static_cast<DWORD>(NIM_DELETE));
}

}  // namespace
}  // namespace veltrane::testing
