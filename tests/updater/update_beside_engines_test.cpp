// An incremental update while real engines use the signature database: it
// commits while real-time engines guard a drive and an on-demand scan waits
// in a pause, and the scan then goes on with the new rows.
#include "tests/updater/updater_fixture.h"

#include "tests/engine/pe_builder.h"
#include "tests/receiver/detection_rows.h"
#include "tests/receiver/engine_receiver.h"
#include "tests/rtprotect/spare_drive.h"
#include "tests/support/child_process.h"

#include <atomic>
#include <memory>
#include <thread>

namespace veltrane::testing {
namespace {

constexpr int kRealtimeEngines = 8;

class UpdateBesideEngines : public UpdaterFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(drive_.mapped());
        for (const wchar_t* entry : {L"Engine.dll", L"trtexp.sys", L"Locales", L"Reports"})
            std::filesystem::copy(StagedProgramFolder() / entry, program_ / entry,
                                  std::filesystem::copy_options::recursive);
        settings_.SetEngineDefaults();
        ClearDetectionRows(program_.path(), L"MALQUEUE");
        ClearDetectionRows(program_.path(), L"AVSCAN");
    }

    SpareDrive drive_;
};

TEST_F(UpdateBesideEngines, AnIncrementalUpdateCommitsWhileEnginesScan) {
    const std::string after = "known after the update " + std::string(600, 'a');
    SetVersions({.dbVar = 5});
    server_.Control({{"db", "7"}});
    const std::string hash = Md5Hex(PaddedSection(after));
    server_.UpdateText("<updb><id>7</id><version>1.0.7</version><sigcount>1</sigcount><sigentry><type>0</type>"
                       "<action>0</action><size>" + std::to_string(PaddedSection(after).size()) + "</size><sig>" +
                       hash + ":Win32.After.Update</sig></sigentry></updb>");

    // Real-time engines that have opened the databases (each makes its work
    // folder's lock first, so they are waited for by their locks).
    std::vector<std::unique_ptr<ChildProcess>> engines;
    const std::wstring drive = L"-Embedding " + std::to_wstring(towlower(drive_.letter()));
    for (int i = 0; i < kRealtimeEngines; ++i) {
        engines.push_back(std::make_unique<ChildProcess>(program_ / L"Engine.dll", drive));
        ASSERT_TRUE(engines.back()->started());
    }
    const auto workFolder =
        windows_.path() / L"Temp" / (L"___avtemparch017" + std::to_wstring(int(towupper(drive_.letter()))));
    size_t locks = 0;
    for (int i = 0; i < 300 && locks < size_t{kRealtimeEngines}; ++i) {
        Sleep(100);
        locks = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(workFolder, error))
            locks += entry.path().extension() == L".lock";
    }
    ASSERT_EQ(locks, size_t{kRealtimeEngines});

    // An on-demand scan paused at its first file, its databases open. Its
    // second folder holds a program only the update's row detects; it is
    // scanned after the scan resumes.
    TempFolder first, second;
    for (int i = 0; i < 300; ++i)
        first.WriteFile(L"p" + std::to_wstring(i) + L".exe", BuildPeFile("program " + std::to_string(i)));
    const auto later = second.WriteFile(L"later.exe", BuildPeFile(after));
    std::atomic<bool> paused{false}, resume{false};
    std::vector<std::wstring> detected;
    bool scanFinished = false;
    std::thread scan([&] {
        EngineReceiver receiver;
        ScanRequest request;
        request.header.ScanType = 2;
        request.header.LocationKind = 0;
        request.header.ScanAllExtensions = kRecordTrue;
        request.Targets = first.path().string() + "\\*.*|" + second.path().string() + "\\*.*|";
        receiver.onEvent = [&](EngineReceiver& r, const EngineEvent& e) {
            if (resume) {
                r.controlWord = protocol::ScanCmdResume;
            } else if (e.kind == EngineEvent::Counters && e.code >= 1) {
                r.controlWord = protocol::ScanCmdPause;
            } else if (r.controlWord == protocol::ScanCmdPause && e.kind == EngineEvent::Text &&
                       e.text == protocol::kIdleText) {
                paused = true;  // the pause loop's own progress
            }
        };
        if (!receiver.WriteRequest(request)) return;
        scanFinished = receiver.RunEngine(program_ / L"Engine.dll", 120000) && receiver.finished();
    });
    for (int i = 0; i < 600 && !paused; ++i) Sleep(100);
    EXPECT_TRUE(paused);

    RunUpdater(L"--execupdb");
    EXPECT_EQ(StatusSequence(), (std::vector<int>{1, 31, 25, 90, 91, 99}));
    EXPECT_EQ(SignatureRows().count(hash), 1u);

    // The engines go on, and scan with the new row.
    resume = true;
    scan.join();
    EXPECT_TRUE(scanFinished);
    const auto rows = ReadDetectionRows(program_.path(), L"AVSCAN");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].path, later.wstring());
    EXPECT_EQ(rows[0].name, L"Win32.After.Update");
    for (const auto& engine : engines) EXPECT_TRUE(engine->Running());
}

}  // namespace
}  // namespace veltrane::testing
