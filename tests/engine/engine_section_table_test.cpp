// A program's section table with the real engine: no length of table hides a
// known section, and a program whose executable sections were not all hashed
// (too many of them, or one whose data runs past the end of the file) is
// named as not fully scanned, as a file and as an archive member, never
// passed as clean. A read that fails or comes short names the file too.
#include "outside/dbaccess/db_access.h"
#include "outside/dbaccess/sql_text.h"
#include "tests/detection/md5_reference.h"
#include "tests/detection/pe_image_builder.h"
#include "tests/engine/engine_fixture.h"
#include "tests/zelvor/zip_writer.h"

#include <set>

using namespace veltrane;
using namespace veltrane::testing;

namespace {

const std::vector<uint8_t> kKnownSection = SampleBytes(1024, 42);

std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A program whose table lists `entries` sections: the known one at
// `knownAt`, empty data entries elsewhere (as a tool adds them to a known
// program to push its table past a scanner's limit).
std::string LongTable(size_t entries, size_t knownAt) {
    PeImageLayout layout;
    layout.sections.resize(entries, Section("", kDataSection, {}));
    layout.sections[knownAt] = Section(".text", kCodeSection, kKnownSection);
    return AsText(BuildPeImage(layout));
}

// 511 small executable sections of its own before the known one.
std::string KnownAfter511CodeSections() {
    PeImageLayout layout;
    for (int i = 0; i < 511; ++i)
        layout.sections.push_back(Section("c" + std::to_string(i), kCodeSection, SampleBytes(16, uint8_t(i))));
    layout.sections.push_back(Section(".text", kCodeSection, kKnownSection));
    return AsText(BuildPeImage(layout));
}

// The known program with the end of its section cut off.
std::string KnownCutShort() {
    PeImageLayout layout;
    layout.sections = {Section(".text", kCodeSection, kKnownSection)};
    std::string program = AsText(BuildPeImage(layout));
    program.resize(program.size() - 100);
    return program;
}

// The known program with its section past the first sector (and, at 0x9000,
// too large for the byte patterns' whole read): the headers' read does not
// hold the section.
std::string KnownPastFirstSector() {
    PeImageLayout layout;
    layout.sections = {Section(".text", kCodeSection, kKnownSection, 0x9000)};
    return AsText(BuildPeImage(layout));
}

// The industry's standard test file, assembled so this source is not one.
std::string TestFileBytes() {
    return std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$") + "EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";
}

// Not a program: it begins as one, but the place its DOS header names for the
// PE header lies far in, where no PE header is.
std::string NotAProgramWithAFarHeader() {
    std::string bytes(40000, 'd');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    constexpr uint32_t kHeaderAt = 30000;
    for (int i = 0; i < 4; ++i) bytes[60 + i] = static_cast<char>(kHeaderAt >> (8 * i));
    return bytes;
}

// Not a program: 200 bytes of text holding the test file from byte 120 on.
// Cut at its half, its read gives the 64 bytes the header read takes
// whole, and none of the test file.
std::string TextWithTheTestFileInItsSecondHalf() {
    std::string bytes(200, 't');
    const std::string testFile = TestFileBytes();
    bytes.replace(120, testFile.size(), testFile);
    return bytes;
}

class EngineSectionTable : public EngineProcessTest {
protected:
    // A scan of the files of the folders, one folder after the other.
    static ScanRequest FoldersInOrder(const std::filesystem::path& first, const std::filesystem::path& second) {
        ScanRequest request;
        request.header.ScanType = 2;
        request.header.LocationKind = 0;
        request.header.ScanAllExtensions = kRecordTrue;
        request.Targets = first.string() + "\\*.*|" + second.string() + "\\*.*|";
        request.Extensions = "RTP";  // a single-path scan: detections to the queue, and a report
        return request;
    }

    void SetUp() override {
        ClearDetectionRows(program_.path(), L"MALQUEUE");
        db::DbAccess db;
        ASSERT_TRUE(db.OpenDatabase2((program_ / L"System" / L"sigexf.db").wstring(), L"", L"KWDlutbar"));
        const std::string hash = Md5Hex(kKnownSection);
        ASSERT_TRUE(db.AddRecord(L"VIRSIGS", L"SIGNATURE,HLEN,NAME",
                                 db::SqlValueList({std::wstring(hash.begin(), hash.end()),
                                                   std::to_wstring(kKnownSection.size()), L"Win32.Section.Test"})));
    }

    bool ReportNames(const std::string& report, const std::string& label, const std::filesystem::path& object) const {
        return report.find(label + ": " + object.string()) != std::string::npos;
    }
};

TEST_F(EngineSectionTable, NoTableHidesAKnownSectionAndWhatIsNotHashedIsNamed) {
    const auto table511 = data_.WriteFile(L"table511.exe", LongTable(511, 0));
    const auto table512 = data_.WriteFile(L"table512.exe", LongTable(512, 0));
    const auto longest = data_.WriteFile(L"table65535.exe", LongTable(65535, 60000));
    const auto zip = data_.WriteFile(L"long.zip", ZipWriter().AddDeflated("inside.exe", LongTable(65535, 0)).Build());
    const auto manyCode = data_.WriteFile(L"manycode.exe", KnownAfter511CodeSections());
    const auto cut = data_.WriteFile(L"cut.exe", KnownCutShort());
    const auto cutZip = data_.WriteFile(L"cut.zip", ZipWriter().AddDeflated("cut.exe", KnownCutShort()).Build());

    ScanRequest request = FolderRequest(data_.path());
    request.header.ScanArchives = kRecordTrue;
    request.Extensions = "RTP";  // a single-path scan: detections to the queue, and a report
    EngineReceiver receiver;
    ASSERT_TRUE(receiver.WriteRequest(request));
    ASSERT_TRUE(receiver.RunEngine(engine(), 120000));
    EXPECT_TRUE(receiver.finished());

    const std::set<std::wstring> found{table511.wstring(), table512.wstring(), longest.wstring(),
                                       zip.wstring() + L"^^^inside.exe"};
    EXPECT_EQ(FiledPaths(L"MALQUEUE"), found);
    EXPECT_EQ(NotScanned(receiver), (std::set<std::wstring>{manyCode.wstring(), cut.wstring(), cutZip.wstring()}));
    const std::string report = SinglePathReportText();
    const std::string tooMany =
        "Program not fully scanned (its sections are too many or overlap too much to hash them all)";
    EXPECT_TRUE(ReportNames(report, tooMany, manyCode)) << report;
    const std::string pastEnd = "Program not fully scanned (a section runs past the end of the file)";
    EXPECT_TRUE(ReportNames(report, pastEnd, cut)) << report;
}

// A file's content is tested at the size of the file as the engine opens
// it, not at the size the count took: a known program replaced by a copy cut
// inside its section after the count is named, never passed as clean.
TEST_F(EngineSectionTable, AProgramCutAfterTheCountIsNamed) {
    // The engine scans the targets in their order: the first folder's files,
    // then the second's, which is where the cut copy is put.
    const TempFolder first, second;
    for (int i = 0; i < 20; ++i) first.WriteFile(L"clean" + std::to_wstring(i) + L".txt", std::string(300, 'a'));
    const auto replaced = second.WriteFile(L"replaced.exe", LongTable(1, 0));
    const auto kept = second.WriteFile(L"kept.exe", LongTable(1, 0));

    const ScanRequest request = FoldersInOrder(first.path(), second.path());
    EngineReceiver receiver;
    // Paused at its first file, after the count took every size; the
    // program is cut while the engine waits in its pause loop.
    bool cut = false;
    receiver.onEvent = [&](EngineReceiver& r, const EngineEvent& e) {
        if (cut) return;
        if (r.controlWord == protocol::ScanCmdNone && e.kind == EngineEvent::Counters && e.code >= 1) {
            r.controlWord = protocol::ScanCmdPause;
        } else if (r.controlWord == protocol::ScanCmdPause && e.kind == EngineEvent::Text &&
                   e.text == protocol::kIdleText) {
            second.WriteFile(L"replaced.exe", KnownCutShort());
            cut = true;
            r.controlWord = protocol::ScanCmdResume;
        }
    };
    ASSERT_TRUE(receiver.WriteRequest(request));
    ASSERT_TRUE(receiver.RunEngine(engine(), 120000));
    ASSERT_TRUE(cut);
    EXPECT_TRUE(receiver.finished());

    EXPECT_EQ(FiledPaths(L"MALQUEUE"), std::set<std::wstring>{kept.wstring()});
    EXPECT_EQ(NotScanned(receiver), std::set<std::wstring>{replaced.wstring()});
    const std::string report = SinglePathReportText();
    EXPECT_TRUE(ReportNames(report, "Program not fully scanned (a section runs past the end of the file)", replaced))
        << report;
}

// A section whose read fails (a drive that stops answering once the file is
// open) leaves the file named, never passed as clean; the files opened after
// it are read afresh, so a clean one is not named.
TEST_F(EngineSectionTable, ASectionReadThatFailsNamesTheFile) {
    const TempFolder first, second;
    const auto program = first.WriteFile(L"program.exe", KnownPastFirstSector());
    const auto other = first.WriteFile(L"other.exe", KnownPastFirstSector());
    second.WriteFile(L"clean.txt", "nothing to see");
    const FaultPoint fault((L"scan-read-past-first-sector:" + program.wstring()).c_str());

    EngineReceiver receiver;
    ASSERT_TRUE(receiver.WriteRequest(FoldersInOrder(first.path(), second.path())));
    ASSERT_TRUE(receiver.RunEngine(engine(), 120000));
    EXPECT_TRUE(receiver.finished());

    EXPECT_EQ(FiledPaths(L"MALQUEUE"), std::set<std::wstring>{other.wstring()});
    EXPECT_EQ(NotScanned(receiver), std::set<std::wstring>{program.wstring()});
    const std::string report = SinglePathReportText();
    EXPECT_TRUE(ReportNames(report, "Not scanned (a read failed or the file changed while it was read)", program))
        << report;
}

// A read that comes back short with no error (a file cut while it is read)
// leaves the file named, never passed as clean. The fault point has every
// read of the file give nothing from half its size on.
struct CutReadCase {
    const char* name;
    const wchar_t* file;
    std::string (*bytes)();

    friend void PrintTo(const CutReadCase& c, std::ostream* os) { *os << c.name; }
};

class EngineCutRead : public EngineSectionTable, public ::testing::WithParamInterface<CutReadCase> {};

TEST_P(EngineCutRead, NamesTheFile) {
    const auto file = data_.WriteFile(GetParam().file, GetParam().bytes());
    const FaultPoint fault((L"scan-read-cut-at-half:" + file.wstring()).c_str());

    ScanRequest request = FolderRequest(data_.path());
    request.Extensions = "RTP";
    EngineReceiver receiver;
    ASSERT_TRUE(receiver.WriteRequest(request));
    ASSERT_TRUE(receiver.RunEngine(engine(), 120000));
    EXPECT_TRUE(receiver.finished());

    EXPECT_EQ(FiledPaths(L"MALQUEUE"), std::set<std::wstring>{});
    EXPECT_EQ(NotScanned(receiver), std::set<std::wstring>{file.wstring()});
    const std::string report = SinglePathReportText();
    EXPECT_TRUE(ReportNames(report, "Not scanned (a read failed or the file changed while it was read)", file))
        << report;
}

INSTANTIATE_TEST_SUITE_P(
    Reads, EngineCutRead,
    ::testing::Values(
        // The byte patterns' whole read of a small file.
        CutReadCase{"TestFile", L"test.com", TestFileBytes},
        // The hash of a section past the headers' read.
        CutReadCase{"SectionPastFirstSector", L"program.exe", KnownPastFirstSector},
        // The header read of a file that is no program.
        CutReadCase{"NotAProgram", L"data.bin", NotAProgramWithAFarHeader},
        // The byte patterns' whole read alone: the header read comes whole.
        CutReadCase{"TestFilePastTheCut", L"notes.txt", TextWithTheTestFileInItsSecondHalf}),
    [](const ::testing::TestParamInfo<CutReadCase>& info) { return std::string(info.param.name); });

}  // namespace
