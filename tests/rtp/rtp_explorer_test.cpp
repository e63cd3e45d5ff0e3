// The Explorer road end to end: the program folder installed into the
// prefix with its Explorer entry (run-with-explorer-entry --whole), the verb
// started the way the shell starts it, and the real Veltrane.exe showing the
// context-menu scan window while the real engine scans. The outcome is read
// from the window's pixels on the screen (another process's window): status
// colour, bar colour and outcome picture; the threat queue, the file and the
// "(CM).log" report follow the settings; closing the window ends the program
// with 0 and leaves no engine. A main window's open results (its rows in
// AVSCAN) are left as they are: this window may run beside that one.
#include "suite/processes/process_control.h"
#include "outside/dbaccess/db_access.h"
#include "tests/appcore/program_fixture.h"
#include "tests/receiver/detection_rows.h"
#include "tests/rtp/rtp_screen.h"
#include "tests/support/child_process.h"
#include "tests/support/exact_names.h"
#include "tests/support/settings_key.h"
#include "tests/support/temp_folder.h"
#include "tests/zelvor/zip_writer.h"
#include "libs/win32/scoped_handles.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace veltrane;
using namespace veltrane::testing;

namespace {

constexpr DWORD kScanMs = 60000;

std::string TestFileBytes() {
    return std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$") + "EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";
}

// Engines started from the install folder that still run.
int EnginesRunning() {
    int running = 0;
    for (const app::ProcessEntry& entry : app::GetProcessList())
        running += _wcsicmp(entry.exeName.c_str(), L"Engine.dll") == 0;
    return running;
}

std::set<std::filesystem::path> Reports(const std::filesystem::path& folder) {
    std::set<std::filesystem::path> files;
    if (std::filesystem::exists(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder)) files.insert(entry.path());
    return files;
}

class ExplorerRoad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(install_.empty()) << "run through run-with-explorer-entry --whole";
        ASSERT_TRUE(std::filesystem::exists(install_ / L"Engine.dll"));
        // The background process is a stand-in: this road must not start protection.
        ReplaceWithStandIn(install_ / L"Drovask.exe");
        ClearDetectionRows(install_, L"MALQUEUE");
    }

    struct Run {
        bool launched = false;
        HWND window = nullptr;
        // Where the window came to rest against the work area (right and
        // bottom margins in pixels), and whether it and its backdrop are topmost.
        LONG rightMargin = -1, bottomMargin = -1;
        SIZE clientSize{};
        bool topmost = false, backdropTopmost = false;
        std::wstring backdropClass;
        RtpScreenOutcome outcome;
        std::optional<DWORD> exitCode;
    };

    // Starts the verb for the path with the class the shell gives it, waits
    // for the window's outcome, reads it and closes the window.
    Run Invoke(const wchar_t* shellClass, const std::wstring& path, bool expectThreat) {
        Run run;
        win32::ScopedHandle process(StartExplorerVerb(shellClass, path));
        run.launched = process.get() != nullptr;
        if (!run.launched) return run;
        const DWORD id = GetProcessId(process.get());
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < kScanMs && WaitForSingleObject(process.get(), 200) == WAIT_TIMEOUT) {
            if (!run.window) run.window = WindowOfProcess(id, L"VeltraneFrmRTP");
            if (!run.window || !IsWindowVisible(run.window)) continue;
            run.outcome = ReadRtpOutcome(CaptureClientArea(run.window));
            if (expectThreat ? run.outcome.statusRed : run.outcome.statusGreen) break;
        }
        if (run.window) {
            Sleep(300);  // the bar and picture are drawn with the status line
            run.outcome = ReadRtpOutcome(CaptureClientArea(run.window));
            RECT area{}, place{};
            SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
            GetWindowRect(run.window, &place);
            RECT client{};
            GetClientRect(run.window, &client);
            run.clientSize = {client.right, client.bottom};
            run.rightMargin = area.right - place.right;
            run.bottomMargin = area.bottom - place.bottom;
            run.topmost = (GetWindowLongW(run.window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
            const HWND backdrop = GetWindow(run.window, GW_OWNER);
            wchar_t name[64] = {};
            GetClassNameW(backdrop, name, 64);
            run.backdropClass = name;
            run.backdropTopmost = backdrop && (GetWindowLongW(backdrop, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
            PostMessageW(run.window, WM_CLOSE, 0, 0);
        }
        if (WaitForSingleObject(process.get(), 20000) == WAIT_OBJECT_0) {
            DWORD code = 0;
            if (GetExitCodeProcess(process.get(), &code)) run.exitCode = code;
        } else {
            TerminateProcess(process.get(), 99);
        }
        return run;
    }

    // Runs tools/run-scan's driver on the folder with the engine's defaults
    // and no protection: its exit code and what it printed (without CRs).
    struct DriverRun {
        std::optional<DWORD> code;
        std::string text;
    };
    DriverRun RunScanDriver(const std::filesystem::path& folder) {
        settings_.SetEngineDefaults(false, false);
        settings_.SetDword(L"RTProtection", 0);
        settings_.SetString(L"", L"Veltrane_Configs");
        const std::filesystem::path output = data_.path() / L"driver.txt";
        ChildProcess driver(TestBinFolder() / L"RunScanDriver.exe",
                            L"\"" + install_.wstring() + L"\" \"" + folder.wstring() + L"\" \"" +
                                (data_.path() / L"window.bmp").wstring() + L"\"",
                            {}, output);
        if (!driver.started()) return {std::nullopt, "not started: error " + std::to_string(driver.startError())};
        DriverRun run;
        run.code = driver.WaitForExit(2 * kScanMs);
        std::ifstream printed(output, std::ios::binary);
        run.text.assign(std::istreambuf_iterator<char>(printed), std::istreambuf_iterator<char>());
        std::erase(run.text, '\r');
        return run;
    }

    const std::filesystem::path install_ = InstallFolder();
    SettingsKey settings_;
    TempFolder data_;
};

TEST_F(ExplorerRoad, TheRealEngineScansAndTheWindowTellsTheOutcome) {
    const std::filesystem::path reports = install_ / L"Reports" / L"EXP";
    const struct {
        const char* name;
        const wchar_t* shellClass;
        bool folder, threat;
        bool autoClean, quarantine;
        const wchar_t* action;  // the queue row's action
    } cases[] = {
        {"folder with the test file and a clean file, quarantine", L"Directory", true, true, false, true, L"2"},
        {"the test file alone, removal", L"*", false, true, true, false, L"1"},
        {"the test file alone, no action", L"*", false, true, false, false, L"0"},
        {"a clean file", L"*", false, false, true, false, nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path folder = data_.path() / (L"case" + std::to_wstring(++n));
        data_.WriteFile(folder.filename() / L"clean.txt", "nothing here");
        if (c.threat) data_.WriteFile(folder.filename() / L"eicar.com", TestFileBytes());
        const std::filesystem::path target = c.folder ? folder : folder / (c.threat ? L"eicar.com" : L"clean.txt");
        settings_.SetEngineDefaults(c.autoClean, c.quarantine);
        settings_.SetDword(L"RTProtection", 0);
        // Settings that are not the first run's, so start-up keeps them.
        settings_.SetString(L"", L"Veltrane_Configs");
        ClearDetectionRows(install_, L"MALQUEUE");
        ClearDetectionRows(install_, L"AVSCAN");
        const std::vector<DetectionRow> openResults = {
            {L"EICAR.Test.File", L"0", data_.wpath() + L"\\open.com", L"0"},
            {L"EICAR.Test.File", L"0", data_.wpath() + L"\\handled.com", L"2"}};
        AddDetectionRows(install_, L"AVSCAN", openResults);
        const auto before = Reports(reports);

        const Run run = Invoke(c.shellClass, target.wstring(), c.threat);
        ASSERT_TRUE(run.launched);
        ASSERT_NE(run.window, nullptr) << "the scan window showed";
        EXPECT_EQ(run.outcome.statusRed, c.threat);
        EXPECT_EQ(run.outcome.statusGreen, !c.threat);
        EXPECT_EQ(run.outcome.barRed, c.threat);
        EXPECT_EQ(run.outcome.barGreen, !c.threat);
        EXPECT_EQ(run.outcome.amberPicture, c.threat);
        EXPECT_EQ(run.outcome.greenPicture, !c.threat);
        EXPECT_EQ(run.clientSize.cx, 450);
        EXPECT_EQ(run.clientSize.cy, 280);
        EXPECT_EQ(run.rightMargin, 4);
        EXPECT_EQ(run.bottomMargin, 8);
        EXPECT_TRUE(run.topmost);
        EXPECT_EQ(run.backdropClass, L"VeltraneFrmBG");
        EXPECT_TRUE(run.backdropTopmost);
        EXPECT_EQ(run.exitCode, std::optional<DWORD>(0));
        EXPECT_EQ(EnginesRunning(), 0);

        const auto rows = ReadDetectionRows(install_, L"MALQUEUE");
        if (c.threat) {
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0].action, c.action);
            EXPECT_NE(rows[0].path.find(L"eicar.com"), std::wstring::npos) << rows[0].path;
            EXPECT_EQ(std::filesystem::exists(folder / L"eicar.com"), std::wstring(c.action) == L"0");
        } else {
            EXPECT_TRUE(rows.empty());
        }
        EXPECT_TRUE(std::filesystem::exists(folder / L"clean.txt"));
        std::vector<std::wstring> results;
        for (const auto& row : ReadDetectionRows(install_, L"AVSCAN")) results.push_back(row.path + L"|" + row.action);
        EXPECT_EQ(results, (std::vector<std::wstring>{openResults[0].path + L"|0", openResults[1].path + L"|2"}))
            << "the main window's open results stay";
        // One new "(CM).log" report of this scan, naming the detection.
        std::vector<std::filesystem::path> added;
        for (const auto& file : Reports(reports))
            if (!before.count(file)) added.push_back(file);
        ASSERT_EQ(added.size(), 1u);
        const std::wstring name = added[0].filename().wstring();
        EXPECT_EQ(name.substr(name.size() - 8), L"(CM).log") << name;
        std::ifstream log(added[0], std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text.find("eicar.com") != std::string::npos, c.threat) << text;
    }
}

// One object is scanned under exactly the name the shell gives: the test
// file "z.com " beside a clean "z.com" is found under its own name and the
// twin is never filed (nor found for it), "y.com." with no twin is scanned
// rather than refused as missing, and so is a folder "sub." beside a clean
// "sub". An object that does not exist gets no window, as a missing folder.
TEST_F(ExplorerRoad, ASingleObjectIsScannedUnderItsExactName) {
    const std::wstring base = data_.wpath() + L"\\";
    ASSERT_TRUE(WriteExactFile(base + L"z.com ", TestFileBytes()));
    data_.WriteFile(L"z.com", "a clean program");
    ASSERT_TRUE(WriteExactFile(base + L"y.com.", TestFileBytes()));
    ASSERT_TRUE(MakeExactFolder(base + L"sub."));
    ASSERT_TRUE(WriteExactFile(base + L"sub.\\run.com", TestFileBytes()));
    data_.WriteFile(L"sub\\run.com", "a clean program");
    settings_.SetEngineDefaults(false, false);
    settings_.SetDword(L"RTProtection", 0);
    settings_.SetString(L"", L"Veltrane_Configs");
    const struct {
        const char* name;
        const wchar_t* shellClass;
        std::wstring path;
        bool exists;
        std::wstring filed;  // the one queue row's path; empty: none
    } cases[] = {
        {"a name ending in a blank beside its clean twin", L"*", base + L"z.com ", true, base + L"z.com "},
        {"the clean twin", L"*", base + L"z.com", true, L""},
        {"a name ending in a dot, no twin", L"*", base + L"y.com.", true, base + L"y.com."},
        {"a folder ending in a dot beside its clean twin", L"Directory", base + L"sub.", true, base + L"sub.\\run.com"},
        {"a file that does not exist", L"*", base + L"gone.com.", false, L""},
        {"a folder that does not exist", L"Directory", base + L"gone", false, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearDetectionRows(install_, L"MALQUEUE");
        const bool threat = !c.filed.empty();
        const Run run = Invoke(c.shellClass, c.path, threat);
        ASSERT_TRUE(run.launched);
        EXPECT_EQ(run.window != nullptr, c.exists);
        if (c.exists) {
            EXPECT_EQ(run.outcome.statusRed, threat);
            EXPECT_EQ(run.outcome.statusGreen, !threat);
            EXPECT_EQ(run.exitCode, std::optional<DWORD>(0));
        } else {
            // Refused before any window, as the plain start with a missing path is.
            EXPECT_EQ(run.exitCode, std::optional<DWORD>(1));
        }
        std::set<std::wstring> filed;
        for (const auto& row : ReadDetectionRows(install_, L"MALQUEUE")) filed.insert(row.path);
        EXPECT_EQ(filed, threat ? std::set<std::wstring>{c.filed} : std::set<std::wstring>{});
        EXPECT_EQ(EnginesRunning(), 0);
    }
}

// tools/run-scan's driver answers with the scan's outcome (0 nothing found,
// 1 threats found): the engine files the short name of a folder whose name
// is outside the ANSI code page, and the driver still counts its detections.
TEST_F(ExplorerRoad, TheRunScanDriverAnswersTheOutcome) {
    const struct {
        const char* name;
        const wchar_t* folder;
        bool threat;
        DWORD exitCode;
    } cases[] = {
        {"the test file in a folder named outside the code page", L"\u03A9mega_\u65E5\u672C\u8A9E", true, 1},
        {"a clean folder named outside the code page", L"\u03A9mega_clean_\u65E5\u672C", false, 0},
        {"the test file in a plain folder", L"plain", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path folder = data_.path() / c.folder;
        data_.WriteFile(folder.filename() / L"clean.txt", "nothing here");
        if (c.threat) data_.WriteFile(folder.filename() / L"eicar.com", TestFileBytes());
        const auto [code, text] = RunScanDriver(folder);
        EXPECT_EQ(code, std::optional<DWORD>(c.exitCode)) << text;
        EXPECT_EQ(text.find("detection: ") != std::string::npos, c.threat) << text;
        EXPECT_EQ(EnginesRunning(), 0);
    }
}

// A detection whose row the threat database refused (a test fault, standing
// in for a held lock) is found all the same: the real program's scan of a
// folder of two copies of the test file, the second one's row refused. The
// driver prints it with the report's label and counts it, and answers 1;
// the report claims a place in the queue only for the row the queue has.
TEST_F(ExplorerRoad, TheRunScanDriverPrintsADetectionTheQueueLacks) {
    const std::filesystem::path folder = data_.path() / L"refused";
    const std::wstring kept = data_.WriteFile(L"refused\\a.com", TestFileBytes()).wstring();
    const std::wstring refused = data_.WriteFile(L"refused\\b.com", TestFileBytes()).wstring();
    const ScopedEnvironmentValue fault(L"VELTRANE_TEST_FAULT", L"threat-row-refuse:" + refused);
    const DriverRun run = RunScanDriver(folder);
    const std::optional<DWORD>& code = run.code;
    const std::string& text = run.text;
    const auto narrow = [](const std::wstring& path) { return std::string(path.begin(), path.end()); };
    EXPECT_EQ(code, std::optional<DWORD>(1)) << text;
    EXPECT_NE(text.find("detection: EICAR.Test.File  " + narrow(kept) + "  -> "), std::string::npos) << text;
    EXPECT_NE(text.find("detection: Threat found, but not added to the list (its result could not be written): " +
                        narrow(refused) + " (EICAR.Test.File)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("threats found: 2,"), std::string::npos) << text;
    EXPECT_NE(text.find("window: threats found"), std::string::npos) << text;
    // Each detection's block in the report: its object line, then its action line.
    const auto actionOf = [&text, &narrow](const std::wstring& path) {
        const size_t object = text.find(": " + narrow(path) + "\n", text.find("report: "));
        if (object == std::string::npos) return std::string("(no block)");
        const size_t action = text.find("Action: ", object);
        return action == std::string::npos ? std::string("(no action)")
                                           : text.substr(action, text.find('\n', action) - action);
    };
    EXPECT_EQ(actionOf(kept), "Action: none yet (waiting in the action queue)") << text;
    EXPECT_EQ(actionOf(refused), "Action: none (not added to the action queue: its result could not be written)")
        << text;
    const auto rows = ReadDetectionRows(install_, L"MALQUEUE");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].path, kept);
    EXPECT_EQ(EnginesRunning(), 0);
}

// The real program's window names a detection whose row the threat database
// refused (a test fault): its outcome line says the threat was not added to
// the action queue, and its second line names the detection, its path
// shortened as the window shortens a long one. Its labels are drawn, not
// windows another process can read: the test build's program writes the
// lines it shows to a file once the window has its outcome, and the file is
// read once the program has ended.
TEST_F(ExplorerRoad, TheWindowNamesADetectionNotAddedToTheQueue) {
    const std::wstring refused = data_.WriteFile(L"refused\\not-queued.com", TestFileBytes()).wstring();
    const ScopedEnvironmentValue fault(L"VELTRANE_TEST_FAULT", L"threat-row-refuse:" + refused);
    const std::filesystem::path shownFile = data_.path() / L"shown.txt";
    const ScopedEnvironmentValue shown(L"VELTRANE_SHOWN_TEXTS", shownFile.wstring());
    settings_.SetEngineDefaults(false, false);
    settings_.SetDword(L"RTProtection", 0);
    settings_.SetString(L"", L"Veltrane_Configs");
    const Run run = Invoke(L"*", refused, true);
    ASSERT_TRUE(run.launched);
    ASSERT_NE(run.window, nullptr) << "the scan window showed";
    EXPECT_TRUE(run.outcome.statusRed);
    EXPECT_EQ(run.exitCode, std::optional<DWORD>(0));
    EXPECT_TRUE(ReadDetectionRows(install_, L"MALQUEUE").empty());

    ASSERT_TRUE(std::filesystem::exists(shownFile)) << "the window wrote no texts";
    const std::string bytes = ReadWholeFile(shownFile);
    std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
    std::vector<std::wstring> outcome;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find(L"\r\n", start), text.size());
        const std::wstring line = text.substr(start, end - start);
        if (line.rfind(L"Label3: ", 0) == 0) outcome.push_back(line.substr(8));
        start = end + 2;
    }
    const std::wstring named = refused.substr(0, 15) + L"..." + refused.substr(refused.size() - 15);
    EXPECT_EQ(outcome, (std::vector<std::wstring>{L"Threat found, but not added to the action queue:",
                                                  named + L" (EICAR.Test.File)"}))
        << std::string(text.begin(), text.end());
    EXPECT_EQ(EnginesRunning(), 0);
}

// Counts the threats the Explorer entry's scan window is told of: the test
// build's window releases the semaphore named by VELTRANE_THREATS_TOLD once
// for each, so a test acts on what the window knows, not on the time.
class ThreatsToldToTheWindow {
public:
    ThreatsToldToTheWindow()
        : name_(L"VeltraneTestThreatsTold-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++made_)),
          told_(CreateSemaphoreW(nullptr, 0, LONG_MAX, name_.c_str())),
          hook_(L"VELTRANE_THREATS_TOLD", name_) {}
    bool ready() const { return static_cast<bool>(told_); }

    // Waits until the window has been told of count threats, the program has
    // ended or the bound has passed: the number it was told of by then.
    int WaitFor(int count, HANDLE program, DWORD boundMs) {
        const DWORD start = GetTickCount();
        while (seen_ < count) {
            const DWORD passed = GetTickCount() - start;
            if (passed >= boundMs) break;
            const HANDLE both[] = {told_.get(), program};
            if (WaitForMultipleObjects(2, both, FALSE, boundMs - passed) != WAIT_OBJECT_0) break;
            ++seen_;
        }
        return seen_;
    }

private:
    static inline int made_ = 0;
    std::wstring name_;
    win32::ScopedHandle told_;
    ScopedEnvironmentValue hook_;
    int seen_ = 0;
};

// Another program holds the threat database's write lock for the whole run,
// and the user closes the Explorer entry's scan window once it has been
// told of the last threat, while the detections' rows wait for the lock.
// The engine hears the stop, names each detection in its "(CM).log" report
// and ends by itself: an engine ended from outside writes no report. Also
// while it files an archive's members one after another, each with the
// detection flash, as the product's settings have it (the test settings
// switch the flash off): the flashes of 40 members outlast the window's
// bound of 10 s on any machine unless the engine heeds the stop.
TEST_F(ExplorerRoad, ClosingTheWindowWhileTheDatabaseIsHeldLosesNoDetection) {
    const std::filesystem::path reports = install_ / L"Reports" / L"EXP";
    const struct {
        const char* name;
        int members;  // 0: the test file among clean files; else a ZIP of that many infected members
        bool flash;
    } cases[] = {
        {"the test file among clean files", 0, false},
        {"a ZIP of 40 infected members, the flash on", 40, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring folderName = L"held" + std::to_wstring(++n);
        const std::filesystem::path folder = data_.path() / folderName;
        // Each detection's queue row path, and the path its report line shows.
        std::vector<std::pair<std::wstring, std::wstring>> detections;
        if (c.members == 0) {
            for (int i = 0; i < 5; ++i)
                data_.WriteFile(folderName + L"\\clean" + std::to_wstring(i) + L".txt", "nothing here");
            const std::wstring threat = data_.WriteFile(folderName + L"\\threat.com", TestFileBytes()).wstring();
            detections.emplace_back(threat, threat);
        } else {
            // Past the byte patterns' size, the archive is read for its
            // members, not as a file; the padding comes first, so the last
            // threat is the last thing the scan finds.
            ZipWriter zip;
            zip.AddStored("pad", std::string(40000, 'p'));
            for (int i = 0; i < c.members; ++i) zip.AddStored("m" + std::to_string(i) + ".com", TestFileBytes());
            const std::wstring archive = data_.WriteFile(folderName + L"\\members.zip", zip.Build()).wstring();
            for (int i = 0; i < c.members; ++i) {
                const std::wstring member = L"m" + std::to_wstring(i) + L".com";
                detections.emplace_back(archive + L"^^^" + member, archive + L" - " + member);
            }
        }
        settings_.SetEngineDefaults(false, false);
        settings_.SetDword(L"AppEffects", c.flash ? 1 : 0);
        settings_.SetDword(L"RTProtection", 0);
        settings_.SetString(L"", L"Veltrane_Configs");
        ClearDetectionRows(install_, L"MALQUEUE");
        const auto before = Reports(reports);
        ThreatsToldToTheWindow told;
        ASSERT_TRUE(told.ready());
        std::optional<ThreatDatabaseLock> held(std::in_place, install_);

        win32::ScopedHandle process(StartExplorerVerb(L"Directory", folder.wstring()));
        ASSERT_TRUE(process.get() != nullptr);
        const int threats = static_cast<int>(detections.size());
        const int toldOf = told.WaitFor(threats, process.get(), kScanMs);
        const HWND window = WindowOfProcess(GetProcessId(process.get()), L"VeltraneFrmRTP");
        if (window) PostMessageW(window, WM_CLOSE, 0, 0);
        const bool ended = WaitForSingleObject(process.get(), kScanMs) == WAIT_OBJECT_0;
        if (!ended) TerminateProcess(process.get(), 99);
        held.reset();
        EXPECT_EQ(toldOf, threats) << "the window was not told of every threat";
        ASSERT_NE(window, nullptr) << "the scan window showed";
        ASSERT_TRUE(ended) << "the program did not end after its window was closed";
        EXPECT_EQ(EnginesRunning(), 0);

        std::vector<std::filesystem::path> added;
        for (const auto& file : Reports(reports))
            if (!before.count(file)) added.push_back(file);
        ASSERT_EQ(added.size(), 1u) << "the engine was ended before it wrote its report";
        const std::string text = ReadWholeFile(added[0]);
        std::set<std::wstring> filed;
        for (const auto& row : ReadDetectionRows(install_, L"MALQUEUE")) filed.insert(row.path);
        // Every detection is either in the queue or named as not added to it.
        std::string unaccounted;
        for (const auto& [rowPath, shown] : detections) {
            const std::string path(shown.begin(), shown.end());
            const bool named = text.find("Threat found, but not added to the list (its result could not be "
                                         "written): " + path + " (EICAR.Test.File)") != std::string::npos;
            if (named == (filed.count(rowPath) > 0)) unaccounted += path + (named ? " (named and filed)\n" : "\n");
        }
        EXPECT_EQ(unaccounted, "") << text;
    }
}

}  // namespace
