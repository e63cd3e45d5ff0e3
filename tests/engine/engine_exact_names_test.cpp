// Names a plain path would rewrite, with the real engine: any program can
// make files and folders whose names end in a dot or blank, and a plain open
// of "evil.com." reaches "evil.com" (another file, or none). The scan reads
// every file, archive and folder under the name the listing gave and files
// it under that name; names a plain path takes for a device are quarantined
// as themselves. And a listed file that cannot be opened is passed by only
// when it is truly gone.
#include "tests/engine/engine_fixture.h"
#include "tests/receiver/detection_rows.h"
#include "tests/rtprotect/spare_drive.h"
#include "tests/rundak/rar_writer.h"
#include "tests/support/exact_names.h"
#include "tests/zelvor/zip_writer.h"

#include "outside/fileactions/file_actions.h"

#include <map>
#include <set>

using namespace veltrane;
using namespace veltrane::testing;

namespace {

// The industry's standard test file, assembled so this source is not one.
std::string TestFileBytes() {
    return std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$") + "EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";
}

class EngineExactNames : public EngineProcessTest {
protected:
    void SetUp() override {
        ClearDetectionRows(program_.path(), L"AVSCAN");
        ClearDetectionRows(program_.path(), L"MALQUEUE");
        folder_ = data_.wpath() + L"\\";
    }

    std::wstring folder_;
};

TEST_F(EngineExactNames, FilesAndFoldersEndingInADotOrBlankAreScannedAndFiledAsThemselves) {
    for (const wchar_t* name : {L"evil.com ", L"evil2.com.", L"twin.com."})
        ASSERT_TRUE(WriteExactFile(folder_ + name, TestFileBytes())) << name;
    // The clean twin a plain open of "twin.com." would read in its place.
    data_.WriteFile(L"twin.com", "a clean program");
    ASSERT_TRUE(MakeExactFolder(folder_ + L"sub."));
    ASSERT_TRUE(WriteExactFile(folder_ + L"sub.\\run.com", TestFileBytes()));

    EngineReceiver receiver;
    ASSERT_TRUE(receiver.WriteRequest(FolderRequest(data_.path())));
    ASSERT_TRUE(receiver.RunEngine(engine(), 60000));
    EXPECT_TRUE(receiver.finished());

    EXPECT_EQ(FiledPaths(), (std::set<std::wstring>{folder_ + L"evil.com ", folder_ + L"evil2.com.",
                                                  folder_ + L"twin.com.", folder_ + L"sub.\\run.com"}));
    EXPECT_EQ(receiver.LastCounters(), std::make_pair(5, 4));
    EXPECT_EQ(receiver.CountTexts(protocol::kTextThreatDetected), 4);
    EXPECT_TRUE(NotScanned(receiver).empty());
}

// A single target (the context menu's scan of one object) is scanned under
// exactly the name it is given: "z.com " is not its clean twin "z.com", a
// folder "sub " is not "sub". A target with blanks around it, as a caller
// that quotes loosely writes it, still scans what exists.
TEST_F(EngineExactNames, ASingleTargetIsScannedUnderItsOwnName) {
    ASSERT_TRUE(WriteExactFile(folder_ + L"z.com ", TestFileBytes()));
    data_.WriteFile(L"z.com", "a clean program");
    ASSERT_TRUE(WriteExactFile(folder_ + L"y.com.", TestFileBytes()));
    ASSERT_TRUE(MakeExactFolder(folder_ + L"sub "));
    ASSERT_TRUE(WriteExactFile(folder_ + L"sub \\run.com", TestFileBytes()));
    data_.WriteFile(L"sub\\clean.com", "a clean program");
    data_.WriteFile(L"w.com", TestFileBytes());
    const struct {
        std::wstring target;
        std::wstring filed;
    } cases[] = {
        {folder_ + L"z.com ", folder_ + L"z.com "},
        {folder_ + L"y.com.", folder_ + L"y.com."},
        {folder_ + L"sub \\*.*", folder_ + L"sub \\run.com"},
        {L"  " + folder_ + L"w.com  ", folder_ + L"w.com"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.target.begin(), c.target.end()));
        ClearDetectionRows(program_.path(), L"MALQUEUE");
        ScanRequest request = FolderRequest(data_.path());
        request.Targets = std::string(c.target.begin(), c.target.end());
        request.Extensions = "RTP";  // the context menu's single-path scan
        EngineReceiver receiver;
        ASSERT_TRUE(receiver.WriteRequest(request));
        ASSERT_TRUE(receiver.RunEngine(engine(), 60000));
        EXPECT_TRUE(receiver.finished());
        EXPECT_EQ(FiledPaths(L"MALQUEUE"), std::set<std::wstring>{c.filed});
        EXPECT_TRUE(NotScanned(receiver).empty());
    }
}

// The archive libraries open the archive the scan read, not its plain twin:
// the members of archives in a folder "arc." are scanned and filed behind
// the archive's own path, though a folder "arc" holds a clean "pack.zip".
TEST_F(EngineExactNames, ArchivesInAFolderEndingInADotAreScannedInside) {
    // Larger than the byte-pattern test reads, so only the members can match.
    const std::string padding(40000, 'p');
    const std::string zip = ZipWriter().AddDeflated("test.com", TestFileBytes()).AddStored("pad", padding).Build();
    const auto rar = rundak::testing::WriteRar4({{u"test.com", TestFileBytes()}, {u"pad", padding}});
    ASSERT_TRUE(MakeExactFolder(folder_ + L"arc."));
    ASSERT_TRUE(WriteExactFile(folder_ + L"arc.\\pack.zip", zip));
    ASSERT_TRUE(WriteExactFile(folder_ + L"arc.\\box.rar", std::string(rar.begin(), rar.end())));
    data_.WriteFile(L"arc\\pack.zip", ZipWriter().AddStored("readme.txt", "clean").Build());

    ScanRequest request = FolderRequest(data_.path());
    request.header.ScanArchives = kRecordTrue;
    EngineReceiver receiver;
    ASSERT_TRUE(receiver.WriteRequest(request));
    ASSERT_TRUE(receiver.RunEngine(engine(), 60000));
    EXPECT_TRUE(receiver.finished());

    EXPECT_EQ(FiledPaths(), (std::set<std::wstring>{folder_ + L"arc.\\pack.zip^^^test.com",
                                                  folder_ + L"arc.\\box.rar^^^test.com"}));
    EXPECT_TRUE(NotScanned(receiver).empty());
}

// Names a plain path takes for a device ("nul.com" opens NUL): with
// quarantine set, each detected file leaves its folder for a verified copy
// in the quarantine that names it, and the clean file beside them stays.
TEST_F(EngineExactNames, DeviceNamesAreQuarantinedAsThemselves) {
    settings_.SetEngineDefaults(/*autoClean=*/false, /*quarantine=*/true);
    std::map<std::wstring, std::string> detected;  // each file, with its bytes
    for (const wchar_t* name : {L"nul.com", L"CON", L"aux.exe", L"COM1.com", L"con.", L"lpt1.zip"})
        detected[folder_ + name] = TestFileBytes();
    // An archive of such a name: its member is found in it, and the action takes the archive.
    const std::wstring archive = folder_ + L"prn.zip";
    detected[archive] = ZipWriter().AddDeflated("test.com", TestFileBytes()).Build();
    for (const auto& [file, bytes] : detected) ASSERT_TRUE(WriteExactFile(file, bytes)) << file;
    data_.WriteFile(L"plain.com", "a clean program");

    ScanRequest request = FolderRequest(data_.path());
    request.header.ScanArchives = kRecordTrue;
    EngineReceiver receiver;
    ASSERT_TRUE(receiver.WriteRequest(request));
    ASSERT_TRUE(receiver.RunEngine(engine(), 60000));
    EXPECT_TRUE(receiver.finished());

    std::map<std::wstring, std::wstring> actions, quarantined;
    for (const auto& row : ReadDetectionRows(program_.path(), L"AVSCAN")) actions[row.path] = row.action;
    for (const auto& [file, bytes] : detected) quarantined[file == archive ? file + L"^^^test.com" : file] = L"2";
    EXPECT_EQ(actions, quarantined);
    for (const auto& [file, bytes] : detected) EXPECT_EQ(ReadExactFile(file), std::nullopt) << file;
    EXPECT_EQ(ReadWholeFile(data_.path() / L"plain.com"), "a clean program");

    std::map<std::wstring, std::string> copies;
    for (const auto& entry : std::filesystem::directory_iterator(program_ / L"Quarantine")) {
        // Each copy is a file by its plain path too, never a device.
        EXPECT_EQ(PlainPathAsTheSystemTakesIt(entry.path().wstring()), entry.path().wstring());
        std::wstring original;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(FileActions::ReadQuarantineFile(entry.path().wstring(), original, bytes)) << entry.path();
        copies[original] = std::string(bytes.begin(), bytes.end());
    }
    EXPECT_EQ(copies, detected);
}

// Between the walk and the read (the engine holds at its hand-shake with the
// window, the walk done) the file goes, or its drive does. A deleted file is
// simply passed by; a file on a drive that no longer answers was not
// scanned and is named so, never passed as clean.
TEST_F(EngineExactNames, AListedFileThatCannotBeOpenedIsPassedByOnlyWhenItIsGone) {
    struct Case {
        const char* what;
        bool dropDrive;
        bool named;
    };
    for (const Case c : {Case{"file deleted", false, false}, Case{"drive gone", true, true}}) {
        SCOPED_TRACE(c.what);
        SpareDrive drive;
        ASSERT_TRUE(drive.mapped());
        const std::wstring file = drive.root() + L"listed.com";
        drive.folder().WriteFile(L"listed.com", TestFileBytes());

        EngineReceiver receiver;
        bool changed = false, dropped = false;
        receiver.onEvent = [&](EngineReceiver&, const EngineEvent& e) {
            if (changed || e.kind != EngineEvent::Text || e.code != protocol::kTextHandshake) return;
            changed = true;
            if (c.dropDrive)
                dropped = drive.Unmap();
            else
                DeleteFileW(file.c_str());
        };
        ASSERT_TRUE(receiver.WriteRequest(FolderRequest(drive.root().substr(0, 2))));
        ASSERT_TRUE(receiver.RunEngine(engine(), 60000));
        EXPECT_TRUE(changed);
        EXPECT_TRUE(receiver.finished());
        EXPECT_EQ(dropped, c.dropDrive);
        EXPECT_EQ(receiver.LastCounters(), std::make_pair(1, 0));
        EXPECT_EQ(NotScanned(receiver), c.named ? std::set<std::wstring>{file} : std::set<std::wstring>{});
    }
}

}  // namespace
