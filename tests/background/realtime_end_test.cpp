// Real time ended by the background form, with the real engine guarding a
// spare drive and the form loaded in this process. Another program holds
// the threat database's write lock when the engine finds a threat, so the
// engine keeps the detection's row. Asked to end, the engine tries the row
// once more and files it, or names it in a real-time report when the lock
// is still held; ended by force, it would leave no trace of the detection.
#include "background/program/background_form.h"
#include "background/program/background_timers.h"
#include "tests/background/background_fixture.h"
#include "tests/engine/realtime_engine_fixture.h"
#include "tests/receiver/detection_rows.h"
#include "libs/win32/scoped_handles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace veltrane::background {
namespace {

using namespace veltrane::testing;

class RealtimeEnd : public RealtimeEngineTest {
protected:
    void TearDown() override { form_.reset(); }

    void Set(const wchar_t* name, int32_t value) { (*values_)[name] = value; }

    // Loads the form with protection on: it starts the drive's engine at
    // once. Its timers tick only when the test sends their messages.
    void LoadForm() {
        BackgroundFormOptions options;
        options.programFolder = program_.path().wstring();
        options.windowsFolder = windowsFolder().wstring();
        options.drives = [index = drive_.letter() - L'A'] { return DriveBit(index); };
        options.readSetting = SettingTableReader(values_);
        constexpr UINT kNever = 24 * 3600 * 1000;
        options.timings = {kNever, kNever, kNever, kNever};
        options.quitOnDestroy = false;
        form_ = std::make_unique<BackgroundForm>(std::move(options));
        ASSERT_TRUE(form_->Load());
    }

    void Tick(UINT_PTR timer) { SendMessageW(form_->window(), WM_TIMER, timer, 0); }

    SettingValues values_ = std::make_shared<std::map<std::wstring, int32_t>>();
    std::unique_ptr<BackgroundForm> form_;
};

TEST_F(RealtimeEnd, AnEngineEndedByTheFormFilesOrNamesTheRowTheDatabaseRefused) {
    // The roads by which the form ends real time; each returns once the
    // engines are gone.
    struct Road {
        const char* name;
        std::function<void()> end;
    };
    const Road switchedOff{"protection switched off", [this] {
                               Set(L"RTProtection", 0);
                               Tick(kTimer2);  // the settings watch reads it
                               Tick(kTimer1);  // the engine check ends the engines
                           }};
    const Road settingChanged{"engine setting changed", [this] {
                                  Set(L"ScanAutoClean", 1);
                                  Tick(kTimer2);
                              }};
    const Road unload{"unload", [this] { form_->Unload(); }};
    struct Case {
        const Road& road;
        bool lockHeld;  // when the form ends real time
    };
    const Case cases[] = {
        {switchedOff, true},
        {switchedOff, false},
        {settingChanged, true},
        {settingChanged, false},
        {unload, true},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.road.name) + (c.lockHeld ? ", lock held" : ", lock let go"));
        ClearDetectionRows(program_.path(), L"MALQUEUE");
        for (const auto& entry : std::filesystem::directory_iterator(program_ / L"Reports" / L"RTP"))
            std::filesystem::remove(entry.path());
        ASSERT_TRUE(ToastWindows().empty());
        values_->clear();
        Set(L"RTProtection", 1);
        Set(L"ScanAutoClean", 0);

        const auto [armed, name] = NewArmedEvent();
        {
            const ScopedTestHook hook(kWatchArmedHook, name);
            ASSERT_NO_FATAL_FAILURE(LoadForm());
        }
        const DWORD id = form_->engines().EngineProcessId(drive_.letter() - L'A');
        ASSERT_NE(id, 0u);
        const win32::ScopedHandle engine(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
        ASSERT_TRUE(engine);
        ASSERT_EQ(WaitForArmedWatch(armed.get(), engine.get()), "");

        std::optional<ThreatDatabaseLock> lock(std::in_place, program_.path());
        const std::wstring file = drive_.root() + L"ended" + std::to_wstring(++round) + L"\\test.com";
        drive_.folder().WriteFile(std::filesystem::path(file).relative_path(), TestFileBytes());
        // The toast opens once the row's write was tried: it was refused.
        ASSERT_TRUE(WaitForToast());
        // Let go right before the road: only the engine's last try, which
        // an engine ended by force never makes, can be counted on to file it.
        if (!c.lockHeld) lock.reset();

        c.road.end();
        EXPECT_EQ(WaitForSingleObject(engine.get(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
        lock.reset();
        const auto rows = ReadDetectionRows(program_.path(), L"MALQUEUE");
        const auto reports = RealtimeReports();
        if (c.lockHeld) {
            EXPECT_TRUE(rows.empty());
            EXPECT_EQ(reports.size(), 1u);
            const std::string named = "Threat found, but not added to the list (its result could not be written): " +
                                      std::filesystem::path(file).string() + " (EICAR.Test.File)";
            for (const std::string& report : reports) EXPECT_NE(report.find(named), std::string::npos) << report;
        } else {
            EXPECT_EQ(rows.size(), 1u);
            for (const DetectionRow& row : rows) {
                EXPECT_EQ(row.path, file);
                EXPECT_EQ(row.name, L"EICAR.Test.File");
            }
            EXPECT_TRUE(reports.empty());
        }
        form_.reset();
    }
}

}  // namespace
}  // namespace veltrane::background
