// A scan the way the main program runs it: the request file kept open, the
// real engine started on a hooked BUTTON, its messages answered, pause,
// resume and stop through the control word, and the AVSCAN rows listed.
#include "suite/classification/malware_type_table.h"
#include "app/core/interproc/mod_interproc.h"
#include "app/core/interproc/scan_session.h"
#include "app/core/listview/list_view_control.h"
#include "app/core/reports/scan_report.h"
#include "suite/protocol/engine_messages.h"
#include "app/core/scan/mod_scan.h"
#include "app/core/scan/scan_params_file.h"
#include "app/core/scan/windows_ansi_codec.h"
#include "app/core/shared/timed_wait.h"
#include "app/core/threats/threat_actions.h"
#include "app/dialogs/adv_scan_options.h"
#include "outside/dbaccess/db_access.h"
#include "tests/appscan/hidden_button.h"
#include "tests/appscan/recording_display.h"
#include "tests/receiver/detection_rows.h"
#include "tests/support/exact_names.h"
#include "tests/support/program_folder.h"
#include "tests/support/settings_key.h"
#include "tests/support/temp_folder.h"
#include "tests/zelvor/zip_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <map>
#include <optional>
#include <set>
#include <utility>

using namespace veltrane;
using namespace veltrane::app;
using namespace veltrane::testing;

namespace {

// The industry's standard test file, assembled so this source is not one.
std::string TestFileBytes() {
    return std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$") + "EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";
}

std::wstring KeyText(const std::wstring& key) { return L"<" + key + L">"; }

class EngineScanThroughTheHook : public ::testing::Test {
protected:
    void SetUp() override {
        settings_.SetEngineDefaults();
        ClearDetectionRows(program_.path(), L"AVSCAN");
        ClearDetectionRows(program_.path(), L"MALQUEUE");
        ASSERT_TRUE(OpenScanParamsFile());
        ASSERT_TRUE(hook_.hooked());
        ResetScanParams();
    }
    void TearDown() override {
        engine_.Terminate();
        CloseScanParamsFile();
    }

    void MakeFiles(int clean, int threats) {
        for (int i = 0; i < clean; ++i) data_.WriteFile(L"clean" + std::to_wstring(i) + L".txt", "nothing here");
        for (int i = 0; i < threats; ++i) data_.WriteFile(L"sub\\threat" + std::to_wstring(i) + L".com", TestFileBytes());
    }

    // A custom scan of the data folder: every file, archives, no limits.
    void PrepareCustomScan() {
        AdvancedScanChoices choices;
        choices.scanAllExtensions = true;
        choices.scanArchives = true;
        app::SetupAdvancedScan(CurrentScan().params, data_.wpath() + L"\\", choices, ScanPresetSources());
    }

    bool WaitForEngineEnd(DWORD timeoutMs = 60000) {
        const DWORD start = GetTickCount();
        while (engine_.Running() && GetTickCount() - start < timeoutMs) {
            PumpPendingMessages();
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        }
        return !engine_.Running();
    }

    int CountObjects(const std::wstring& text) const {
        return static_cast<int>(std::count(display_.objects.begin(), display_.objects.end(), text));
    }

    ProgramFolder program_{L"Engine.dll", L"System", L"trtexp.sys", L"Libraries", L"Locales", L"Reports"};
    TempFolder windowsRoot_;
    WindowsFolderOverride windows_{windowsRoot_.path()};
    SettingsKey settings_;
    TempFolder data_;
    RecordingDisplay display_;
    HiddenButton button_;
    ScopedWindowHook hook_{button_.handle(), false, &display_};
    ClassExec engine_;
};

TEST_F(EngineScanThroughTheHook, QuickPresetWritesTheExactRequest) {
    ScanPresetSources sources;
    sources.peExtensions = L"0.EXE***0.COM***";
    sources.excluded = {L"C:\\skip\\|", true};
    sources.essentialLocations = [] { return std::wstring(L"C:\\users\\*.*|C:\\windows\\Temp\\*.*|"); };
    app::SetupQuickScan(CurrentScan().params, kEssentialLocations, L"", sources);
    ASSERT_TRUE(WriteScanParams());

    ScanRequest expected;
    expected.header.LocationKind = 2;
    expected.header.ScanProcesses = expected.header.ScanOnlyPEExtensions = expected.header.ScanArchives = -1;
    expected.header.UseSizeLimit = -1;
    expected.header.MaxFileSize = 5242880;
    expected.header.MaxArchiveSize = 26214400;
    expected.Targets = "C:\\users\\*.*|C:\\windows\\Temp\\*.*|";
    expected.Extensions = "0.exe***0.com***";
    expected.ExcludedLocations = "C:\\skip\\|";
    // Readable by another process while this one keeps it open.
    const std::string written = ReadWholeFile(ScanParamsFilePath());
    const auto bytes = EncodeScanRequest(expected);
    ASSERT_EQ(written.size(), 21578u);
    EXPECT_EQ(written, std::string(bytes.begin(), bytes.end()));

    // A request that cannot be written faithfully leaves the last one in place.
    CurrentScan().params.Targets = L"C:\\" + std::wstring(5000, L'a') + L"\\*.*";
    EXPECT_FALSE(WriteScanParams());
    EXPECT_EQ(LastScanRequestError(), ScanRequestError::TargetsTooLong);
    EXPECT_EQ(ReadWholeFile(ScanParamsFilePath()), written);

    CloseScanParamsFile();
    EXPECT_FALSE(std::filesystem::exists(ScanParamsFilePath()));
    EXPECT_FALSE(WriteScanParams());
}

TEST_F(EngineScanThroughTheHook, RefusedRequestsAndAMissingEngineStartNothing) {
    MakeFiles(1, 0);
    PrepareCustomScan();
    TempFolder empty;
    EXPECT_FALSE(StartEngineScan(empty.wpath(), engine_, HookedWnd()));
    EXPECT_FALSE(StartEngineScan(program_.path().wstring(), engine_, nullptr));
    EXPECT_FALSE(engine_.Running());
    EXPECT_EQ(CurrentScan().params.ScanState, kScanIdle);

    // A path the code page cannot hold and that has no short form.
    CurrentScan().params.Targets = L"C:\\missing\u0436\u4e2d\\*.*";
    EXPECT_FALSE(StartEngineScan(program_.path().wstring(), engine_, HookedWnd()));
    EXPECT_EQ(LastScanRequestError(), ScanRequestError::TargetNotRepresentable);
    EXPECT_FALSE(engine_.Running());
}

TEST_F(EngineScanThroughTheHook, ProgressAndDetectionsArriveAndBecomeListEntries) {
    MakeFiles(5, 3);
    PrepareCustomScan();
    ASSERT_TRUE(StartEngineScan(program_.path().wstring(), engine_, HookedWnd()));
    EXPECT_EQ(CurrentScan().params.ScanState, kScanRunning);
    EXPECT_TRUE(CurrentScan().receiver.HandshakeComplete());
    ASSERT_TRUE(WaitForEngineEnd());

    const ScanSession& scan = CurrentScan();
    EXPECT_EQ(scan.params.ScanState, kScanFinished);
    EXPECT_EQ(display_.scanDone, 1);
    EXPECT_EQ(display_.threats, 3);
    EXPECT_EQ(scan.params.ObjectsScanned, 8);
    EXPECT_EQ(scan.params.ThreatsDetected, 3);
    EXPECT_EQ(display_.scannedCaption, L"8");
    EXPECT_EQ(display_.detectedCaption, L"3");
    EXPECT_EQ(scan.receiver.scanProgressPermille, 1000);
    // Objects are sent with a short time-out and may be skipped under load;
    // whatever arrived names the data folder, and the final text comes last.
    ASSERT_FALSE(display_.objects.empty());
    EXPECT_EQ(display_.objects.back(), L"...");
    for (const auto& object : display_.objects) {
        if (object != L"...") {
            EXPECT_NE(object.find(data_.wpath()), std::wstring::npos) << object;
        }
    }

    db::DbAccess db;
    ASSERT_TRUE(db.OpenDatabase2((program_ / L"trtexp.sys").wstring(), L"", L"KWDvirlx4"));
    classification::MalwareTypeTable types;
    types.LoadMalwareTypeTable([](std::wstring_view key) { return L"<" + std::wstring(key) + L">"; });
    ThreatActions actions(db, program_.path().wstring(), KeyText, types);
    HiddenListWindow window;
    ListViewControl list(window.list());
    actions.FillThreatList(list, ThreatSource::ScanResults);
    ASSERT_EQ(list.Count(), 3);
    for (int32_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(list.Text(i), L"  EICAR.Test.File");
        EXPECT_EQ(list.SubItem(i, 1), L"<TEXT_MALTYPEINFO_24>");
        EXPECT_EQ(list.SubItem(i, 2), L"<TEXT_NORMAL>");
        EXPECT_EQ(list.Tag(i), L"0" + list.SubItem(i, 3));
        EXPECT_EQ(list.Icon(i), 0);
    }
}

// The word answers every progress message after the hand-shake, so a pause
// set before the start holds the engine at its first file.
TEST_F(EngineScanThroughTheHook, PauseHoldsTheEngineUntilResume) {
    MakeFiles(3, 1);
    PrepareCustomScan();
    CurrentScan().receiver.scanControlWord = protocol::ScanCmdPause;
    int idle = 0;
    display_.onObject = [&](const std::wstring& text) {
        int32_t& word = CurrentScan().receiver.scanControlWord;
        if (text == L"..." && word == protocol::ScanCmdPause && ++idle == 5) word = protocol::ScanCmdResume;
    };
    ASSERT_TRUE(StartEngineScan(program_.path().wstring(), engine_, HookedWnd()));
    ASSERT_TRUE(WaitForEngineEnd());
    EXPECT_GE(idle, 5);  // the paused engine kept reporting "..." until resumed
    EXPECT_EQ(CurrentScan().params.ScanState, kScanFinished);
    EXPECT_EQ(CurrentScan().params.ObjectsScanned, 4);
    EXPECT_EQ(ReadDetectionRows(program_.path(), L"AVSCAN").size(), 1u);
}

TEST_F(EngineScanThroughTheHook, StopLetsTheEngineEndByItself) {
    MakeFiles(30, 2);
    PrepareCustomScan();
    CurrentScan().receiver.scanControlWord = protocol::ScanCmdPause;
    ASSERT_TRUE(StartEngineScan(program_.path().wstring(), engine_, HookedWnd()));
    PumpPendingMessages();
    EXPECT_TRUE(StopEngineScan(engine_, 10000)) << "the engine had to be terminated";
    EXPECT_FALSE(engine_.Running());
    EXPECT_EQ(CurrentScan().params.ScanState, kScanStopped);  // no final message after a stop
    EXPECT_EQ(display_.scanDone, 0);
    EXPECT_LT(CurrentScan().params.ObjectsScanned, 32);
    EXPECT_FALSE(CurrentScan().params.EngineEndedByForce);
}

// The stop as the windows run it: the click only asks, a timer tick sees the
// engine end by itself after its last writes.
TEST_F(EngineScanThroughTheHook, StopRequestReturnsAtOnceAndTheTickSeesTheEngineEnd) {
    MakeFiles(30, 2);
    PrepareCustomScan();
    CurrentScan().receiver.scanControlWord = protocol::ScanCmdPause;
    ASSERT_TRUE(StartEngineScan(program_.path().wstring(), engine_, HookedWnd()));
    // Without a request a running engine is never ended, however old the scan.
    EXPECT_EQ(FinishOrTerminateEngineStop(engine_, 0), EngineStopProgress::StillRunning);
    ASSERT_TRUE(engine_.Running());

    RequestEngineStop();
    EXPECT_TRUE(engine_.Running()) << "the request must not wait for the engine";
    EXPECT_EQ(CurrentScan().params.ScanState, kScanStopped);
    EXPECT_EQ(CurrentScan().receiver.scanControlWord, protocol::ScanCmdStop);

    EngineStopProgress progress = EngineStopProgress::StillRunning;
    while ((progress = FinishOrTerminateEngineStop(engine_)) == EngineStopProgress::StillRunning) {
        PumpPendingMessages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    EXPECT_EQ(progress, EngineStopProgress::EndedByItself);
    EXPECT_FALSE(engine_.Running());
    EXPECT_FALSE(CurrentScan().stop.pending);
    EXPECT_EQ(display_.scanDone, 0);
    // A later tick has nothing left to do.
    EXPECT_EQ(FinishOrTerminateEngineStop(engine_), EngineStopProgress::EndedByItself);
}

// An engine that ignores the stop word is terminated once the bound since the
// request has passed, and not before. It had told of two detections, the
// second after its last counters: their rows may never have been written,
// and nothing named them. The scan keeps both in its count and says so, and
// its report never claims a whole list. The test acts on what the stand-in
// tells, never on the time: the stop is asked for once both detections have
// come, and the bound is looked at once the stand-in has had the stop word.
TEST_F(EngineScanThroughTheHook, EngineDeafToTheStopIsTerminatedAfterTheBound) {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::filesystem::path tests = std::filesystem::path(std::wstring(self, length)).parent_path();
    TempFolder deaf;
    std::filesystem::copy_file(tests / "appscan_stop_deaf_engine.exe", deaf.path() / "Engine.dll");
    int replies3000 = 0;
    display_.onObject = [&](const std::wstring&) {
        if (CurrentScan().receiver.scanControlWord == protocol::ScanCmdStop) ++replies3000;
    };
    // Lets messages run until the condition holds; false after the test's limit.
    const auto pumpUntil = [](const auto& done) {
        const DWORD start = GetTickCount();
        while (!done()) {
            if (GetTickCount() - start >= 20000u) return false;
            PumpPendingMessages();
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
        return true;
    };
    const auto toldOfBoth = [] { return CurrentScan().receiver.threatMessages == 2; };
    PrepareCustomScan();  // a request of a folder that is there
    ASSERT_TRUE(StartEngineScan(deaf.wpath(), engine_, HookedWnd()));
    ASSERT_TRUE(pumpUntil(toldOfBoth)) << "the stand-in never told of its two detections";

    constexpr uint32_t kBoundMs = 1500;
    const DWORD requested = GetTickCount();
    RequestEngineStop();
    ASSERT_TRUE(pumpUntil([&] { return replies3000 >= 1; })) << "the stand-in never got the stop word to ignore";
    EngineStopProgress progress = EngineStopProgress::StillRunning;
    while ((progress = FinishOrTerminateEngineStop(engine_, kBoundMs)) == EngineStopProgress::StillRunning) {
        ASSERT_LT(GetTickCount() - requested, 20000u) << "the bound was not kept";
        PumpPendingMessages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    EXPECT_EQ(progress, EngineStopProgress::Terminated);
    EXPECT_GE(GetTickCount() - requested, kBoundMs);
    EXPECT_FALSE(engine_.Running());
    const ScanParams& scan = CurrentScan().params;
    EXPECT_EQ(scan.ScanState, kScanStopped);
    EXPECT_EQ(display_.threats, 2);
    EXPECT_EQ(scan.ThreatsDetected, 2) << "a detection told of after the last counters was left out";
    EXPECT_EQ(display_.detectedCaption, L"2");
    EXPECT_TRUE(scan.EngineEndedByForce);
    EXPECT_TRUE(NotEveryDetectionRecorded(scan));
    EXPECT_GE(DetectionsNotListed(scan), 1) << "an action on the list would claim every threat handled";
    ScanReportInputs inputs;
    inputs.scan = scan;
    const std::wstring report = BuildScanReport(inputs, KeyText, [](int) { return std::wstring(L"Jan"); }).text;
    const auto has = [&report](const wchar_t* line) { return report.find(line) != std::wstring::npos; };
    EXPECT_TRUE(has(L"\r\n<TEXT_REPORT_NOT_ALL_RECORDED>\r\n")) << std::string(report.begin(), report.end());
    EXPECT_FALSE(has(L"<TEXT_REPORT_TERMINATED>"));
    EXPECT_FALSE(has(L"<TEXT_REPORT_NO_THREATS>"));

    // The closing paths' stop, on both halves, ends it the same way; each
    // start begins without the last scan's end.
    ASSERT_TRUE(StartEngineScan(deaf.wpath(), engine_, HookedWnd()));
    ASSERT_TRUE(pumpUntil(toldOfBoth)) << "the stand-in never told of its two detections";
    EXPECT_FALSE(CurrentScan().params.EngineEndedByForce);
    EXPECT_FALSE(StopEngineScan(engine_, kBoundMs));
    EXPECT_FALSE(engine_.Running());
    EXPECT_TRUE(NotEveryDetectionRecorded(CurrentScan().params));
}

// A stop while another program holds the threat database: the engine names
// the detection it could not write before the window's bound ends it. A test
// fault refuses the detection's first write; on its threat message, which
// the engine waits on, this test takes the database's write lock, held to
// the end, and asks for the stop.
TEST_F(EngineScanThroughTheHook, AStopWhileTheDatabaseIsHeldStillNamesTheDetection) {
    MakeFiles(20, 1);
    const std::wstring threat = (data_.path() / L"sub" / L"threat0.com").wstring();
    const ScopedEnvironmentValue fault(L"VELTRANE_TEST_FAULT", L"threat-row-refuse-once:" + threat);
    PrepareCustomScan();
    db::DbAccess holder;
    ASSERT_TRUE(holder.OpenDatabase2((program_ / L"trtexp.sys").wstring(), L"", L"KWDvirlx4"));
    std::optional<db::Transaction> held;
    bool threatSeen = false;
    display_.onThreat = [&] {
        if (std::exchange(threatSeen, true)) return;
        if (auto lock = holder.BeginTransaction()) held.emplace(std::move(*lock));
        RequestEngineStop();
    };
    ASSERT_TRUE(StartEngineScan(program_.path().wstring(), engine_, HookedWnd()));
    EngineStopProgress progress = EngineStopProgress::StillRunning;
    const DWORD start = GetTickCount();
    while ((progress = FinishOrTerminateEngineStop(engine_)) == EngineStopProgress::StillRunning &&
           GetTickCount() - start < 60000) {
        PumpPendingMessages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    ASSERT_TRUE(threatSeen) << "no threat message";
    ASSERT_TRUE(held.has_value()) << "the lock could not be taken";
    EXPECT_EQ(progress, EngineStopProgress::EndedByItself) << "the engine was ended before it named the detection";
    EXPECT_EQ(CurrentScan().params.DetectionsNotStored, 1);
    const auto& named = CurrentScan().params.NotStoredDetections;
    EXPECT_EQ(std::count_if(named.begin(), named.end(),
                            [&](const std::wstring& text) { return text.find(threat + L" (") != std::wstring::npos; }),
              1);
    held.reset();
    EXPECT_TRUE(ReadDetectionRows(program_.path(), L"AVSCAN").empty());
}

// Another program holds the threat database's write lock from before the
// scan to its end (no fault point). A Stop comes while the engine waits for
// the lock: a user's click one second into the scan, while the only
// threat's write waits, or the reply to the last of forty threat messages
// of an archive's members, whose rows are written after them. The window
// has counted every detection, the engine names each one it could not
// write, and it ends by itself inside the window's real bound.
TEST_F(EngineScanThroughTheHook, AStopWhileAnotherProgramHoldsTheDatabaseLosesNoDetection) {
    struct Case {
        const char* name;
        int zipMembers;  // 0: one test file on its own
    };
    for (const Case& c : {Case{"a stop during the write's wait", 0}, Case{"an archive of forty", 40}}) {
        SCOPED_TRACE(c.name);
        TempFolder data;
        for (int i = 0; i < 5; ++i) data.WriteFile(L"clean" + std::to_wstring(i) + L".txt", "nothing here");
        std::vector<std::wstring> threats;
        if (c.zipMembers == 0) {
            threats.push_back(data.WriteFile(L"threat.com", TestFileBytes()).wstring());
        } else {
            ZipWriter zip;
            for (int i = 0; i < c.zipMembers; ++i) zip.AddStored("m" + std::to_string(i) + ".com", TestFileBytes());
            // Past the byte patterns' size: the archive is read for its members.
            const auto archive = data.WriteFile(L"forty.zip", zip.AddStored("pad", std::string(40000, 'p')).Build());
            for (int i = 0; i < c.zipMembers; ++i)
                threats.push_back(archive.wstring() + L" - m" + std::to_wstring(i) + L".com");
        }
        ResetScanParams();
        AdvancedScanChoices choices;
        choices.scanAllExtensions = true;
        choices.scanArchives = true;
        app::SetupAdvancedScan(CurrentScan().params, data.wpath() + L"\\", choices, ScanPresetSources());

        db::DbAccess holder;
        ASSERT_TRUE(holder.OpenDatabase2((program_ / L"trtexp.sys").wstring(), L"", L"KWDvirlx4"));
        std::optional<db::Transaction> held = holder.BeginTransaction();
        ASSERT_TRUE(held.has_value()) << "the lock could not be taken";
        int threatMessages = 0;
        display_.onThreat = [&] {
            if (++threatMessages == c.zipMembers) RequestEngineStop();
        };
        ASSERT_TRUE(StartEngineScan(program_.path().wstring(), engine_, HookedWnd()));
        const DWORD started = GetTickCount();
        EngineStopProgress progress = EngineStopProgress::StillRunning;
        while ((progress = FinishOrTerminateEngineStop(engine_)) == EngineStopProgress::StillRunning &&
               GetTickCount() - started < 60000) {
            if (c.zipMembers == 0 && !CurrentScan().stop.pending && engine_.Running() &&
                GetTickCount() - started >= 1000)
                RequestEngineStop();
            PumpPendingMessages();
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
        held.reset();
        EXPECT_EQ(progress, EngineStopProgress::EndedByItself) << "the engine was ended before it named its detections";
        EXPECT_EQ(threatMessages, static_cast<int>(threats.size()));
        EXPECT_EQ(CurrentScan().params.ThreatsDetected, static_cast<int>(threats.size()));
        const auto& named = CurrentScan().params.NotStoredDetections;
        EXPECT_EQ(CurrentScan().params.DetectionsNotStored, static_cast<int>(threats.size()));
        for (const std::wstring& threat : threats)
            EXPECT_EQ(std::count_if(named.begin(), named.end(),
                                    [&](const std::wstring& text) {
                                        return text.find(threat + L" (EICAR.Test.File)") != std::wstring::npos;
                                    }),
                      1)
                << threat;
        EXPECT_TRUE(ReadDetectionRows(program_.path(), L"AVSCAN").empty());
    }
}

// An archive of infected members: each is told to the window as it is found
// and filed once the archive's scan ends, each with the detection flash when
// effects are on, as the product's settings have them. The Stop comes in the
// reply to the last member's threat text, or, with the flash on, in the
// reply to the first thing the engine sends once it files the members.
// Whether the database is free or another program holds it, the engine
// hears the Stop, shows no flash from then on and ends by itself inside the
// window's real bound, and every member is written or named, once; the
// Explorer entry's scan names them in its report as well.
TEST_F(EngineScanThroughTheHook, AStopWhileTheEngineFilesAnArchivesMembersLosesNone) {
    enum class StopAt { LastThreatText, FilingUnderWay };
    struct Case {
        const char* name;
        bool flash;
        int members;
        bool held;
        StopAt stop;
        bool singlePath = false;  // the Explorer entry's scan: the queue and a report
    };
    const Case cases[] = {
        {"flash, 40, free", true, 40, false, StopAt::LastThreatText},
        {"flash, 40, held", true, 40, true, StopAt::LastThreatText},
        {"flash, 40, free, stop while the flashes run", true, 40, false, StopAt::FilingUnderWay},
        {"no flash, 20000, free", false, 20000, false, StopAt::LastThreatText},
        {"no flash, 20000, held", false, 20000, true, StopAt::LastThreatText},
        {"no flash, 20000, held, a single path", false, 20000, true, StopAt::LastThreatText, true},
    };
    const std::filesystem::path reports = program_ / L"Reports" / L"EXP";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wchar_t* table = c.singlePath ? L"MALQUEUE" : L"AVSCAN";
        ClearDetectionRows(program_.path(), table);
        std::filesystem::remove_all(reports);
        std::filesystem::create_directories(reports);
        settings_.SetDword(L"AppEffects", c.flash ? 1 : 0);
        TempFolder data;
        // Past the byte patterns' size, the archive is read for its members;
        // the padding comes first, so nothing is scanned after the last threat.
        ZipWriter zip;
        zip.AddStored("pad", std::string(40000, 'p'));
        for (int i = 0; i < c.members; ++i) zip.AddStored("m" + std::to_string(i) + ".com", TestFileBytes());
        const std::wstring archive = data.WriteFile(L"members.zip", zip.Build()).wstring();
        ResetScanParams();
        if (c.singlePath) {
            ASSERT_TRUE(HookWindow(button_.handle(), true, &display_));
            app::SetupPathScan(CurrentScan().params, data.wpath() + L"\\");
        } else {
            ASSERT_TRUE(HookWindow(button_.handle(), false, &display_));
            AdvancedScanChoices choices;
            choices.scanAllExtensions = true;
            choices.scanArchives = true;
            app::SetupAdvancedScan(CurrentScan().params, data.wpath() + L"\\", choices, ScanPresetSources());
        }

        std::optional<ThreatDatabaseLock> held;
        if (c.held) held.emplace(program_.path());
        int threatMessages = 0;
        bool filing = false, stopped = false;
        display_.onThreat = [&] {
            if (++threatMessages < c.members) return;
            if (c.stop == StopAt::FilingUnderWay) filing = true;
            else if (!std::exchange(stopped, true)) RequestEngineStop();
        };
        // Whatever the engine sends after the last threat text belongs to the
        // filing: the counters it asks with, or a name it could not write.
        const auto stopOnceFiling = [&] {
            if (filing && !std::exchange(stopped, true)) RequestEngineStop();
        };
        display_.onCounts = stopOnceFiling;
        display_.onObject = [&](const std::wstring&) { stopOnceFiling(); };
        ASSERT_TRUE(StartEngineScan(program_.path().wstring(), engine_, HookedWnd()));
        EngineStopProgress progress = EngineStopProgress::StillRunning;
        // An engine that ends, asked or not, is seen by the call itself: a
        // second look at it could find it ended between the two.
        while ((progress = FinishOrTerminateEngineStop(engine_)) == EngineStopProgress::StillRunning) {
            PumpPendingMessages();
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
        held.reset();
        display_.onThreat = nullptr;
        display_.onCounts = nullptr;
        display_.onObject = nullptr;
        ASSERT_TRUE(stopped) << "the engine never asked the window while it filed the members";
        EXPECT_EQ(progress, EngineStopProgress::EndedByItself) << "the window had to end the engine";
        EXPECT_EQ(threatMessages, c.members);
        EXPECT_EQ(CurrentScan().params.ThreatsDetected, c.members);

        // Each member once: a row, or a name in the window's list of those not written.
        std::map<std::wstring, int> seen;
        for (const DetectionRow& row : ReadDetectionRows(program_.path(), table)) {
            const size_t member = row.path.find(L"^^^");
            ++seen[member == std::wstring::npos ? row.path : row.path.substr(member + 3)];
        }
        const std::wstring shown = archive + L" - ";
        for (const std::wstring& text : CurrentScan().params.NotStoredDetections) {
            const size_t at = text.find(shown);
            const size_t end = text.rfind(L" (EICAR.Test.File)");
            ++seen[at == std::wstring::npos || end == std::wstring::npos
                       ? text
                       : text.substr(at + shown.size(), end - at - shown.size())];
        }
        int once = 0;
        for (int i = 0; i < c.members; ++i) once += seen[L"m" + std::to_wstring(i) + L".com"] == 1 ? 1 : 0;
        EXPECT_EQ(once, c.members) << "members lost or filed twice";
        EXPECT_EQ(seen.size(), static_cast<size_t>(c.members)) << "a row or a name of something else";
        if (c.held) EXPECT_EQ(CurrentScan().params.DetectionsNotStored, c.members);
        else EXPECT_EQ(CurrentScan().params.DetectionsNotStored, 0) << "a free database took every row";
        if (!c.singlePath) continue;
        std::vector<std::filesystem::path> written;
        for (const auto& entry : std::filesystem::directory_iterator(reports)) written.push_back(entry.path());
        ASSERT_EQ(written.size(), 1u) << "no report of the scan";
        const std::string report = ReadWholeFile(written[0]);
        const std::string named = std::string(archive.begin(), archive.end()) + " - ";
        const std::string threat = " (EICAR.Test.File)";
        std::set<std::string> inReport;
        for (size_t at = report.find(named); at != std::string::npos; at = report.find(named, at + 1)) {
            const size_t member = at + named.size();
            const size_t end = report.find(threat, member);
            if (end != std::string::npos && report.find('\n', member) > end)
                inReport.insert(report.substr(member, end - member));
        }
        EXPECT_EQ(inReport.size(), static_cast<size_t>(c.members)) << "members the report does not name";
    }
    ASSERT_TRUE(HookWindow(button_.handle(), false, &display_));
}

// The context-menu road: a single-path scan on the scan window's hook files
// its detections in the queue, where removal takes them out again.
TEST_F(EngineScanThroughTheHook, SinglePathScanFillsTheQueueThroughTheScanWindow) {
    MakeFiles(2, 2);
    ASSERT_TRUE(HookWindow(button_.handle(), true, &display_));
    app::SetupPathScan(CurrentScan().params, data_.wpath() + L"\\");
    ASSERT_TRUE(StartEngineScan(program_.path().wstring(), engine_, HookedWnd()));
    ASSERT_TRUE(WaitForEngineEnd());
    EXPECT_EQ(CurrentScan().params.ScanState, kScanFinished);
    EXPECT_TRUE(display_.barShown);
    EXPECT_EQ(display_.barValue, 992);  // never "full" before the scan window closes
    EXPECT_TRUE(display_.objects.empty());
    EXPECT_EQ(display_.threats, 2);
    EXPECT_TRUE(ReadDetectionRows(program_.path(), L"AVSCAN").empty());
    ASSERT_EQ(ReadDetectionRows(program_.path(), L"MALQUEUE").size(), 2u);

    db::DbAccess db;
    ASSERT_TRUE(db.OpenDatabase2((program_ / L"trtexp.sys").wstring(), L"", L"KWDvirlx4"));
    classification::MalwareTypeTable types;
    ThreatActions actions(db, program_.path().wstring(), KeyText, types);
    HiddenListWindow window;
    ListViewControl list(window.list());
    actions.FillThreatList(list, ThreatSource::Queue);
    ASSERT_EQ(list.Count(), 2);
    (void)actions.TakeActionOnThreats(list, false, true, true, true);
    EXPECT_TRUE(ReadDetectionRows(program_.path(), L"MALQUEUE").empty());
    EXPECT_FALSE(std::filesystem::exists(data_.path() / L"sub" / L"threat0.com"));
    EXPECT_FALSE(std::filesystem::exists(data_.path() / L"sub" / L"threat1.com"));
    EXPECT_TRUE(std::filesystem::exists(data_.path() / L"clean0.txt"));
}

// A folder whose name the ANSI code page lacks is handed to the engine by its
// short name, so the scan still covers it.
TEST_F(EngineScanThroughTheHook, FolderOutsideTheCodePageIsScannedByItsShortName) {
    const std::wstring folder = data_.wpath() + L"\\\u0436\u0436\u0436 \u4e2d\u6587 folder";
    data_.WriteFile(L"\u0436\u0436\u0436 \u4e2d\u6587 folder\\threat.com", TestFileBytes());
    ASSERT_TRUE(WindowsAnsiCodec().ShortPath(folder + L"\\").has_value()) << "no short names on this volume";
    AdvancedScanChoices choices;
    choices.scanAllExtensions = true;
    app::SetupAdvancedScan(CurrentScan().params, folder + L"\\", choices, ScanPresetSources());
    ASSERT_TRUE(StartEngineScan(program_.path().wstring(), engine_, HookedWnd()));
    ASSERT_TRUE(WaitForEngineEnd());
    EXPECT_EQ(CurrentScan().params.ObjectsScanned, 1);
    EXPECT_EQ(CurrentScan().params.ThreatsDetected, 1);
}

// The single-path scan (the Explorer entry's) of an object whose name ends
// in a dot is started and scans exactly that object, with no twin beside
// it: a file "y.com.", and a folder named outside the code page, which goes
// to the engine by its short name.
TEST_F(EngineScanThroughTheHook, ASinglePathEndingInADotIsScannedAsItself) {
    const std::wstring file = data_.wpath() + L"\\y.com.";
    ASSERT_TRUE(WriteExactFile(file, TestFileBytes()));
    const std::wstring folder = data_.wpath() + L"\\\u0436\u0436 sub.";
    ASSERT_TRUE(MakeExactFolder(folder));
    ASSERT_TRUE(WriteExactFile(folder + L"\\threat.com", TestFileBytes()));
    for (const std::wstring& target : {file, folder + L"\\*.*"}) {
        SCOPED_TRACE(target.size());
        app::ResetScanParams();
        app::SetupPathScan(target);
        ASSERT_TRUE(StartEngineScan(program_.path().wstring(), engine_, HookedWnd()));
        ASSERT_TRUE(WaitForEngineEnd());
        EXPECT_EQ(CurrentScan().params.ObjectsScanned, 1);
        EXPECT_EQ(CurrentScan().params.ThreatsDetected, 1);
    }
}

// The custom scan as the main window runs it after the dialog's go-ahead:
// the dialog's untouched options become the record, the request is built
// from the program's configuration, and the real engine finds the test file
// beside a clean one.
TEST_F(EngineScanThroughTheHook, CustomScanFromTheDialogDefaultsFindsTheTestFile) {
    data_.WriteFile(L"clean.txt", "nothing here");
    data_.WriteFile(L"threat.com", TestFileBytes());
    const AdvancedScanChoices choices = dialogs::AdvScanOptions{}.Choices();
    app::ResetScanParams();
    app::SetupAdvancedScan(data_.wpath() + L"\\", choices);
    ASSERT_TRUE(StartEngineScan(program_.path().wstring(), engine_, HookedWnd()));
    ASSERT_TRUE(WaitForEngineEnd());

    EXPECT_EQ(CurrentScan().params.ScanState, kScanFinished);
    EXPECT_GE(CurrentScan().params.ObjectsScanned, 2);
    EXPECT_EQ(CurrentScan().params.ThreatsDetected, 1);
    EXPECT_EQ(display_.threats, 1);
    const auto rows = ReadDetectionRows(program_.path(), L"AVSCAN");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, L"EICAR.Test.File");
    std::wstring path = rows[0].path;
    std::transform(path.begin(), path.end(), path.begin(), ::towlower);
    EXPECT_NE(path.find(L"threat.com"), std::wstring::npos) << rows[0].path;
    EXPECT_TRUE(std::filesystem::exists(data_.path() / L"clean.txt"));
}

// A detection whose row the database refused (a test fault) leaves the
// first scan not fully scanned; a clean second scan started through the
// same hooked window, with nothing reset between, starts from nothing of it
// and ends completed.
TEST_F(EngineScanThroughTheHook, ADetectionNotWrittenIsNotCarriedIntoTheNextScan) {
    const std::wstring threat = data_.wpath() + L"\\threat.com";
    data_.WriteFile(L"threat.com", TestFileBytes());
    {
        const ScopedEnvironmentValue fault(L"VELTRANE_TEST_FAULT", L"threat-row-refuse:" + threat);
        PrepareCustomScan();
        ASSERT_TRUE(StartEngineScan(program_.path().wstring(), engine_, HookedWnd()));
        ASSERT_TRUE(WaitForEngineEnd());
    }
    ASSERT_EQ(CurrentScan().params.ScanState, kScanFinished);
    ASSERT_EQ(CurrentScan().params.DetectionsNotStored, 1);
    EXPECT_EQ(DetectionsNotListed(CurrentScan().params), 1);
    ASSERT_EQ(CurrentScan().params.NotStoredDetections.size(), 1u);
    EXPECT_NE(CurrentScan().params.NotStoredDetections[0].find(threat + L" ("), std::wstring::npos);
    EXPECT_TRUE(CurrentScan().params.NotScannedObjects.empty());
    EXPECT_TRUE(NotFullyScanned(CurrentScan().params));

    TempFolder clean;
    clean.WriteFile(L"clean.txt", "nothing here");
    AdvancedScanChoices choices;
    choices.scanAllExtensions = true;
    app::SetupAdvancedScan(CurrentScan().params, clean.wpath() + L"\\", choices, ScanPresetSources());
    ASSERT_TRUE(StartEngineScan(program_.path().wstring(), engine_, HookedWnd()));
    ASSERT_TRUE(WaitForEngineEnd());
    EXPECT_EQ(CurrentScan().params.ScanState, kScanFinished);
    EXPECT_EQ(CurrentScan().params.ThreatsDetected, 0);
    EXPECT_EQ(CurrentScan().params.DetectionsNotStored, 0);
    EXPECT_EQ(DetectionsNotListed(CurrentScan().params), 0);
    EXPECT_TRUE(CurrentScan().params.NotStoredDetections.empty());
    EXPECT_FALSE(NotFullyScanned(CurrentScan().params));
}

}  // namespace
