// An incremental update while real engines use the signature database: the
// update commits while real-time engines watch a drive and scan what is
// written there and an on-demand scan runs, and the engines go on scanning
// with the new rows.
#include "tests/updater/updater_fixture.h"

#include "outside/dbaccess/db_access.h"
#include "outside/dbaccess/schema.h"
#include "outside/dbaccess/sql_text.h"
#include "tests/engine/pe_builder.h"
#include "tests/receiver/detection_rows.h"
#include "tests/receiver/engine_receiver.h"
#include "tests/rtprotect/spare_drive.h"
#include "tests/support/child_process.h"

#include <atomic>
#include <memory>
#include <set>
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

    void AddSignature(const std::string& section, const std::wstring& name) const {
        db::DbAccess db;
        ASSERT_TRUE(db.OpenDatabase2((program_ / L"System" / L"sigexf.db").wstring(), L"",
                                     db::schema::kSignaturePassword));
        const std::string hash = Md5Hex(PaddedSection(section));
        ASSERT_TRUE(db.AddRecord(L"VIRSIGS", L"SIGNATURE,HLEN,NAME",
                                 db::SqlValueList({std::wstring(hash.begin(), hash.end()),
                                                   std::to_wstring(PaddedSection(section).size()), name})));
    }

    // Real-time reports naming the threat (each engine writes its own, while
    // the queue keeps one row per path), once there are count of them or
    // after the bound.
    size_t WaitForReports(const std::string& name, size_t count, DWORD boundMs) const {
        size_t found = 0;
        const DWORD start = GetTickCount();
        do {
            found = 0;
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(program_ / L"Reports" / L"RTP", error))
                found += ReadWholeFile(entry.path()).find(name) != std::string::npos;
            if (found >= count) break;
            Sleep(100);
        } while (GetTickCount() - start < boundMs);
        return found;
    }

    SpareDrive drive_;
};

TEST_F(UpdateBesideEngines, AnIncrementalUpdateCommitsWhileEnginesScan) {
    const std::string before = "known before the update " + std::string(600, 'b');
    const std::string after = "known after the update " + std::string(600, 'a');
    AddSignature(before, L"Win32.Before.Update");
    SetVersions({.dbVar = 5});
    server_.Control({{"db", "7"}});
    const std::string hash = Md5Hex(PaddedSection(after));
    server_.UpdateText("<updb><id>7</id><version>1.0.7</version><sigcount>1</sigcount><sigentry><type>0</type>"
                       "<action>0</action><size>" + std::to_string(PaddedSection(after).size()) + "</size><sig>" +
                       hash + ":Win32.After.Update</sig></sigentry></updb>");

    std::vector<std::unique_ptr<ChildProcess>> engines;
    const std::wstring drive = L"-Embedding " + std::to_wstring(towlower(drive_.letter()));
    for (int i = 0; i < kRealtimeEngines; ++i) {
        engines.push_back(std::make_unique<ChildProcess>(program_ / L"Engine.dll", drive));
        ASSERT_TRUE(engines.back()->started());
    }
    // A program is written each second until one is reported by every
    // engine: all of them watch the drive and have read the database.
    bool allWatching = false;
    for (int k = 0; k < 30 && !allWatching; ++k) {
        const std::string name = "\\first" + std::to_string(k) + ".exe";
        drive_.folder().WriteFile(L"first" + std::wstring(name.begin(), name.end()), BuildPeFile(before));
        allWatching = WaitForReports(name, kRealtimeEngines, 3000) == size_t{kRealtimeEngines};
    }
    ASSERT_TRUE(allWatching);

    // Work for every engine while the update runs: programs written to the
    // watched drive and an on-demand scan of a folder of programs.
    TempFolder programs;
    for (int i = 0; i < 300; ++i)
        programs.WriteFile(L"p" + std::to_wstring(i) + L".exe", BuildPeFile("program " + std::to_string(i)));
    std::atomic<bool> updating{true};
    std::thread writer([&] {
        for (int i = 0; updating; ++i) {
            drive_.folder().WriteFile(L"busy\\w" + std::to_wstring(i) + L".exe",
                                      BuildPeFile("written " + std::to_string(i)));
            Sleep(20);
        }
    });
    bool scanFinished = false;
    std::thread scan([&] {
        EngineReceiver receiver;
        ScanRequest request;
        request.header.ScanType = 2;
        request.header.LocationKind = 1;
        request.header.ScanAllExtensions = kRecordTrue;
        request.Targets = programs.path().string() + "\\*.*";
        if (!receiver.WriteRequest(request)) return;
        scanFinished = receiver.RunEngine(program_ / L"Engine.dll", 120000) && receiver.finished();
    });
    Sleep(300);

    RunUpdater(L"--execupdb");
    updating = false;
    writer.join();
    scan.join();

    EXPECT_EQ(StatusSequence(), (std::vector<int>{1, 31, 25, 90, 91, 99}));
    EXPECT_EQ(SignatureRows().count(hash), 1u);
    EXPECT_TRUE(scanFinished);
    // The engines are still there and scan with the new rows.
    for (const auto& engine : engines) EXPECT_TRUE(engine->Running());
    drive_.folder().WriteFile(L"later\\tool.exe", BuildPeFile(after));
    EXPECT_EQ(WaitForReports("Win32.After.Update", kRealtimeEngines, 30000), size_t{kRealtimeEngines});
}

}  // namespace
}  // namespace veltrane::testing
