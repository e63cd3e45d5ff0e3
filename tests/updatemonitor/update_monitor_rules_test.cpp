// The update monitor's steps on scripted registry values: the poll's status
// table, the progress display (placeholder, "DSize" read again until it is
// above 0, the percentage one tick behind), the install at 2000 ms with the
// rotation, the grace tick, FinishUpdate, the start with its connection
// check, and the values written before the updater starts.
#include "app/mainwindow/update_monitor_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace veltrane::app {
namespace {

// Stands in for the window, registry and updater process. A test puts registry values and answers
// in, runs the monitor, then reads back the fields the setters stored and the order of calls in
// `log`. Nothing here waits or starts a process, so each tick runs at once and gives the same
// result every time.
class FakeUpdateHost final : public UpdateMonitorHost {
public:
    // Starts on the updating screen, reached from the wizard's update offer. SwitchTick therefore
    // treats the tick as the monitor's, and a finished update goes on to the next wizard step.
    // Tests of the home page route replace this value.
    PageState pages{screen::kUpdating, 0, screen::kUpdateOffer, 0};
    std::map<std::wstring, int32_t> values;  // "Status", "Progress", "DSize"
    std::vector<std::wstring> log;           // every call in order
    std::wstring desc;
    std::vector<std::wstring> messages;      // key and colour
    // Number of the button the fake user presses: 1 is the first button, 2 the second, which is
    // cancel in the connection message.
    int32_t answer = 1;
    bool connected = true, starts = true, running = true;
    std::vector<bool> connectedScript;        // consumed first, then `connected`
    // A -1 in the pointer and taskbar fields means the monitor has not set them yet. 0 would not
    // do for the taskbar state, because 0 is the state expected once an update is over.
    int32_t barMax = 0, barValue = 0, pollInterval = 0, pointerNow = -1;
    bool barShown = false, pollTimer = false, enabled = true, taskbarOn = false, fromMain = false;
    int32_t taskbarState = -1, taskbarValue = -1, taskbarMax = -1;
    int32_t dbVersion = 3, progVersion = 2;
    std::wstring startedArgument;
    int lastUpdates = 0, closes = 0, reloads = 0, slides = 0;

    PageState& Pages() override { return pages; }
    // Hands the key back as the text, so tests compare keys instead of translations. The download
    // text is the exception: it needs the /RPL1/ mark for the percentage to replace, as in
    // "Downloading 25%".
    std::wstring Text(const std::wstring& key) override {
        return key == L"TEXT_DOWNLOADING_UPDATE" ? L"Downloading /RPL1/%" : key;
    }
    // Folds a message into one string of key, decimal colour and buttons. In the expectations 255
    // is red, 65280 green and 65535 yellow, since red sits in the lowest byte. The second button
    // is added only when there is one, so a one-button message has no trailing space.
    int32_t ShowMessage(const std::wstring& key, uint32_t colour, const std::wstring& b1,
                        const std::wstring& b2) override {
        messages.push_back(key + L" " + std::to_wstring(colour) + L" " + b1 + (b2.empty() ? L"" : L" " + b2));
        log.push_back(L"message " + key);
        return answer;
    }
    void SetDesc(const std::wstring& text) override { desc = text; }
    // A value missing from the map comes back as nullopt, which is different from a stored 0. The
    // read is logged either way, so a test can also prove that a tick did not touch the registry.
    std::optional<int32_t> ReadUpdateValue(const wchar_t* name) override {
        log.push_back(std::wstring(L"read ") + name);
        const auto found = values.find(name);
        if (found == values.end()) return std::nullopt;
        return found->second;
    }
    // Zeroes the three values as part of the write, so a status left by an earlier run cannot
    // reach the first poll. The two versions appear only in the log entry.
    bool WriteStartValues(int32_t db, int32_t prog) override {
        log.push_back(L"write " + std::to_wstring(db) + L" " + std::to_wstring(prog));
        values[L"Status"] = values[L"Progress"] = values[L"DSize"] = 0;
        return true;
    }
    int32_t DatabaseVersion() override { return dbVersion; }
    int32_t ProgramVersion() override { return progVersion; }
    void ReloadDatabaseVersion() override { ++reloads; }
    void RecordLastUpdate() override { ++lastUpdates; }
    bool IsConnected() override {
        log.push_back(L"connected?");
        if (!connectedScript.empty()) {
            const bool next = connectedScript.front();
            connectedScript.erase(connectedScript.begin());
            return next;
        }
        return connected;
    }
    // The argument brings its own leading space, so the entry reads "start --execupdb" with no
    // separator added here.
    bool StartUpdater(const std::wstring& argument) override {
        log.push_back(L"start" + argument);
        startedArgument = argument;
        return starts;
    }
    bool UpdaterRunning() override { return running; }
    void SetPointer(int32_t p) override { pointerNow = p; }
    void SetEnabled(bool e) override { enabled = e; }
    // Returns a reference because the monitor both tests and changes this flag, which has to last
    // from one tick to the next.
    bool& TaskbarProgressOn() override { return taskbarOn; }
    void SetTaskbarState(int32_t s) override { taskbarState = s; }
    void SetTaskbarValue(int32_t v, int32_t m) override {
        taskbarValue = v;
        taskbarMax = m;
    }
    void SetBarRange(int32_t m) override { barMax = m; }
    int32_t BarValue() override { return barValue; }
    // Checks the range on each call, in whichever test is running. As barMax starts at 0, moving
    // the bar before giving it a maximum fails here too.
    void SetBarValue(int32_t v) override {
        EXPECT_LE(v, barMax) << "the bar's value stays within its maximum";
        barValue = v;
    }
    void ShowBar() override { barShown = true; }
    void StartRotation() override { log.push_back(L"rotation on"); }
    void StopRotation() override { log.push_back(L"rotation off"); }
    void StartBounce() override { log.push_back(L"bounce on"); }
    void StopBounce() override { log.push_back(L"bounce off"); }
    void SetPollTimer(bool on) override { pollTimer = on; }
    void SetPollInterval(int32_t ms) override { pollInterval = ms; }
    void WaitSeconds(int32_t s) override { log.push_back(L"wait " + std::to_wstring(s)); }
    void PumpMessages() override {}
    void PauseBeforeUpdate() override { log.push_back(L"pause 4"); }
    void ShowUpdateClosing() override { log.push_back(L"closing texts"); }
    void CloseProgram() override {
        ++closes;
        log.push_back(L"close window");
    }
    void SetUpdateFromMain(bool f) override { fromMain = f; }
    void StartSlide() override { ++slides; }

    bool Logged(const std::wstring& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
    // An entry that was not logged gives log.size(). In EXPECT_LT(first, second) the first entry
    // must therefore exist, while an absent second one counts as coming after it.
    size_t IndexOf(const std::wstring& entry) const {
        return static_cast<size_t>(std::find(log.begin(), log.end(), entry) - log.begin());
    }
};

// One poll from a given state: the registry values, the bar, the updater.
struct PollCase {
    const char* name;
    std::map<std::wstring, int32_t> values;
    int32_t barValue;
    // The flags as earlier ticks would have left them: whether the progress display is up, and
    // whether a "DSize" above 0 has been taken over.
    bool progressShown, sizeRead;
    // The bar's maximum in force before the tick: the placeholder, or the announced size once
    // sizeRead is true.
    int32_t size;
    bool running;
    // What the tick shows.
    std::wstring desc;
    bool finished;
    std::wstring message;  // "" for none
    // A barAfter of -1 skips both bar checks, for statuses that have no progress to show.
    int32_t barAfter, barMaxAfter;
};

class PollTable : public ::testing::TestWithParam<PollCase> {};

// Calls PollUpdateStatus directly instead of SwitchTick, so `finished` can be examined before
// anything acts on it and the page does not change. Setting the flags first puts the monitor in
// the middle of a download without playing the ticks that lead there.
TEST_P(PollTable, OneTick) {
    const PollCase& c = GetParam();
    FakeUpdateHost host;
    host.values = c.values;
    host.barValue = c.barValue;
    // A shown bar already has its maximum from an earlier tick. One not yet shown starts at 0, so
    // the tick itself has to set the range before the value.
    host.barMax = c.progressShown ? c.size : 0;
    host.running = c.running;
    UpdateMonitor monitor(host);
    UpdateFlags& f = monitor.MutableFlags();
    f.progressShown = c.progressShown;
    f.sizeRead = c.sizeRead;
    f.size = c.size;
    monitor.PollUpdateStatus();
    EXPECT_EQ(host.desc, c.desc);
    EXPECT_EQ(monitor.Flags().finished, c.finished);
    if (c.message.empty())
        EXPECT_TRUE(host.messages.empty());
    else
        EXPECT_EQ(host.messages, std::vector<std::wstring>{c.message});
    if (c.barAfter >= 0) {
        EXPECT_EQ(host.barValue, c.barAfter);
        EXPECT_EQ(host.barMax, c.barMaxAfter);
    }
}

// The bar's maximum until the size is known. It must be large: SizeNotYetAnnounced expects a bar
// at 100 to read 00%, which takes a maximum above 10000.
const int32_t P = kUpdateSizePlaceholder;

// The lag of one tick ends at the maximum: HundredAtTheSize has a bar at 900 of 1000 but expects
// 100%, not 90%, because the new progress has reached the size. NoConnection shows that a final
// status counts even when the updater has already ended. The last argument turns `name` into the
// test's name, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Statuses, PollTable,
    ::testing::Values(
        PollCase{"AuthFailed", {{L"Status", 6}}, 0, false, false, P, true, L"TEXT_FAILED_TO_UPDATE", true,
                 L"TDESC_UPDATE_ERROR 255 BUTTON_OK", -1, 0},
        PollCase{"RequestFailed", {{L"Status", 7}}, 0, false, false, P, true, L"TEXT_FAILED_TO_UPDATE", true,
                 L"TDESC_UPDATE_ERROR 255 BUTTON_OK", -1, 0},
        PollCase{"NoConnection", {{L"Status", 8}}, 0, false, false, P, false, L"TEXT_FAILED_TO_UPDATE", true,
                 L"TDESC_UPDATE_ERROR 255 BUTTON_OK", -1, 0},
        PollCase{"UnknownResponse", {{L"Status", 9}}, 0, false, false, P, true, L"TEXT_FAILED_TO_UPDATE", true,
                 L"TDESC_UPDATE_ERROR 255 BUTTON_OK", -1, 0},
        PollCase{"UnzipFailed", {{L"Status", 15}}, 0, true, true, 1000, true, L"TEXT_DOWNLOAD_ERROR", true,
                 L"TDESC_DOWNLOAD_ERROR 255 BUTTON_OK", -1, 0},
        // 16 is a package without its expected member: a download error.
        PollCase{"MemberMissing", {{L"Status", 16}}, 0, true, true, 1000, true, L"TEXT_DOWNLOAD_ERROR", true,
                 L"TDESC_DOWNLOAD_ERROR 255 BUTTON_OK", -1, 0},
        PollCase{"DatabaseUpToDate", {{L"Status", 30}}, 0, false, false, P, true, L"TEXT_UP_TO_DATE_DB", true,
                 L"TDESC_UP_TO_DATE_DB 65280 BUTTON_OK", -1, 0},
        PollCase{"ProgramUpToDate", {{L"Status", 40}}, 0, false, false, P, true, L"TEXT_UP_TO_DATE_PROGRAM", true,
                 L"TDESC_UP_TO_DATE_PROGRAM 65280 BUTTON_OK", -1, 0},
        PollCase{"StartedStillRunning", {{L"Status", 1}}, 0, false, false, P, true, L"", false, L"", -1, 0},
        // The first progress tick at 0: the found-update text stays; 0 of the placeholder.
        PollCase{"FirstProgressTickAtZero", {{L"Status", 31}, {L"Progress", 0}, {L"DSize", 0}}, 0, false, false, P,
                 true, L"TEXT_NEW_DB_UPDATE_AVAILABLE", false, L"", 0, P},
        PollCase{"AppUpdateFound", {{L"Status", 41}, {L"Progress", 0}}, 0, false, false, P, true,
                 L"TEXT_NEW_APP_UPDATE_AVAILABLE", false, L"", 0, P},
        // 500 of 1000 after a bar of 250: the text shows the bar's 25, the bar moves to 500.
        PollCase{"PercentOneTickBehind", {{L"Status", 31}, {L"Progress", 500}, {L"DSize", 1000}}, 250, true, false,
                 P, true, L"Downloading 25%", false, L"", 500, 1000},
        PollCase{"PercentAfterSizeKnown", {{L"Status", 31}, {L"Progress", 900}, {L"DSize", 1000}}, 500, true, true,
                 1000, true, L"Downloading 50%", false, L"", 900, 1000},
        PollCase{"HundredAtThePlaceholder", {{L"Status", 31}, {L"Progress", P}}, 10, true, false, P, true,
                 L"Downloading 100%", false, L"", P, P},
        PollCase{"HundredAtTheSize", {{L"Status", 31}, {L"Progress", 1000}, {L"DSize", 1000}}, 900, true, true, 1000,
                 true, L"Downloading 100%", false, L"", 1000, 1000},
        // "DSize" still 0: the placeholder stays the maximum, no division by zero.
        PollCase{"SizeNotYetAnnounced", {{L"Status", 31}, {L"Progress", 300}, {L"DSize", 0}}, 100, true, false, P,
                 true, L"Downloading 00%", false, L"", 300, P},
        // More received than announced: the bar and the percentage stay within their bounds.
        PollCase{"ProgressBeyondTheSize", {{L"Status", 31}, {L"Progress", 1500}, {L"DSize", 1000}}, 1200, true, true,
                 1000, true, L"Downloading 100%", false, L"", 1000, 1000}),
    [](const ::testing::TestParamInfo<PollCase>& info) { return std::string(info.param.name); });

// Three polls in a row on one monitor, so the flags and the bar carry over as they do in a real
// download.
TEST(UpdateMonitor, SizeIsReadAgainUntilAnnounced) {
    FakeUpdateHost host;
    host.values = {{L"Status", 31}, {L"Progress", 0}, {L"DSize", 0}};
    UpdateMonitor monitor(host);
    monitor.PollUpdateStatus();
    host.values[L"Progress"] = 100;
    monitor.PollUpdateStatus();
    // A "DSize" of 0 does not count as read. If it did, the placeholder would stay the maximum for
    // the whole download.
    EXPECT_FALSE(monitor.Flags().sizeRead);
    EXPECT_EQ(host.barMax, P);
    EXPECT_FALSE(host.Logged(L"bounce on"));
    host.values[L"Progress"] = 400;
    host.values[L"DSize"] = 800;
    monitor.PollUpdateStatus();
    EXPECT_TRUE(monitor.Flags().sizeRead);
    EXPECT_EQ(host.barMax, 800);
    EXPECT_EQ(host.barValue, 400);
    // 100 * 100 / 800 is 12.5, shown as 12. The new maximum is already in use for the old bar
    // value; with the placeholder the text would still be 00%.
    EXPECT_EQ(host.desc, L"Downloading 12%");  // the previous tick's 100 of 800
    EXPECT_TRUE(host.Logged(L"bounce on"));
    EXPECT_EQ(host.taskbarValue, 400);
    EXPECT_EQ(host.taskbarMax, 800);
    // State 2 goes with a known share of the download. The tests expect 1 while checking and
    // installing, where there is no percentage, and 0 once the update is left.
    EXPECT_EQ(host.taskbarState, 2);
}

TEST(UpdateMonitor, DownloadedDatabasePackageInstallsAtTwoSecondsWithRotation) {
    FakeUpdateHost host;
    host.values = {{L"Status", 25}};
    UpdateMonitor monitor(host);
    // Puts the monitor where a download has been on display, the normal state when status 25
    // arrives.
    monitor.MutableFlags().progressShown = true;
    host.pollInterval = 1000;
    monitor.PollUpdateStatus();
    EXPECT_EQ(host.pollInterval, 2000);
    EXPECT_TRUE(host.pollTimer);
    EXPECT_EQ(host.desc, L"TEXT_DOWNLOADING_COMPLETE");
    EXPECT_FALSE(host.enabled);
    EXPECT_EQ(host.taskbarState, 1);
    // The two animations take turns: the download's bounce has to stop before the install's
    // rotation starts.
    EXPECT_LT(host.IndexOf(L"bounce off"), host.IndexOf(L"rotation on"));
    EXPECT_TRUE(monitor.Flags().installing);
    EXPECT_TRUE(monitor.Flags().installStarted);
    // Status 25 ends only the download. The same updater goes on to install and reports further
    // statuses, so polling must continue.
    EXPECT_FALSE(monitor.Flags().finished);
}

// Walks a whole install through SwitchTick, which polls and, once the poll reports the end, also
// runs FinishUpdate and changes the page.
TEST(UpdateMonitor, InstallStepsThenValidatingFinishesAndTheTickRunsFinishUpdate) {
    FakeUpdateHost host;
    UpdateMonitor monitor(host);
    host.values = {{L"Status", 25}};
    // The install has to be entered through 25 first, so that the later statuses arrive with the
    // install flags set.
    ASSERT_TRUE(monitor.SwitchTick());
    const std::vector<std::pair<int32_t, std::wstring>> steps{
        {90, L"TEXT_PROCESSING"}, {91, L"TEXT_UPDATING"}, {92, L"TEXT_CLEANING_TEMP"}};
    for (const auto& [status, text] : steps) {
        host.values[L"Status"] = status;
        ASSERT_TRUE(monitor.SwitchTick());
        EXPECT_EQ(host.desc, text);
        EXPECT_TRUE(host.pollTimer);
    }
    host.values[L"Status"] = 99;
    // The updater may be gone by the time 99 is read. That status is final, so its absence is no
    // failure here, unlike at 91 in the next test.
    host.running = false;
    ASSERT_TRUE(monitor.SwitchTick());
    EXPECT_TRUE(monitor.Flags().installDone);
    EXPECT_TRUE(host.Logged(L"pause 4"));
    EXPECT_EQ(host.desc, L"TEXT_DB_UPDATE_DONE");
    // The updater changed the database version from outside, so the program has to load it again
    // to stop using the old one.
    EXPECT_EQ(host.reloads, 1);
    EXPECT_EQ(host.messages.back(), L"TDESC_DONE_UPDATING 65280 BUTTON_OK");
    EXPECT_TRUE(host.enabled);
    EXPECT_EQ(host.pages.activeFrame, screen::kRtpStep);
    EXPECT_EQ(host.pages.prevFrame, screen::kUpdating);
    EXPECT_EQ(host.slides, 1);
    EXPECT_FALSE(host.pollTimer);
}

// Once installing, a vanished updater gets no grace tick: the first poll that finds it gone at 91
// leads straight to the failed screen, without a message.
TEST(UpdateMonitor, UpdaterEndingDuringInstallEndsQuietlyAsFailure) {
    FakeUpdateHost host;
    UpdateMonitor monitor(host);
    host.values = {{L"Status", 25}};
    (void)monitor.SwitchTick();
    host.values[L"Status"] = 91;
    host.running = false;
    (void)monitor.SwitchTick();
    EXPECT_EQ(host.pages.activeFrame, screen::kUpdateFailed);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(host.enabled);
}

// The spare tick covers an updater that writes its last status and ends between two polls; the
// next poll can still pick that status up. Here the status stays at 1, so the second tick gives
// up.
TEST(UpdateMonitor, UpdaterGoneWithoutFinalStatusGetsOneQuietTickThenTimesOut) {
    FakeUpdateHost host;
    host.values = {{L"Status", 1}};
    host.running = false;
    UpdateMonitor monitor(host);
    ASSERT_TRUE(monitor.SwitchTick());
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(host.pollTimer);
    EXPECT_EQ(host.pages.activeFrame, screen::kUpdating);
    ASSERT_TRUE(monitor.SwitchTick());
    EXPECT_EQ(host.desc, L"TEXT_PROCESS_TIMED_OUT");
    EXPECT_EQ(host.messages, std::vector<std::wstring>{L"TDESC_UPDATE_TIMED_OUT 65535 BUTTON_OK"});
    EXPECT_EQ(host.pages.activeFrame, screen::kUpdateFailed);
}

TEST(UpdateMonitor, UpToDateRecordsLastUpdateAndGoesOnToTheNextStep) {
    FakeUpdateHost host;
    host.values = {{L"Status", 30}};
    UpdateMonitor monitor(host);
    ASSERT_TRUE(monitor.SwitchTick());
    EXPECT_EQ(host.lastUpdates, 1);
    EXPECT_EQ(host.pages.activeFrame, screen::kRtpStep);
    EXPECT_EQ(host.taskbarState, 0);
    EXPECT_FALSE(host.fromMain);
}

// Takes one status of each kind: 6 a failed check, 15 a download error, 30 up to date. The
// previous frame, kMain, decides the return, where the wizard route would go to the failed screen
// or the next step.
TEST(UpdateMonitor, FromTheHomePageEveryOutcomeReturnsThere) {
    for (int32_t status : {6, 15, 30}) {
        FakeUpdateHost host;
        host.pages = {screen::kUpdating, subscreen::kHome, screen::kMain, subscreen::kHome};
        host.values = {{L"Status", status}};
        UpdateMonitor monitor(host);
        ASSERT_TRUE(monitor.SwitchTick());
        EXPECT_EQ(host.pages.activeFrame, screen::kMain) << status;
        // The return goes to kHomeEntry, not to the kHome the update was started from.
        EXPECT_EQ(host.pages.activeSubFrame, subscreen::kHomeEntry) << status;
        EXPECT_TRUE(host.fromMain);
    }
}

TEST(UpdateMonitor, TickOnAnotherScreenIsNotTheMonitors) {
    FakeUpdateHost host;
    host.pages.activeFrame = screen::kMain;
    UpdateMonitor monitor(host);
    EXPECT_FALSE(monitor.SwitchTick());
    // The screen is checked before the registry is read, so a tick on another page costs nothing
    // and cannot change the monitor's flags.
    EXPECT_FALSE(host.Logged(L"read Status"));
}

// An application package is installed after the program has ended, so finishing means closing the
// window, not going to another page. The texts come first, as nothing can be shown once it is
// closed.
TEST(UpdateMonitor, FinishUpdateForAnApplicationPackageClosesTheWindowNormally) {
    FakeUpdateHost host;
    UpdateMonitor monitor(host);
    monitor.MutableFlags().appPackage = true;
    EXPECT_TRUE(monitor.FinishUpdate());
    EXPECT_EQ(host.closes, 1);
    EXPECT_LT(host.IndexOf(L"closing texts"), host.IndexOf(L"close window"));
}

// Neither installDone nor appPackage is set, so there is no result to announce and FinishUpdate
// returns false.
TEST(UpdateMonitor, FinishUpdateWithoutAnInstallIsAProcessError) {
    FakeUpdateHost host;
    UpdateMonitor monitor(host);
    EXPECT_FALSE(monitor.FinishUpdate());
    EXPECT_EQ(host.desc, L"TEXT_FAILED_TO_UPDATE");
    EXPECT_EQ(host.messages, std::vector<std::wstring>{L"TDESC_UPDATE_PROCESS_ERROR 65535 BUTTON_OK"});
    EXPECT_TRUE(host.enabled);
}

// Begins with what a finished earlier run leaves behind, status 99 and installDone. Kept, they
// could make the new run look complete at its first poll.
TEST(UpdateMonitor, StartWritesTheValuesBeforeTheUpdaterStarts) {
    FakeUpdateHost host;
    host.values = {{L"Status", 99}};
    UpdateMonitor monitor(host);
    monitor.MutableFlags().installDone = true;
    monitor.Start();
    // "3 2" are the fake's database and program versions. Written after the launch, the zeroes
    // could wipe out a status the updater had already reported, and it might read old versions.
    EXPECT_LT(host.IndexOf(L"write 3 2"), host.IndexOf(L"start --execupdb"));
    EXPECT_EQ(host.values[L"Status"], 0);
    EXPECT_FALSE(monitor.Flags().installDone);
    EXPECT_EQ(host.pollInterval, 1000);
    EXPECT_TRUE(host.pollTimer);
    EXPECT_EQ(host.pointerNow, pointer::kArrowHourglass);
    EXPECT_EQ(host.taskbarState, 1);
    EXPECT_EQ(host.desc, L"TEXT_CHECKING_FOR_UPDATES");
}

// A database version of 0 means there is nothing to build on, so the argument is --execdb in place
// of --execupdb.
TEST(UpdateMonitor, NoDatabaseInstalledAsksForTheFullPackage) {
    FakeUpdateHost host;
    host.dbVersion = 0;
    UpdateMonitor monitor(host);
    monitor.Start();
    EXPECT_EQ(host.startedArgument, L" --execdb");
}

// Two separate hosts: the first user tries again and the update starts, the second cancels and it
// does not.
TEST(UpdateMonitor, NotConnectedRetriesThenCancelLeavesForTheNextStep) {
    FakeUpdateHost host;
    host.connectedScript = {false};  // try again once, then the connection is there
    UpdateMonitor monitor(host);
    monitor.Start();
    // Comparing the whole list proves the question came exactly once: the second check found the
    // connection. The colour 0x80FFFF is pale yellow, 8454143 in the decimal form the fake
    // records.
    EXPECT_EQ(host.messages,
              std::vector<std::wstring>{L"TDESC_NO_INTERNET " + std::to_wstring(0x80FFFF) +
                                        L" BUTTON_UPDATE_TRY_AGAIN BUTTON_CANCEL"});
    EXPECT_TRUE(host.Logged(L"rotation on"));
    EXPECT_TRUE(host.Logged(L"start --execupdb"));

    FakeUpdateHost cancelled;
    // The connection stays away for good, so the cancel answer is what ends the asking.
    cancelled.connected = false;
    cancelled.answer = 2;
    UpdateMonitor second(cancelled);
    second.Start();
    EXPECT_FALSE(cancelled.Logged(L"start --execupdb"));
    EXPECT_EQ(cancelled.desc, L"TEXT_NOT_CONNECTED_TO_INTERNET");
    EXPECT_EQ(cancelled.pages.activeFrame, screen::kRtpStep);
    EXPECT_EQ(cancelled.pages.prevFrame, screen::kUpdating);
    EXPECT_EQ(cancelled.slides, 1);
    EXPECT_EQ(cancelled.taskbarState, 0);
}

TEST(UpdateMonitor, UpdaterThatCannotStartShowsTheUnexpectedErrorAndGoesHome) {
    FakeUpdateHost host;
    host.starts = false;
    host.pages = {screen::kUpdating, subscreen::kHome, screen::kMain, subscreen::kHomeEntry};
    UpdateMonitor monitor(host);
    monitor.Start();
    EXPECT_EQ(host.desc, L"TEXT_UNEXPECTED_ERROR");
    EXPECT_EQ(host.messages, std::vector<std::wstring>{L"TDESC_UNEXPECTED_ERROR 255 BUTTON_OK"});
    EXPECT_EQ(host.pages.activeFrame, screen::kMain);
    EXPECT_EQ(host.pages.activeSubFrame, subscreen::kHomeEntry);
    // With no updater running there is nothing to poll. A timer left on would go on to report a
    // time-out on top of this error.
    EXPECT_FALSE(host.pollTimer);
}

// Without the quotes, Windows could split the path at the space in "Program Files". The argument
// stays outside them and supplies its own space.
TEST(UpdateMonitor, CommandLineQuotesTheProgramPath) {
    EXPECT_EQ(UpdaterCommandLine(L"C:\\Program Files\\Veltrane", L" --execdb"),
              L"\"C:\\Program Files\\Veltrane\\Update.exe\" --execdb");
    // The percentage has at least two digits, so 5 of 100 gives 05. A negative value counts as 0,
    // and a maximum of 0 gives 00 instead of a division by zero.
    EXPECT_EQ(DownloadPercentText(5, 100), L"05");
    EXPECT_EQ(DownloadPercentText(-5, 100), L"00");
    EXPECT_EQ(DownloadPercentText(100, 0), L"00");
}

}  // namespace
}  // namespace veltrane::app
