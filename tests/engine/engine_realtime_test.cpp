// Real-time protection with the real engine on a spare drive: files written
// after the engine started are scanned and filed in the threat queue.
#include "tests/engine/engine_fixture.h"
#include "tests/engine/pe_builder.h"
#include "tests/receiver/detection_rows.h"
#include "tests/rtprotect/spare_drive.h"
#include "tests/support/child_process.h"

#include "outside/dbaccess/db_access.h"
#include "outside/dbaccess/sql_text.h"

#include <set>

using namespace veltrane;
using namespace veltrane::testing;

namespace {

std::string TestFileBytes() {
    return std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$") + "EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";
}

class EngineRealtime : public EngineProcessTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(drive_.mapped());
        ClearDetectionRows(program_.path(), L"MALQUEUE");
    }

    std::unique_ptr<ChildProcess> StartEngine() {
        const int code = towlower(drive_.letter());
        auto engine = std::make_unique<ChildProcess>(this->engine(), L"-Embedding " + std::to_wstring(code));
        // The work folder appears just before the watch starts.
        const auto workFolder =
            windowsFolder() / L"Temp" / (L"___avtemparch017" + std::to_wstring(int(towupper(drive_.letter()))));
        for (int i = 0; i < 200 && !std::filesystem::exists(workFolder); ++i) PumpMessagesFor(25);
        PumpMessagesFor(300);
        return engine;
    }

    // Polls the queue until it holds at least count rows or the bound passes.
    std::vector<DetectionRow> WaitForRows(size_t count, DWORD boundMs) {
        std::vector<DetectionRow> rows;
        const DWORD start = GetTickCount();
        do {
            rows = ReadDetectionRows(program_.path(), L"MALQUEUE");
            if (rows.size() >= count) break;
            PumpMessagesFor(50);
        } while (GetTickCount() - start < boundMs);
        return rows;
    }

    // A signature row for the executable section holding `section`.
    void AddSectionSignature(const std::string& section, const std::wstring& name) {
        db::DbAccess db;
        ASSERT_TRUE(db.OpenDatabase2((program_ / L"System" / L"sigexf.db").wstring(), L"", L"KWDlutbar"));
        const std::string hash = Md5Hex(PaddedSection(section));
        ASSERT_TRUE(db.AddRecord(L"VIRSIGS", L"SIGNATURE,HLEN,NAME",
                                 db::SqlValueList({std::wstring(hash.begin(), hash.end()),
                                                   std::to_wstring(PaddedSection(section).size()), name})));
    }

    SpareDrive drive_;
};

TEST_F(EngineRealtime, FilesWrittenAfterTheStartAreScannedAndFiled) {
    const std::string section = "real-time section " + std::string(700, 'r');
    ASSERT_NO_FATAL_FAILURE(AddSectionSignature(section, L"Win32.Realtime.Test"));
    const auto engine = StartEngine();
    const DWORD written = GetTickCount();
    drive_.folder().WriteFile(L"dropped\\test.com", TestFileBytes());
    drive_.folder().WriteFile(L"dropped\\tool.exe", BuildPeFile(section));
    drive_.folder().WriteFile(L"dropped\\clean.txt", "harmless");
    const auto rows = WaitForRows(2, 20000);
    const DWORD elapsed = GetTickCount() - written;
    ASSERT_EQ(rows.size(), 2u);
    std::set<std::wstring> names;
    for (const auto& row : rows) {
        names.insert(row.name);
        EXPECT_EQ(row.action, L"0");
        EXPECT_EQ(row.path.substr(0, 3), drive_.root());
    }
    EXPECT_EQ(names, (std::set<std::wstring>{L"EICAR.Test.File", L"Win32.Realtime.Test"}));
    std::printf("real-time: write to filed rows took %lu ms\n", static_cast<unsigned long>(elapsed));
    // Each detection is reported in its own real-time report.
    size_t reports = 0;
    for (const auto& entry : std::filesystem::directory_iterator(program_ / L"Reports" / L"RTP"))
        reports += entry.path().wstring().ends_with(L"(RTP).log");
    EXPECT_EQ(reports, 2u);
    EXPECT_TRUE(engine->Running());
}

TEST_F(EngineRealtime, QuarantineModeActsOnTheFileAndFilesTheOutcome) {
    settings_.SetEngineDefaults(/*autoClean=*/false, /*quarantine=*/true);
    const auto engine = StartEngine();
    const auto file = drive_.folder().WriteFile(L"q\\test.com", TestFileBytes());
    const auto rows = WaitForRows(1, 20000);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].action, L"2");
    EXPECT_FALSE(std::filesystem::exists(file));
}

// The size limits hold in real-time mode too: a program above 512 MiB is not
// scanned, the same program of ordinary size is.
TEST_F(EngineRealtime, FilesAboveTheSizeLimitAreLeftOut) {
    const std::string section = "real-time size limit " + std::string(700, 's');
    ASSERT_NO_FATAL_FAILURE(AddSectionSignature(section, L"Win32.Size.Test"));
    const auto engine = StartEngine();
    const auto big = drive_.folder().WriteFile(L"big\\large.exe", BuildPeFile(section));
    {
        // Grown with a hole: no disk space is used for the zeros.
        HANDLE file = CreateFileW(big.wstring().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        LARGE_INTEGER size;
        size.QuadPart = 536870912LL + 4096;
        EXPECT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file));
        CloseHandle(file);
    }
    drive_.folder().WriteFile(L"big\\small.exe", BuildPeFile(section));
    ASSERT_EQ(WaitForRows(1, 20000).size(), 1u);
    PumpMessagesFor(2500);  // two more ticks for the large one
    const auto rows = ReadDetectionRows(program_.path(), L"MALQUEUE");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].path, drive_.root() + L"big\\small.exe");
}

// A file its writer still holds without read sharing cannot be scanned at
// the tick after the write; it is tried again until its writer lets go.
TEST_F(EngineRealtime, AFileLockedByItsWriterIsScannedOnceReleased) {
    const auto engine = StartEngine();
    const auto path = drive_.folder().path() / L"locked.com";
    HANDLE file = CreateFileW(path.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const std::string bytes = TestFileBytes();
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    PumpMessagesFor(2500);  // two ticks while the writer holds it
    CloseHandle(file);
    const auto rows = WaitForRows(1, 20000);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].path, drive_.root() + L"locked.com");
}

TEST_F(EngineRealtime, EveryFileOfABurstIsScanned) {
    const auto engine = StartEngine();
    constexpr int kFiles = 2000;
    for (int i = 0; i < kFiles; ++i)
        drive_.folder().WriteFile(L"burst\\f" + std::to_wstring(i) + L".com", TestFileBytes());
    const auto rows = WaitForRows(kFiles, 180000);
    EXPECT_EQ(rows.size(), static_cast<size_t>(kFiles));
    std::set<std::wstring> paths;
    for (const auto& row : rows) paths.insert(row.path);
    EXPECT_EQ(paths.size(), static_cast<size_t>(kFiles));
}

}  // namespace
