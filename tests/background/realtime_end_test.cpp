// Real time ended by the background form, with the real engine guarding a
// spare drive and the form loaded in this process. Another program holds
// the threat database's write lock when the engine finds threats (in one
// file, or in an archive of hundreds or thousands of members), so the
// engine keeps the detections' rows. Asked to end, the engine tries them
// once more and files them, or names those still refused in the one report
// of real time's end; ended by force, it would leave no trace of them.
#include "background/program/background_form.h"
#include "background/program/background_timers.h"
#include "tests/background/background_fixture.h"
#include "tests/engine/realtime_engine_fixture.h"
#include "tests/receiver/detection_rows.h"
#include "tests/zelvor/zip_writer.h"
#include "libs/win32/scoped_handles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>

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

    // Each round starts with an empty queue, no report and protection on.
    void StartRound() {
        ClearDetectionRows(program_.path(), L"MALQUEUE");
        for (const auto& entry : std::filesystem::directory_iterator(program_ / L"Reports" / L"RTP"))
            std::filesystem::remove(entry.path());
        ASSERT_TRUE(ToastWindows().empty());
        values_->clear();
        Set(L"RTProtection", 1);
        Set(L"ScanAutoClean", 0);
    }

    // The drive's engine, once it reports its watch armed.
    void OpenArmedEngine(HANDLE armed, win32::ScopedHandle& engine) {
        const DWORD id = form_->engines().EngineProcessId(drive_.letter() - L'A');
        ASSERT_NE(id, 0u);
        engine.Reset(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
        ASSERT_TRUE(engine);
        ASSERT_EQ(WaitForArmedWatch(armed, engine.get()), "");
    }

    void Tick(UINT_PTR timer) { SendMessageW(form_->window(), WM_TIMER, timer, 0); }

    // The roads by which the form ends real time; each returns once the
    // engines are gone.
    struct Road {
        const char* name;
        std::function<void()> end;
    };
    const Road switchedOff_{"protection switched off", [this] {
                                Set(L"RTProtection", 0);
                                Tick(kTimer2);  // the settings watch reads it
                                Tick(kTimer1);  // the engine check ends the engines
                            }};
    const Road settingChanged_{"engine setting changed", [this] {
                                   Set(L"ScanAutoClean", 1);
                                   Tick(kTimer2);
                               }};
    const Road unload_{"unload", [this] { form_->Unload(); }};

    SettingValues values_ = std::make_shared<std::map<std::wstring, int32_t>>();
    std::unique_ptr<BackgroundForm> form_;
};

// A ZIP of `count` members, each the standard test file, deflated so that
// the archive's own bytes do not hold the pattern.
std::string InfectedArchive(int count, const std::string& testFile) {
    ZipWriter zip;
    for (int i = 1; i <= count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "m%05d.com", i);
        zip.AddDeflated(name, testFile);
    }
    return zip.Build();
}

// What follows the label of a detection not added to the list, through the
// end of its line, in every report.
std::multiset<std::string> NamedAsNotAdded(const std::vector<std::string>& reports) {
    const std::string label = "Threat found, but not added to the list (its result could not be written): ";
    std::multiset<std::string> named;
    for (const std::string& report : reports)
        for (size_t at = report.find(label); at != std::string::npos; at = report.find(label, at + 1)) {
            const size_t from = at + label.size();
            named.insert(report.substr(from, report.find("\r\n", from) - from));
        }
    return named;
}

TEST_F(RealtimeEnd, AnEngineEndedByTheFormFilesOrNamesTheRowTheDatabaseRefused) {
    const Road& switchedOff = switchedOff_;
    const Road& settingChanged = settingChanged_;
    const Road& unload = unload_;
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
        ASSERT_NO_FATAL_FAILURE(StartRound());

        const auto [armed, name] = NewArmedEvent();
        {
            const ScopedTestHook hook(kWatchArmedHook, name);
            ASSERT_NO_FATAL_FAILURE(LoadForm());
        }
        win32::ScopedHandle engine;
        ASSERT_NO_FATAL_FAILURE(OpenArmedEngine(armed.get(), engine));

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

// An archive of hundreds or thousands of infected members is found while
// another program holds the threat database, and the form ends real time:
// every detection's row is written or named, in the one report of real
// time's end, before the form's bound runs out. The lock is held to the end,
// let go at the engine's last try (after the request to end: only that try
// can write the rows), or let go right before the road (the idle tick's
// retry or the last try writes them).
class RealtimeEndOfAnArchive : public RealtimeEnd {
protected:
    enum class Lock { HeldToTheEnd, LetGoAtTheLastTry, LetGoBeforeTheRoad };
    struct Case {
        const Road& road;
        int members;
        Lock lock;
        int rowsPerChunk = 0;  // real time's chunks cut to this many rows; 0: a chunk's own length
    };

    void EndWithTheArchiveFound(const Case& c) {
        const char* const lockNames[] = {"lock held to the end", "lock let go at the last try",
                                         "lock let go before the road"};
        SCOPED_TRACE(std::string(c.road.name) + ", " + std::to_string(c.members) + " members, " +
                     lockNames[static_cast<int>(c.lock)] +
                     (c.rowsPerChunk ? ", chunks of " + std::to_string(c.rowsPerChunk) + " rows" : ""));
        ASSERT_NO_FATAL_FAILURE(StartRound());

        const auto [armed, name] = NewArmedEvent();
        const std::wstring endHeld = name + L"-end";
        {
            const ScopedTestHook hook(kWatchArmedHook, name);
            std::optional<ScopedTestHook> held;
            if (c.lock == Lock::LetGoAtTheLastTry) held.emplace(kLastTryHeldHook, endHeld);
            std::optional<ScopedTestHook> chunk;
            if (c.rowsPerChunk) chunk.emplace(kRowChunkHook, std::to_wstring(c.rowsPerChunk));
            ASSERT_NO_FATAL_FAILURE(LoadForm());
        }
        win32::ScopedHandle engine;
        ASSERT_NO_FATAL_FAILURE(OpenArmedEngine(armed.get(), engine));

        std::optional<ThreatDatabaseLock> lock;
        std::optional<LockLetGoAtTheLastTry> lockToTheLastTry;
        if (c.lock == Lock::LetGoAtTheLastTry) {
            lockToTheLastTry.emplace(program_.path(), endHeld);
            ASSERT_EQ(lockToTheLastTry->WaitUntilHeld(), "");
        } else {
            lock.emplace(program_.path());
        }
        const std::wstring folder = L"archive" + std::to_wstring(++round_);
        drive_.folder().WriteFile(folder + L"\\pack.zip", InfectedArchive(c.members, TestFileBytes()));
        // The first member's toast opens while the archive is scanned; closed
        // (its close box writes no report), the next one opens from the
        // engine's loop, once the whole archive was scanned and every
        // member's row kept.
        ASSERT_TRUE(WaitForToast());
        const HWND first = ToastWindows().front();
        PostMessageW(first, WM_CLOSE, 0, 0);
        ASSERT_TRUE(WaitWhilePumping([&] { return !IsWindow(first) && !ToastWindows().empty(); }, 120000));
        if (c.lock == Lock::LetGoBeforeTheRoad) lock.reset();

        c.road.end();
        EXPECT_EQ(WaitForSingleObject(engine.get(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
        if (lockToTheLastTry) {
            EXPECT_TRUE(lockToTheLastTry->Reached());
        }
        lockToTheLastTry.reset();
        lock.reset();

        const std::wstring archive = drive_.root() + folder + L"\\pack.zip";
        std::set<std::wstring> members;
        std::multiset<std::string> expectedNames;
        std::map<std::wstring, std::string> nameOfMember;
        for (int i = 1; i <= c.members; ++i) {
            wchar_t member[16];
            std::swprintf(member, 16, L"m%05d.com", i);
            const std::string name =
                std::filesystem::path(archive + L" - " + member).string() + " (EICAR.Test.File)";
            members.insert(archive + L"^^^" + member);
            expectedNames.insert(name);
            nameOfMember[archive + L"^^^" + member] = name;
        }
        std::set<std::wstring> written;
        for (const DetectionRow& row : ReadDetectionRows(program_.path(), L"MALQUEUE")) {
            EXPECT_EQ(row.archive, L"1");
            EXPECT_TRUE(written.insert(row.path).second) << "written twice";
        }
        const auto reports = RealtimeReports();
        const std::multiset<std::string> named = NamedAsNotAdded(reports);
        if (c.lock == Lock::HeldToTheEnd) {
            EXPECT_TRUE(written.empty()) << written.size() << " written";
            EXPECT_EQ(named.size(), expectedNames.size());
            EXPECT_TRUE(named == expectedNames) << named.size() << " named";
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_NE(reports[0].find("before real-time protection ended (their results could not be written): " +
                                      std::to_string(c.members) + "\r\n"),
                      std::string::npos);
        } else if (c.rowsPerChunk == 1) {
            // A commit a row: the end may run out of its time, and names
            // what it could not write.
            size_t neither = 0, both = 0;
            for (const auto& [member, name] : nameOfMember) {
                const bool wasWritten = written.contains(member), wasNamed = named.contains(name);
                neither += !wasWritten && !wasNamed;
                both += wasWritten && wasNamed;
            }
            EXPECT_EQ(neither, 0u) << written.size() << " written, " << named.size() << " named";
            EXPECT_EQ(both, 0u);
            EXPECT_EQ(written.size() + named.size(), members.size());
        } else {
            EXPECT_EQ(written.size(), members.size());
            EXPECT_TRUE(written == members);
            EXPECT_TRUE(reports.empty()) << reports.size() << " reports, " << named.size() << " named";
        }
        form_.reset();
    }

    int round_ = 0;
};

TEST_F(RealtimeEndOfAnArchive, EveryKeptRowIsWrittenOrNamed) {
    const Case cases[] = {
        {switchedOff_, 300, Lock::HeldToTheEnd},
        {switchedOff_, 8000, Lock::HeldToTheEnd},
        {unload_, 8000, Lock::HeldToTheEnd},
        {switchedOff_, 300, Lock::LetGoAtTheLastTry},
        {settingChanged_, 300, Lock::LetGoBeforeTheRoad},
    };
    for (const Case& c : cases) ASSERT_NO_FATAL_FAILURE(EndWithTheArchiveFound(c));
}

// Thousands of kept rows the database takes again are all written before
// the bound: the idle tick's retry gives way to the request to end, and the
// end writes on through every chunk though that request is still pending.
// The chunks are cut to a few hundred rows, so that on a machine of any
// speed the rows take many.
TEST_F(RealtimeEndOfAnArchive, ThousandsOfKeptRowsTheDatabaseTakesAgainAreAllWritten) {
    const Case cases[] = {
        {switchedOff_, 8000, Lock::LetGoAtTheLastTry},
        {unload_, 8000, Lock::LetGoBeforeTheRoad},
        {switchedOff_, 8000, Lock::LetGoAtTheLastTry, 500},
        {unload_, 8000, Lock::LetGoBeforeTheRoad, 500},
    };
    for (const Case& c : cases) ASSERT_NO_FATAL_FAILURE(EndWithTheArchiveFound(c));
}

// Rows the end cannot write in its time (a commit each, as on a disk slow
// to take them) are named before the form's bound, never lost to a kill.
TEST_F(RealtimeEndOfAnArchive, RowsTheEndHasNoTimeToWriteAreNamed) {
    const Case cases[] = {
        {switchedOff_, 8000, Lock::LetGoAtTheLastTry, 1},
    };
    for (const Case& c : cases) ASSERT_NO_FATAL_FAILURE(EndWithTheArchiveFound(c));
}

}  // namespace
}  // namespace veltrane::background
