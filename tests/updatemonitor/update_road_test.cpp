// The update road end to end on the real window with the real Update.exe of
// a private program folder against the local update server; the window's
// update monitor follows the updater through the registry:
// - from the home page's update link every outcome shows its message and
//   comes back to the main screen: a database installed (its version and
//   text read back), no connection (a closed port: try again, then cancel),
//   a failed check, a corrupt package, an updater killed during the download
//   (one quiet tick, then the timed-out message), a database up to date;
// - the first-run wizard from Welcome to the main screen, closed on a step
//   and started again on it, the update on the way, the switch steps;
// - cancel during the download, the update failed screen and its retry;
// - an application package closes the window normally, the updater left
//   running.
#include "app/core/config/mod_config.h"
#include "app/core/shared/age_text.h"
#include "app/core/shared/child_runners.h"
#include "app/core/shared/message_box_params.h"
#include "app/mainwindow/update_monitor.h"
#include "outside/regaccess/reg_access.h"
#include "suite/processes/program_processes.h"
#include "tests/mainpages/road_window.h"
#include "tests/updater/updater_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltrane::app {
namespace {

namespace vt = veltrane::testing;

constexpr uint32_t kRed = Rgb(255, 0, 0), kGreen = Rgb(0, 255, 0), kYellow = Rgb(255, 255, 0),
                   kPaleYellow = Rgb(255, 255, 128);
// The download text with its percentage in place.
constexpr wchar_t kDownloading[] = L"TEXT_DOWNLOADING_UPDATE";

struct Message {
    std::wstring desc;  // LabDesc as the message shows
    uint32_t colour;
    bool operator==(const Message&) const = default;
};

void PrintTo(const struct UpdateOutcome& c, std::ostream* out);

void PrintTo(const Message& m, std::ostream* out) {
    *out << std::string(m.desc.begin(), m.desc.end()) << " colour " << std::hex << m.colour;
}

struct UpdateOutcome {
    const char* name;
    int32_t installedDatabase;                       // DatabaseVersion when the link is clicked
    std::map<std::string, std::string> server{};      // how the server answers
    bool closedPort = false;                          // the server's port is one nothing listens on
    bool killDuringDownload = false;
    std::vector<int32_t> answers{};                   // to the messages in turn (1 when none is left)
    std::vector<Message> messages{};
    std::vector<std::wstring> descs{};                // LabDesc's texts in order (a subsequence of what shows)
    std::optional<std::pair<int32_t, std::wstring>> installed{};  // the database version and text afterwards
    bool lastUpdateWritten = false;
};

void PrintTo(const UpdateOutcome& c, std::ostream* out) { *out << c.name; }

class UpdateRoadTest : public vt::UpdaterFixture {
protected:
    void SetUp() override {
        // The updater's pauses keep each status on record for the monitor's
        // poll (1 s while downloading, 2 s while installing); shortened, each
        // still outlasts a poll by more than a busy machine delays a tick.
        SetEnvironmentVariableW(L"VELTRANE_UPDATE_WAIT_SCALE", L"0.7");
        std::filesystem::copy_file(vt::StagedProgramFolder() / L"trtexp.sys", program_ / L"trtexp.sys");
        // The protection the configuration starts and a full package stops.
        std::filesystem::copy_file(TestProgram(L"updater_standin.exe"), program_ / L"Drovask.exe");
        config.emplace(program_.path().wstring(), [](int32_t code) { ADD_FAILURE() << "fatal start-up box " << code; });
        ASSERT_TRUE(config->LoadConfig());
        ASSERT_TRUE(config->SetConfig(L"LAST_UPDATE", kNeverUpdated));
    }
    void TearDown() override {
        UpdateProc().Terminate();
        (void)EndProgramProcesses(program_.path().wstring(), L"Update.exe", 5000);
        window.Close();
        monitor.reset();
        if (config) (void)config->CloseConfig();
    }

    // How the server answers; it knows of no newer program than the
    // installed one.
    void Serve(std::map<std::string, std::string> control) {
        control.emplace("app", std::to_string(config->versions().ProgramVersion));
        server_.Control(control);
    }
    // Waits on the update's screens, noting LabDesc, until the condition
    // holds with no slide running.
    bool FollowUpdate(const std::function<bool()>& done, DWORD timeout = 90000) {
        return win32::WaitUntil(
            [&] {
                NoteDesc();
                return done() && !window.Form().Sliding();
            },
            timeout);
    }
    bool Downloading() { return !percents.empty() && BarLong(L"Value") > 0; }
    void ExpectInstalled() {
        EXPECT_EQ(config->versions().DatabaseVersion, 7);
        EXPECT_EQ(config->versions().DatabaseVerStr, L"1.0.7");
        EXPECT_EQ(config->GetConfig(L"DATABASE_VERSION"), L"7");
    }

    static std::filesystem::path TestProgram(const wchar_t* name) {
        wchar_t self[MAX_PATH * 2];
        GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
        return std::filesystem::path(self).parent_path() / name;
    }

    // The window on a screen (the home page unless told), its update monitor
    // over this program folder, the settings the pages show the program's.
    void Open(std::vector<int32_t> answers, PageState start = {screen::kMain, subscreen::kHome, 10, 1},
              bool realClose = false) {
        answers_ = std::move(answers);
        vt::RoadWindow::Options options;
        options.start = start;
        options.settings = pages::ProgramPageSources().settings;
        options.configRow = [this](const std::wstring& key) { return config->GetConfig(key); };
        options.text = [](const std::wstring& key) { return key == kDownloading ? key + L" /RPL1/" : key; };
        options.showDialog = [this](int32_t) {
            messages.push_back({window.Form().LabelCaption(L"LabDesc"), CurrentMessageBox().color});
            if (answers_.empty()) return 1;
            const int32_t answer = answers_.front();
            answers_.erase(answers_.begin());
            return answer;
        };
        ASSERT_NO_FATAL_FAILURE(window.Open(options));
        MainUpdateMonitor::Seams seams;
        // A tenth of each wait: the steps stay in their order. A text shown
        // just before a wait is noted here, as the wait's own pump does not
        // come back to the test's.
        seams.waitSeconds = [this](int32_t seconds) {
            NoteDesc();
            win32::WaitWithMessages(static_cast<DWORD>(seconds) * 100);
        };
        if (!realClose) seams.closeProgram = [] { ADD_FAILURE() << "a database update never closes the program"; };
        monitor.emplace(window.Form(), window.Navigation(), seams, *config);
        monitor->Attach();
    }

    // LabDesc's texts as they change; a download's percentage kept apart.
    void NoteDesc() {
        std::wstring desc = window.Form().LabelCaption(L"LabDesc");
        if (desc.rfind(kDownloading, 0) == 0) {
            percents.push_back(desc.substr(wcslen(kDownloading) + 1));
            desc = kDownloading;
        }
        if (descs.empty() || descs.back() != desc) descs.push_back(desc);
    }
    LONG BarLong(const wchar_t* property) {
        VARIANT value;
        VariantInit(&value);
        LONG result = -1;
        if (SUCCEEDED(window.Form().Ctl(L"ProgrLoad")->Get(property, &value)) &&
            SUCCEEDED(VariantChangeType(&value, &value, 0, VT_I4)))
            result = value.lVal;
        VariantClear(&value);
        return result;
    }

    static constexpr wchar_t kNeverUpdated[] = L"never";
    vt::RoadWindow window;
    std::optional<ModConfig> config;
    std::optional<MainUpdateMonitor> monitor;
    std::vector<Message> messages{};
    std::vector<std::wstring> descs, percents;
    std::vector<int32_t> answers_;
};

class UpdateRoadOutcomes : public UpdateRoadTest, public ::testing::WithParamInterface<UpdateOutcome> {};

bool IsSubsequence(const std::vector<std::wstring>& part, const std::vector<std::wstring>& whole) {
    size_t at = 0;
    for (const auto& item : whole)
        if (at < part.size() && item == part[at]) ++at;
    return at == part.size();
}

TEST_P(UpdateRoadOutcomes, FromTheHomeLinkEveryOutcomeReturnsToTheMainScreen) {
    const UpdateOutcome& c = GetParam();
    Serve(c.server);
    if (c.closedPort) {
        ASSERT_TRUE(RegAccess().WriteLong(kHiveLocalMachine, kUpdateStatusKey, L"ServerPort", 1));
    }
    const std::wstring storedVersion = config->GetConfig(L"DATABASE_VERSION");
    config->SetDatabaseVersion(c.installedDatabase, L"test");
    ASSERT_NO_FATAL_FAILURE(Open(c.answers));
    ASSERT_TRUE(window.On(screen::kMain, subscreen::kHome));
    ASSERT_NO_FATAL_FAILURE(window.Click(L"BtnOptional", 3));  // check for updates

    bool killed = false, quietTick = false;
    const bool back = win32::WaitUntil(
        [&] {
            NoteDesc();
            const UpdateFlags& flags = monitor->Monitor().Flags();
            if (c.killDuringDownload && !killed && Downloading()) {
                killed = true;
                (void)EndProgramProcesses(program_.path().wstring(), L"Update.exe", 5000);
            }
            if (killed && flags.grace && messages.empty()) quietTick = true;
            return messages.size() >= c.messages.size() &&
                   window.Form().pages.activeFrame == screen::kMain &&
                   window.Form().pages.activeSubFrame == subscreen::kHomeEntry && !window.Form().Sliding();
        },
        90000);
    ASSERT_TRUE(back) << "still on screen " << window.Form().pages.activeFrame << " after " << messages.size()
                      << " messages";
    EXPECT_TRUE(window.Settled()) << "the window is enabled again";
    EXPECT_EQ(messages, c.messages) << "the updater's last status " << UpdateValue(L"Status").value_or(-1);
    EXPECT_TRUE(IsSubsequence(c.descs, descs)) << ::testing::PrintToString(descs);
    EXPECT_FALSE(UpdateProc().Running());
    for (const auto& percent : percents) {
        EXPECT_EQ(percent.size(), percent == L"100" ? 3u : 2u) << "\"#00\"";
        EXPECT_LE(_wtoi(percent.c_str()), 100);
    }
    if (c.killDuringDownload) {
        EXPECT_TRUE(killed) << "the download was never seen";
        EXPECT_TRUE(quietTick) << "one tick of grace before the message";
    }
    if (c.closedPort) {
        EXPECT_FALSE(UpdateValue(L"Status").has_value()) << "nothing was started";
    } else {
        // The updater read the versions the monitor wrote before it started
        // (and records the version it installed).
        EXPECT_EQ(VersionValue(L"DBVar"), c.installed ? c.installed->first : c.installedDatabase);
        EXPECT_EQ(VersionValue(L"ProgVar"), config->versions().ProgramVersion);
    }
    if (c.installed) {
        EXPECT_EQ(config->versions().DatabaseVersion, c.installed->first);
        EXPECT_EQ(config->versions().DatabaseVerStr, c.installed->second);
        EXPECT_EQ(BarLong(L"Max"), 100000) << "the announced size";
    } else {
        EXPECT_EQ(config->GetConfig(L"DATABASE_VERSION"), storedVersion);
        EXPECT_EQ(config->versions().DatabaseVersion, c.installedDatabase);
    }
    const std::wstring lastUpdate = config->GetConfig(L"LAST_UPDATE");
    if (c.lastUpdateWritten) {
        EXPECT_TRUE(HasStoredDate(lastUpdate)) << std::string(lastUpdate.begin(), lastUpdate.end());
        EXPECT_NE(lastUpdate, kNeverUpdated);
    } else {
        EXPECT_EQ(lastUpdate, kNeverUpdated);
    }
}


INSTANTIATE_TEST_SUITE_P(
    Outcomes, UpdateRoadOutcomes,
    ::testing::Values(
        UpdateOutcome{.name = "database_installed",
                      .installedDatabase = 5,
                      .server = {{"db", "7"}},
                      .messages = {{L"TEXT_DB_UPDATE_DONE", kGreen}},
                      .descs = {L"TEXT_CHECKING_FOR_UPDATES", L"TEXT_NEW_DB_UPDATE_AVAILABLE", kDownloading,
                                L"TEXT_DOWNLOADING_COMPLETE", L"TEXT_PROCESSING", L"TEXT_UPDATING",
                                L"TEXT_VALIDATING", L"TEXT_DB_UPDATE_DONE"},
                      .installed = std::pair<int32_t, std::wstring>{7, L"1.0.7"},
                      .lastUpdateWritten = true},  // by the updater
        UpdateOutcome{.name = "no_connection",
                      .installedDatabase = 5,
                      .closedPort = true,
                      .answers = {1, 2},  // try again, then cancel
                      .messages = {{L"TEXT_NOT_CONNECTED_TO_INTERNET", kPaleYellow},
                                   {L"TEXT_NOT_CONNECTED_TO_INTERNET", kPaleYellow}},
                      .descs = {L"TEXT_NOT_CONNECTED_TO_INTERNET"}},
        UpdateOutcome{.name = "check_failed",
                      .installedDatabase = 5,
                      .server = {{"answer", "bad-x"}},
                      .messages = {{L"TEXT_FAILED_TO_UPDATE", kRed}},
                      .descs = {L"TEXT_CHECKING_FOR_UPDATES", L"TEXT_FAILED_TO_UPDATE"}},
        UpdateOutcome{.name = "corrupt_package",
                      .installedDatabase = 0,
                      .server = {{"package", "corrupt"}},
                      .messages = {{L"TEXT_DOWNLOAD_ERROR", kRed}},
                      .descs = {L"TEXT_CHECKING_FOR_UPDATES", L"TEXT_DOWNLOAD_ERROR"}},
        UpdateOutcome{.name = "updater_killed_during_download",
                      .installedDatabase = 0,
                      .server = {{"package", "stall"}},
                      .killDuringDownload = true,
                      .messages = {{L"TEXT_PROCESS_TIMED_OUT", kYellow}},
                      .descs = {L"TEXT_CHECKING_FOR_UPDATES", L"TEXT_NEW_DB_UPDATE_AVAILABLE", kDownloading,
                                L"TEXT_PROCESS_TIMED_OUT"}},
        UpdateOutcome{.name = "database_up_to_date",
                      .installedDatabase = 7,
                      .server = {{"db", "7"}},
                      .messages = {{L"TEXT_UP_TO_DATE_DB", kGreen}},
                      .descs = {L"TEXT_CHECKING_FOR_UPDATES", L"TEXT_UP_TO_DATE_DB"},
                      .lastUpdateWritten = true}),
    [](const ::testing::TestParamInfo<UpdateOutcome>& info) { return std::string(info.param.name); });

const std::vector<std::wstring> kInstallTexts{
    L"TEXT_CHECKING_FOR_UPDATES", L"TEXT_NEW_DB_UPDATE_AVAILABLE", kDownloading, L"TEXT_DOWNLOADING_COMPLETE",
    L"TEXT_PROCESSING",           L"TEXT_UPDATING",                L"TEXT_VALIDATING", L"TEXT_DB_UPDATE_DONE"};

// The first-run wizard from its welcome page to the main screen: setup, the
// update offer (closed there and started again, the window opens on it), the
// update of the databases, the three switch steps (each switch turned on and
// off, read back from the registry), ready, the main screen.
TEST_F(UpdateRoadTest, FirstRunWizardInstallsTheDatabasesAndSetsTheSwitches) {
    Serve({{"db", "7"}});
    ASSERT_NO_FATAL_FAILURE(Open({}, {screen::kWelcome, 0, screen::kWelcome, 0}));
    ASSERT_TRUE(window.On(screen::kWelcome, 0));
    ASSERT_NO_FATAL_FAILURE(window.Click(L"CmdMain", 0));  // get started
    ASSERT_TRUE(window.On(screen::kSetup, 0));
    ASSERT_NO_FATAL_FAILURE(window.Click(L"CmdMain", 0));  // start
    ASSERT_TRUE(window.On(screen::kUpdateOffer, 0));

    // Closed by its close box, the window's next start opens the same step.
    window.Form().CBoxWindowUnload();
    ASSERT_TRUE(win32::WaitUntil([this] { return !window.Form().Loaded(); }, 5000));
    window.Close();
    monitor.reset();
    ASSERT_TRUE(config->CloseConfig());
    config.emplace(program_.path().wstring(), [](int32_t code) { ADD_FAILURE() << "fatal start-up box " << code; });
    ASSERT_TRUE(config->LoadConfig());
    ASSERT_EQ(config->startFrame(), screen::kUpdateOffer);
    ASSERT_NO_FATAL_FAILURE(Open({}, {config->startFrame(), config->startSubFrame(), screen::kSetup, 0}));
    ASSERT_TRUE(window.On(screen::kUpdateOffer, 0));

    ASSERT_NO_FATAL_FAILURE(window.Click(L"CmdMain", 0));  // update now
    ASSERT_TRUE(FollowUpdate([&] { return window.Form().pages.activeFrame == screen::kRtpStep; }))
        << "still on screen " << window.Form().pages.activeFrame;
    EXPECT_EQ(messages, (std::vector<Message>{{L"TEXT_DB_UPDATE_DONE", kGreen}}));
    EXPECT_TRUE(IsSubsequence(kInstallTexts, descs)) << ::testing::PrintToString(descs);
    EXPECT_FALSE(percents.empty()) << "the download's percentage";
    EXPECT_EQ(BarLong(L"Max"), 100000) << "the announced size";
    ExpectInstalled();

    const struct {
        int32_t frame;
        const wchar_t* value;
        int32_t Settings::*setting;
        int32_t next;
    } steps[] = {{screen::kRtpStep, L"RTProtection", &Settings::CfgRTProtection, screen::kPushMsgsStep},
                 {screen::kPushMsgsStep, L"PushMsgs", &Settings::CfgPushMsgs, screen::kImproveStep},
                 {screen::kImproveStep, L"HTIProgram", &Settings::CfgHTIProgram, screen::kReady}};
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.value, step.value + wcslen(step.value)));
        ASSERT_TRUE(window.On(step.frame, 0));
        Config().settings().*step.setting = 0;
        for (const int32_t expected : {1, 0}) {
            ASSERT_NO_FATAL_FAILURE(window.Click(L"CmdMain", 1));  // the switch
            EXPECT_EQ(RegAccess().ReadLong(kHiveLocalMachine, kSettingsKey, step.value), expected);
        }
        ASSERT_NO_FATAL_FAILURE(window.Click(L"CmdMain", 0));  // next
        ASSERT_TRUE(window.On(step.next, 0));
    }
    ASSERT_NO_FATAL_FAILURE(window.Click(L"CmdMain", 1));  // skip the first scan
    EXPECT_TRUE(window.On(screen::kMain, subscreen::kHomeEntry));
}

// Cancel while the package downloads: the updater is ended and the update
// failed screen comes; its retry runs the update again, which installs the
// databases and goes on to the wizard's next step.
TEST_F(UpdateRoadTest, CancelInTheWizardLeadsToTheUpdateFailedScreenWhoseRetryUpdatesAgain) {
    Serve({{"package", "stall"}});
    config->SetDatabaseVersion(0, L"");
    ASSERT_NO_FATAL_FAILURE(Open({}, {screen::kUpdateOffer, 0, screen::kSetup, 0}));
    ASSERT_TRUE(window.On(screen::kUpdateOffer, 0));
    ASSERT_NO_FATAL_FAILURE(window.Click(L"CmdMain", 0));  // update now
    ASSERT_TRUE(FollowUpdate([&] { return Downloading(); }));
    ASSERT_NO_FATAL_FAILURE(window.Click(L"CmdMain", 0));  // cancel
    ASSERT_TRUE(window.On(screen::kUpdateFailed, 0));
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(UpdateProc().Running());
    EXPECT_TRUE(win32::WaitUntil(
        [&] { return FindProgramProcesses(program_.path().wstring(), L"Update.exe").empty(); }, 5000))
        << "the updater is ended";

    Serve({{"db", "7"}});
    descs.clear();
    ASSERT_NO_FATAL_FAILURE(window.Click(L"CmdMain", 0));  // retry
    ASSERT_TRUE(FollowUpdate([&] { return window.Form().pages.activeFrame == screen::kRtpStep; }, 120000))
        << "still on screen " << window.Form().pages.activeFrame;
    EXPECT_EQ(messages, (std::vector<Message>{{L"TEXT_DB_UPDATE_DONE", kGreen}}));
    EXPECT_TRUE(IsSubsequence(kInstallTexts, descs)) << ::testing::PrintToString(descs);
    ExpectInstalled();
}

// An application package: the window closes as the user's close would (its
// close handler and unload run, which the program's shut-down chain follows)
// instead of the program ending under it, and the updater, which installs
// the package once the program has ended, outlives the chain's end of the
// children.
TEST_F(UpdateRoadTest, ApplicationPackageClosesTheWindowAndLeavesTheUpdaterRunning) {
    // An updater that runs until it is ended.
    std::filesystem::copy_file(TestProgram(L"updater_standin.exe"), program_ / L"Update.exe",
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_NO_FATAL_FAILURE(Open({}, {screen::kMain, subscreen::kHome, 10, 1}, true));
    ASSERT_TRUE(UpdateProc().Execute(UpdaterCommandLine(program_.path().wstring(), L" --execdb")));
    monitor->Monitor().MutableFlags().appPackage = true;
    EXPECT_TRUE(monitor->Monitor().FinishUpdate());
    EXPECT_EQ(window.Form().LabelCaption(L"LabDesc"), L"TEXT_UPDATE_TERMINATING_APP");
    EXPECT_TRUE(win32::WaitUntil([&] { return !window.Form().Loaded(); }, 5000));
    UpdateProc().Terminate();  // as the shut-down chain ends the children
    EXPECT_FALSE(FindProgramProcesses(program_.path().wstring(), L"Update.exe").empty());
}

}  // namespace
}  // namespace veltrane::app
