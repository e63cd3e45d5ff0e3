// Files other programs hold open, with the real engine: a file in use (an
// archive too, inside) is scanned as long as its holder lets others read
// it; one that cannot be read is named as not scanned (to the window, in the
// report), never passed as clean; and engines side by side neither lose
// detections nor remove each other's archive members.
#include "outside/dbaccess/db_access.h"
#include "tests/engine/engine_fixture.h"
#include "tests/receiver/detection_rows.h"
#include "tests/rundak/rar_writer.h"
#include "tests/zelvor/zip_writer.h"

#include "engine/detection/scan_file.h"
#include "libs/win32/scoped_handles.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

using namespace veltrane;
using namespace veltrane::testing;

namespace {

// The industry's standard test file, assembled so this source is not one.
std::string TestFileBytes() {
    return std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$") + "EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";
}

win32::ScopedHandle Hold(const std::filesystem::path& file, DWORD access, DWORD share) {
    return win32::ScopedHandle(
        CreateFileW(file.wstring().c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

constexpr DWORD kFullSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class EngineFilesInUse : public EngineProcessTest {
protected:
    void SetUp() override {
        ClearDetectionRows(program_.path(), L"AVSCAN");
        ClearDetectionRows(program_.path(), L"MALQUEUE");
    }

    std::vector<std::wstring> Texts(const EngineReceiver& receiver, int32_t code) const {
        std::vector<std::wstring> texts;
        for (const auto& e : receiver.events())
            if (e.kind == EngineEvent::Text && e.code == code) texts.push_back(e.text);
        return texts;
    }
};

TEST_F(EngineFilesInUse, AFileHeldOpenWithSharingIsScannedAndOneWithoutIsNamedAsNotScanned) {
    const auto shared = data_.WriteFile(L"open document.com", TestFileBytes());
    const auto locked = data_.WriteFile(L"locked.com", TestFileBytes());
    const auto sharedHolder = Hold(shared, GENERIC_READ | GENERIC_WRITE, kFullSharing);
    const auto lockedHolder = Hold(locked, GENERIC_READ, 0);
    ASSERT_TRUE(sharedHolder);
    ASSERT_TRUE(lockedHolder);

    EngineReceiver receiver;
    ASSERT_TRUE(receiver.WriteRequest(FolderRequest(data_.path())));
    ASSERT_TRUE(receiver.RunEngine(engine(), 60000));
    EXPECT_TRUE(receiver.finished());

    const auto rows = ReadDetectionRows(program_.path(), L"AVSCAN");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].path, shared.wstring());
    EXPECT_EQ(receiver.CountTexts(protocol::kTextThreatDetected), 1);
    EXPECT_EQ(Texts(receiver, protocol::kTextNotScanned), std::vector<std::wstring>{locked.wstring()});
}

// A download or a copy holds its archive open for writing and shares reads:
// the archive is scanned as the plain file is, its members' detections
// filed, ZIP and RAR alike.
TEST_F(EngineFilesInUse, ArchivesHeldOpenForWritingAreScannedInside) {
    // Larger than the byte-pattern test reads, so only the member can be found.
    const std::string padding(40000, 'p');
    const auto zip = data_.WriteFile(
        L"downloading.zip", ZipWriter().AddDeflated("test.com", TestFileBytes()).AddStored("pad", padding).Build());
    const auto rar = rundak::testing::WriteRar4({{u"test.com", TestFileBytes()}, {u"pad", padding}});
    const auto rarFile = data_.WriteFile(L"downloading.rar", std::string(rar.begin(), rar.end()));
    const auto zipWriter = Hold(zip, GENERIC_WRITE, FILE_SHARE_READ);
    const auto rarWriter = Hold(rarFile, GENERIC_WRITE, FILE_SHARE_READ);
    ASSERT_TRUE(zipWriter);
    ASSERT_TRUE(rarWriter);

    ScanRequest request = FolderRequest(data_.path());
    request.header.ScanArchives = kRecordTrue;
    EngineReceiver receiver;
    ASSERT_TRUE(receiver.WriteRequest(request));
    ASSERT_TRUE(receiver.RunEngine(engine(), 60000));
    EXPECT_TRUE(receiver.finished());

    EXPECT_EQ(FiledPaths(), (std::set<std::wstring>{zip.wstring() + L"^^^test.com", rarFile.wstring() + L"^^^test.com"}));
    EXPECT_TRUE(Texts(receiver, protocol::kTextNotScanned).empty());
}

// A scan of one path (the context menu's) names the file in its report too.
TEST_F(EngineFilesInUse, TheSinglePathReportNamesAFileThatCouldNotBeRead) {
    const auto locked = data_.WriteFile(L"locked.com", TestFileBytes());
    const auto holder = Hold(locked, GENERIC_READ, 0);
    ASSERT_TRUE(holder);
    ScanRequest request = FolderRequest(data_.path());
    request.Extensions = "RTP";  // with every extension, as the main program asks

    EngineReceiver receiver;
    ASSERT_TRUE(receiver.WriteRequest(request));
    ASSERT_TRUE(receiver.RunEngine(engine(), 60000));
    EXPECT_EQ(receiver.CountTexts(protocol::kTextNotScanned), 1);

    const std::string report = SinglePathReportText();
    EXPECT_NE(report.find("Not scanned (in use or no access): " + locked.string()), std::string::npos) << report;
}

// While the engine has a file open, the program that wrote it may go on
// reading, writing and even deleting it.
TEST(ScanFileSharing, OtherProgramsKeepTheirAccessWhileAFileIsScanned) {
    TempFolder folder;
    const auto file = folder.WriteFile(L"busy.bin", std::string(8192, 'b'));
    engine::ScanFileAccess access;
    ASSERT_TRUE(access.StartFileAccess());
    ASSERT_TRUE(access.OpenScanFile(file.wstring()));
    EXPECT_TRUE(Hold(file, GENERIC_READ | GENERIC_WRITE, kFullSharing));
    EXPECT_TRUE(Hold(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE));
    EXPECT_EQ(access.View(0, 4).size(), 4u);
    EXPECT_TRUE(DeleteFileW(file.wstring().c_str()));
    access.CloseScanFile();
    EXPECT_FALSE(std::filesystem::exists(file));

    // One that is gone is not a file in use: nothing to name.
    EXPECT_FALSE(access.OpenScanFile(file.wstring()));
    EXPECT_TRUE(access.OpenFoundNoFile());
    const auto locked = folder.WriteFile(L"locked.bin", "x");
    const auto holder = Hold(locked, GENERIC_READ, 0);
    EXPECT_FALSE(access.OpenScanFile(locked.wstring()));
    EXPECT_FALSE(access.OpenFoundNoFile());
}

// Engines side by side share the work folder of their kind: an engine
// removes what ended engines left there, never the members of one that runs.
TEST_F(EngineFilesInUse, AnEngineRemovesOnlyWhatEndedEnginesLeftInTheWorkFolder) {
    const auto shared = windowsFolder() / L"Temp" / L"___avtemparch077";
    auto write = [&](const std::filesystem::path& relative, const char* text) {
        std::filesystem::create_directories((shared / relative).parent_path());
        std::ofstream(shared / relative, std::ios::binary) << text;
        return shared / relative;
    };
    const auto running = write(L"4000001\\0.tmp.scanobj", "a member another engine is scanning");
    const auto ended = write(L"4000002\\0.tmp.scanobj", "left by a killed engine");
    const auto loose = write(L"5.tmp.scanobj", "left by an older engine");
    // The running engine holds its lock as the engine does.
    const win32::ScopedHandle lock(CreateFileW((shared / L"4000001.lock").wstring().c_str(), GENERIC_WRITE,
                                               FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    ASSERT_TRUE(lock);
    data_.WriteFile(L"test.com", TestFileBytes());

    EngineReceiver receiver;
    ASSERT_TRUE(receiver.WriteRequest(FolderRequest(data_.path())));
    ASSERT_TRUE(receiver.RunEngine(engine(), 60000));
    EXPECT_TRUE(receiver.finished());
    EXPECT_EQ(receiver.CountTexts(protocol::kTextThreatDetected), 1);

    EXPECT_TRUE(std::filesystem::exists(running));
    EXPECT_FALSE(std::filesystem::exists(ended.parent_path()));
    EXPECT_FALSE(std::filesystem::exists(loose));
    // The engine's own folder and lock went with it.
    std::set<std::wstring> left;
    for (const auto& entry : std::filesystem::directory_iterator(shared)) left.insert(entry.path().filename().wstring());
    EXPECT_EQ(left, (std::set<std::wstring>{L"4000001", L"4000001.lock"}));
}

// Six engines on one folder at once: each files every detection, none loses
// one because another engine had the file open.
TEST_F(EngineFilesInUse, SixEnginesOnOneFolderFileEveryDetection) {
    constexpr int kFiles = 200, kEngines = 6;
    for (int i = 0; i < kFiles; ++i) data_.WriteFile(L"t" + std::to_wstring(i) + L".com", TestFileBytes());
    EngineReceiver requestWriter;
    ASSERT_TRUE(requestWriter.WriteRequest(FolderRequest(data_.path())));

    std::vector<int> detections(kEngines, -1), notScanned(kEngines, -1);
    std::vector<std::thread> scans;
    for (int n = 0; n < kEngines; ++n) {
        scans.emplace_back([&, n] {
            EngineReceiver receiver;  // its window belongs to this thread
            if (!receiver.RunEngine(engine(), 300000) || !receiver.finished()) return;
            detections[n] = receiver.CountTexts(protocol::kTextThreatDetected);
            notScanned[n] = receiver.CountTexts(protocol::kTextNotScanned);
        });
    }
    for (auto& scan : scans) scan.join();
    EXPECT_EQ(detections, std::vector<int>(kEngines, kFiles));
    EXPECT_EQ(notScanned, std::vector<int>(kEngines, 0));
    std::map<std::wstring, int> rowsPerPath;
    for (const auto& row : ReadDetectionRows(program_.path(), L"AVSCAN")) ++rowsPerPath[row.path];
    EXPECT_EQ(rowsPerPath.size(), static_cast<size_t>(kFiles));
    for (const auto& [path, count] : rowsPerPath) EXPECT_EQ(count, kEngines) << path;
}

}  // namespace
