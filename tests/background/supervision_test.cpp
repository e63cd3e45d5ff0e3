// The engine supervision of the hidden form, run in this process with the
// stub engine: the only drive it protects is a spare drive mapped to a
// temporary folder, and the settings come from a table of this test.
// (tests/background/realtime_end_test.cpp ends the real engine.)
#include "background/program/background_form.h"
#include "background/program/drive_presence.h"
#include "tests/background/background_fixture.h"
#include "tests/rtprotect/spare_drive.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"
#include "libs/win32/scoped_handles.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace veltrane::background {
namespace {

using namespace veltrane::testing;

class SupervisionTest : public ::testing::Test {
protected:
    void SetUp() override {
        drive_ = std::make_unique<SpareDrive>();
        ASSERT_TRUE(drive_->mapped());
        index_ = drive_->letter() - L'A';
        values_ = std::make_shared<std::map<std::wstring, int32_t>>();
    }
    void TearDown() override {
        form_.reset();
        for (int code = 'a'; code <= 'z'; ++code)
            for (DWORD id : program_.EngineMarks(code)) KillProcess(id);
    }

    void Set(const wchar_t* name, int32_t value) { (*values_)[name] = value; }

    // drives: the drives the form takes as present; by default the real
    // presence probe, restricted to the spare drive (Wine's Z: is the whole
    // Linux root: no engine watches it here).
    void LoadForm(EngineSupervisor::DriveLister drives = {}) {
        BackgroundFormOptions options;
        options.programFolder = program_.wpath();
        options.windowsFolder = windows_.wpath();
        const int index = index_;
        SpareDrive* drive = drive_.get();
        options.drives = drives ? std::move(drives) : [this, index, drive] {
            return drive_ && drive_.get() == drive ? PresentDrives() & DriveBit(index) : DriveMask{0};
        };
        options.readSetting = SettingTableReader(values_);
        options.quitOnDestroy = false;
        form_ = std::make_unique<BackgroundForm>(std::move(options));
        ASSERT_TRUE(form_->Load());
    }

    DWORD Engine() const { return form_->engines().EngineProcessId(index_); }
    int DriveCode() const { return 'a' + index_; }
    std::filesystem::path ArchiveFolder() const {
        return windows_.path() / "Temp" / ("___avtemparch017" + std::to_string('A' + index_));
    }
    // The running engine once its mark is there (it has started its work).
    DWORD WaitForEngine(DWORD other = 0) {
        DWORD id = 0;
        WaitWhilePumping([&] {
            id = Engine();
            return id != 0 && id != other && program_.EngineMarks(DriveCode()).count(id) != 0;
        });
        return id != other ? id : 0;
    }

    // The stub's mark that it was asked to end (WM_QUIT).
    bool Asked(DWORD engine) const { return Asked(DriveCode(), engine); }
    bool Asked(int driveCode, DWORD engine) const {
        return std::filesystem::exists(program_.path() /
                                       ("engine-" + std::to_string(driveCode) + "-" + std::to_string(engine) + ".asked"));
    }

    std::unique_ptr<SpareDrive> drive_;
    int index_ = 0;
    BackgroundProgramFolder program_;
    PrivateWindowsFolder windows_;
    // The engines read WINDIR, as the real one does.
    WindowsFolderOverride windowsOverride_{windows_.path()};
    SettingValues values_;
    std::unique_ptr<BackgroundForm> form_;
};

// The spare drive's root is empty: a drive counts by its volume, not by
// what its root holds.
TEST_F(SupervisionTest, OneEngineRunsForThePresentDriveAndAKilledOneComesBack) {
    Set(L"RTProtection", 1);
    LoadForm();
    EXPECT_TRUE(form_->enginesStarted());
    const DWORD first = WaitForEngine();
    ASSERT_NE(first, 0u);
    EXPECT_EQ(form_->engines().RunningCount(), 1);
    EXPECT_TRUE(std::filesystem::exists(ArchiveFolder() / "member.tmp"));

    KillProcess(first);
    const DWORD second = WaitForEngine(first);
    EXPECT_NE(second, 0u);
    EXPECT_EQ(form_->engines().RunningCount(), 1);
    EXPECT_EQ(program_.EngineMarks(DriveCode()).size(), 2u);
}

TEST_F(SupervisionTest, ProtectionSwitchedOffEndsTheEnginesAndOnStartsThemAgain) {
    Set(L"RTProtection", 1);
    LoadForm();
    const DWORD first = WaitForEngine();
    ASSERT_NE(first, 0u);

    Set(L"RTProtection", 0);
    EXPECT_TRUE(WaitWhilePumping([&] { return !ProcessRunning(first) && !form_->enginesStarted(); }));
    EXPECT_EQ(form_->engines().RunningCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(ArchiveFolder()));

    Set(L"RTProtection", 1);
    EXPECT_NE(WaitForEngine(first), 0u);
}

TEST_F(SupervisionTest, AChangedEngineSettingRestartsTheEngines) {
    Set(L"RTProtection", 1);
    Set(L"ScanAutoClean", 0);
    LoadForm();
    const DWORD first = WaitForEngine();
    ASSERT_NE(first, 0u);
    Set(L"ScanAutoClean", 1);
    const DWORD second = WaitForEngine(first);
    EXPECT_NE(second, 0u);
    EXPECT_FALSE(ProcessRunning(first));
}

// Every road that ends an engine asks it first, and it ends by itself (the
// stub's own exit code); one that stays after the request is ended all the
// same once the bound has passed. Either way its work folder is cleared.
TEST_F(SupervisionTest, EveryRoadAsksTheEngineToEndAndEndsOneThatStays) {
    constexpr DWORD kEndedByItself = 7;  // the stub's exit code when asked
    struct Case {
        const char* road;
        bool stays;
        std::function<void()> end;
    };
    const auto switchOff = [this] { Set(L"RTProtection", 0); };
    const Case cases[] = {
        {"protection switched off", false, switchOff},
        {"engine setting changed", false, [this] { Set(L"ScanQuarantine", 1); }},
        {"drive gone", false, [this] { drive_.reset(); }},
        {"unload", false, [this] { form_->Unload(); }},
        {"protection switched off", true, switchOff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.road) + (c.stays ? ", engine stays" : ""));
        if (!drive_) drive_ = std::make_unique<SpareDrive>();
        ASSERT_TRUE(drive_->mapped());
        index_ = drive_->letter() - L'A';
        values_->clear();
        Set(L"RTProtection", 1);
        Set(L"ScanQuarantine", 0);
        std::optional<ScopedEnvironmentValue> stays;
        if (c.stays) stays.emplace(L"VELTRANE_STUB_ENGINE_STAYS", L"1");
        ASSERT_NO_FATAL_FAILURE(LoadForm());
        const DWORD engine = WaitForEngine();
        ASSERT_NE(engine, 0u);
        const win32::ScopedHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, engine));
        ASSERT_TRUE(process);
        ASSERT_TRUE(std::filesystem::exists(ArchiveFolder()));

        c.end();
        // The bound only ends a wait for an engine that is never ended.
        EXPECT_TRUE(WaitWhilePumping([&] { return WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0; }, 60000));
        DWORD exitCode = 0;
        ASSERT_TRUE(GetExitCodeProcess(process.get(), &exitCode));
        EXPECT_TRUE(Asked(engine));
        EXPECT_EQ(exitCode == kEndedByItself, !c.stays) << "exit code " << exitCode;
        EXPECT_FALSE(std::filesystem::exists(ArchiveFolder()));
        form_.reset();
    }
}

// With ParentalControl missing, protection follows RTProtection all the same.
TEST_F(SupervisionTest, AMissingSettingDoesNotKeepProtectionOff) {
    Set(L"RTProtection", 1);
    ASSERT_EQ(values_->count(L"ParentalControl"), 0u);
    LoadForm();
    EXPECT_TRUE(form_->settings().RTProtection);
    EXPECT_NE(WaitForEngine(), 0u);
}

TEST_F(SupervisionTest, ADriveThatGoesAwayLosesItsEngineAndItsWorkFolder) {
    Set(L"RTProtection", 1);
    LoadForm();
    const DWORD first = WaitForEngine();
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(std::filesystem::exists(ArchiveFolder()));

    drive_.reset();
    EXPECT_TRUE(WaitWhilePumping([&] { return !ProcessRunning(first); }));
    EXPECT_EQ(form_->engines().RunningCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(ArchiveFolder()));
}

TEST_F(SupervisionTest, UnloadEndsEveryEngine) {
    Set(L"RTProtection", 1);
    LoadForm();
    const DWORD first = WaitForEngine();
    ASSERT_NE(first, 0u);
    form_->Unload();
    EXPECT_FALSE(ProcessRunning(first));
    EXPECT_FALSE(form_->enginesStarted());
}

// The engines of the first and the last drive letter are asked to end and
// gone when the supervision ends, by either road. (The stand-in never looks
// at its drive: Wine's Z:, the whole Linux root, is safe to give it.)
TEST_F(SupervisionTest, TheEnginesOfTheFirstAndTheLastDriveLetterEndWithTheSupervision) {
    constexpr int kFirst = 0;
    constexpr int kLast = kDriveCount - 1;
    const std::pair<const char*, std::function<void()>> roads[] = {
        {"unload", [this] { form_->Unload(); }},
        {"end of the session",
         [this] {
             SendMessageW(form_->window(), WM_QUERYENDSESSION, 0, 0);
             SendMessageW(form_->window(), WM_ENDSESSION, TRUE, 0);
         }},
    };
    for (const auto& [road, end] : roads) {
        SCOPED_TRACE(road);
        values_->clear();
        Set(L"RTProtection", 1);
        ASSERT_NO_FATAL_FAILURE(LoadForm([] { return DriveBit(kFirst) | DriveBit(kLast); }));
        std::map<int, DWORD> engines;
        ASSERT_TRUE(WaitWhilePumping([&] {
            for (const int index : {kFirst, kLast}) {
                const DWORD id = form_->engines().EngineProcessId(index);
                if (id != 0 && program_.EngineMarks('a' + index).count(id) != 0) engines[index] = id;
            }
            return engines.size() == 2;
        }));
        end();
        for (const auto& [index, id] : engines) {
            SCOPED_TRACE(static_cast<char>('A' + index));
            EXPECT_FALSE(ProcessRunning(id));
            EXPECT_TRUE(Asked('a' + index, id));
        }
        EXPECT_EQ(form_->engines().RunningCount(), 0);
        form_.reset();
    }
}

// Logging off ends the session's processes without closing our window
// first: the engines must not outlive the supervision.
TEST_F(SupervisionTest, TheEndOfTheSessionEndsEveryEngine) {
    Set(L"RTProtection", 1);
    LoadForm();
    const DWORD first = WaitForEngine();
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(SendMessageW(form_->window(), WM_QUERYENDSESSION, 0, 0));
    SendMessageW(form_->window(), WM_ENDSESSION, TRUE, 0);
    EXPECT_FALSE(ProcessRunning(first));
    PumpMessagesFor(1500);
    EXPECT_EQ(form_->engines().RunningCount(), 0) << "no engine started again after the end";
}

TEST_F(SupervisionTest, WithoutTheQueueDatabaseTheFormDoesNotLoad) {
    std::filesystem::remove(program_.path() / "trtexp.sys");
    Set(L"RTProtection", 1);
    BackgroundFormOptions options;
    options.programFolder = program_.wpath();
    options.windowsFolder = windows_.wpath();
    options.drives = [index = index_] { return DriveBit(index); };
    options.quitOnDestroy = false;
    BackgroundForm form(std::move(options));
    EXPECT_FALSE(form.Load());
    EXPECT_EQ(form.engines().RunningCount(), 0);
    EXPECT_EQ(form.window(), nullptr);
}

TEST(DrivePresence, AnEmptyDriveLetterIsAbsentAndTheSystemDriveIsPresent) {
    EXPECT_TRUE(PresentDrives() & DriveBit('C' - 'A'));
    for (int index = 0; index < kDriveCount; ++index) {
        const wchar_t root[] = {static_cast<wchar_t>(L'A' + index), L':', L'\\', 0};
        if (GetFileAttributesW(root) == INVALID_FILE_ATTRIBUTES) {
            EXPECT_FALSE(DriveAnswers(index)) << static_cast<char>('A' + index);
            break;
        }
    }
}

}  // namespace
}  // namespace veltrane::background
