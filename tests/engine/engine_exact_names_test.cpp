// Names a plain path would rewrite, with the real engine: any program can
// make files and folders whose names end in a dot or blank, and a plain open
// of "evil.com." reaches "evil.com" (another file, or none). The scan reads
// every file, archive and folder under the name the listing gave and files
// it under that name.
#include "tests/engine/engine_fixture.h"
#include "tests/receiver/detection_rows.h"
#include "tests/rundak/rar_writer.h"
#include "tests/support/exact_names.h"
#include "tests/zelvor/zip_writer.h"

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

    std::set<std::wstring> RowPaths() const {
        std::set<std::wstring> paths;
        for (const auto& row : ReadDetectionRows(program_.path(), L"AVSCAN")) paths.insert(row.path);
        return paths;
    }

    static std::set<std::wstring> NotScanned(const EngineReceiver& receiver) {
        std::set<std::wstring> texts;
        for (const auto& e : receiver.events())
            if (e.kind == EngineEvent::Text && e.code == protocol::kTextNotScanned) texts.insert(e.text);
        return texts;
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

    EXPECT_EQ(RowPaths(), (std::set<std::wstring>{folder_ + L"evil.com ", folder_ + L"evil2.com.",
                                                  folder_ + L"twin.com.", folder_ + L"sub.\\run.com"}));
    EXPECT_EQ(receiver.LastCounters(), std::make_pair(5, 4));
    EXPECT_EQ(receiver.CountTexts(protocol::kTextThreatDetected), 4);
    EXPECT_TRUE(NotScanned(receiver).empty());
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

    EXPECT_EQ(RowPaths(), (std::set<std::wstring>{folder_ + L"arc.\\pack.zip^^^test.com",
                                                  folder_ + L"arc.\\box.rar^^^test.com"}));
    EXPECT_TRUE(NotScanned(receiver).empty());
}

}  // namespace
