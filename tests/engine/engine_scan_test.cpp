// A whole on-demand scan with the real engine: a tree of clean files, a byte
// pattern, a section hash, a ZIP member, an excluded folder and files the
// filter leaves out, in each of the three action modes.
#include "outside/dbaccess/db_access.h"
#include "outside/dbaccess/sql_text.h"
#include "outside/fileactions/file_actions.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/flash_watcher.h"
#include "tests/engine/pe_builder.h"
#include "tests/receiver/detection_rows.h"
#include "tests/rundak/rar_writer.h"

#include <algorithm>
#include <map>

using namespace veltrane;
using namespace veltrane::testing;

namespace {

// The industry's standard test file, assembled so this source is not one.
std::string TestFileBytes() {
    return std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$") + "EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";
}

uint32_t Crc32(const std::string& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// The smallest honest ZIP writer: stored members only.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& members) {
    auto u16 = [](std::string& s, uint32_t v) { s.append({char(v & 0xFF), char((v >> 8) & 0xFF)}); };
    auto u32 = [&](std::string& s, uint32_t v) { u16(s, v & 0xFFFF); u16(s, v >> 16); };
    std::string local, central;
    for (const auto& [name, data] : members) {
        const uint32_t offset = uint32_t(local.size()), crc = Crc32(data), size = uint32_t(data.size());
        local += "PK\x03\x04";
        u16(local, 10); u16(local, 0); u16(local, 0); u16(local, 0); u16(local, 0);
        u32(local, crc); u32(local, size); u32(local, size);
        u16(local, uint32_t(name.size())); u16(local, 0);
        local += name + data;
        central += "PK\x01\x02";
        u16(central, 20); u16(central, 10); u16(central, 0); u16(central, 0); u16(central, 0); u16(central, 0);
        u32(central, crc); u32(central, size); u32(central, size);
        u16(central, uint32_t(name.size())); u16(central, 0); u16(central, 0); u16(central, 0); u16(central, 0);
        u32(central, 0); u32(central, offset);
        central += name;
    }
    std::string end = "PK\x05\x06";
    u16(end, 0); u16(end, 0); u16(end, uint32_t(members.size())); u16(end, uint32_t(members.size()));
    u32(end, uint32_t(central.size())); u32(end, uint32_t(local.size())); u16(end, 0);
    return local + central + end;
}

class EngineScan : public EngineProcessTest {
protected:
    void SetUp() override {
        ClearDetectionRows(program_.path(), L"AVSCAN");
        ClearDetectionRows(program_.path(), L"MALQUEUE");
        const std::string section = "section of a known threat " + std::string(600, 'q');
        tool_ = data_.WriteFile(L"bin\\tool.exe", BuildPeFile(section));
        {
            db::DbAccess db;
            ASSERT_TRUE(db.OpenDatabase2((program_ / L"System" / L"sigexf.db").wstring(), L"", L"KWDlutbar"));
            const std::string hash = Md5Hex(PaddedSection(section));
            ASSERT_TRUE(db.AddRecord(L"VIRSIGS", L"SIGNATURE,HLEN,NAME",
                                     db::SqlValueList({std::wstring(hash.begin(), hash.end()),
                                                       std::to_wstring(PaddedSection(section).size()),
                                                       L"Win32.Section.Test"})));
        }
        data_.WriteFile(L"clean.txt", "nothing to see");
        data_.WriteFile(L"bin\\clean.exe", BuildPeFile("an innocent program"));
        pattern_ = data_.WriteFile(L"docs\\it's here.com", TestFileBytes());
        // Larger than the byte-pattern test reads, so only its members can match.
        // An archive inside an archive is scanned as a file only: the threat
        // in nested/inner.zip is never reached.
        const std::string inner = StoredZip({{"deep.com", TestFileBytes()}, {"pad.bin", std::string(40000, 'i')}});
        zip_ = data_.WriteFile(L"archive.zip", StoredZip({{"inner/test.com", TestFileBytes()},
                                                          {"nested/inner.zip", inner},
                                                          {"padding.bin", std::string(40000, 'p')}}));
        {
            // Folder entries are passed over; members are filtered by their own
            // names (notes.txt is not scanned); a member larger than the
            // pattern test reads keeps the archive itself from matching.
            rundak::testing::WriterMember folder(u"tools", "");
            folder.directory = true;
            const auto rar = rundak::testing::WriteRar4(
                {folder, {u"tools/test.com", TestFileBytes()}, {u"tools/notes.txt", TestFileBytes()},
                 {u"tools/padding.bin", std::string(40000, 'r')}});
            rar_ = data_.WriteFile(L"setup.rar", std::string(rar.begin(), rar.end()));
        }
        excluded_ = data_.WriteFile(L"skip\\hidden.com", TestFileBytes());
        wrongExtension_ = data_.WriteFile(L"notes.txt", TestFileBytes());
        tooBig_ = data_.WriteFile(L"big.com", TestFileBytes() + std::string(3 * 1024 * 1024, ' '));
    }

    // The request the main program's custom scan would write for this tree.
    ScanRequest Request() const {
        ScanRequest request = FolderRequest(data_.path());
        request.header.ScanAllExtensions = 0;
        request.header.ScanArchives = kRecordTrue;
        request.header.UseSizeLimit = kRecordTrue;
        request.header.MaxFileSize = 2 * 1048576.0;
        request.header.MaxArchiveSize = 2 * 1048576.0;
        request.Extensions = "0.exe***0.com***";  // archives pass as candidates
        request.ExcludedLocations = (data_.path() / L"skip").string() + "\\|";
        return request;
    }

    void RunScan(EngineReceiver& receiver) {
        EXPECT_TRUE(receiver.WriteRequest(Request()));
        EXPECT_TRUE(receiver.RunEngine(engine(), 120000));
        EXPECT_TRUE(receiver.finished());
    }

    std::map<std::wstring, DetectionRow> RowsByPath(const wchar_t* table) const {
        std::map<std::wstring, DetectionRow> rows;
        for (auto& row : ReadDetectionRows(program_.path(), table)) rows[row.path] = row;
        return rows;
    }

    std::vector<std::filesystem::path> QuarantineFiles() const {
        std::vector<std::filesystem::path> files;
        if (std::filesystem::exists(program_ / L"Quarantine"))
            for (const auto& entry : std::filesystem::directory_iterator(program_ / L"Quarantine"))
                files.push_back(entry.path());
        return files;
    }

    void ExpectDetections(const wchar_t* action) {
        const auto rows = RowsByPath(L"AVSCAN");
        ASSERT_EQ(rows.size(), 4u);
        // ZIP and RAR members alike are named by their whole (sanitised) path.
        const auto member = zip_.wstring() + L"^^^inner\\test.com";
        ASSERT_TRUE(rows.count(tool_.wstring()));
        ASSERT_TRUE(rows.count(pattern_.wstring()));
        ASSERT_TRUE(rows.count(member));
        EXPECT_EQ(rows.at(member).archive, L"1");
        ASSERT_TRUE(rows.count(rar_.wstring() + L"^^^tools\\test.com"));
        EXPECT_EQ(rows.at(rar_.wstring() + L"^^^tools\\test.com").archive, L"1");
        EXPECT_EQ(rows.at(tool_.wstring()).name, L"Win32.Section.Test");
        EXPECT_EQ(rows.at(tool_.wstring()).archive, L"0");
        EXPECT_EQ(rows.at(pattern_.wstring()).name, L"EICAR.Test.File");
        for (const auto& [path, row] : rows) EXPECT_EQ(row.action, action) << path;
        EXPECT_TRUE(ReadDetectionRows(program_.path(), L"MALQUEUE").empty());
    }

    std::filesystem::path tool_, pattern_, zip_, rar_, excluded_, wrongExtension_, tooBig_;
};

// The row reader the "no rows" checks rest on: a database it cannot read is
// an error, never an empty table.
TEST_F(EngineScan, AnUnreadableThreatDatabaseIsAnErrorNotNoRows) {
    EXPECT_TRUE(ReadDetectionRows(program_.path(), L"AVSCAN").empty());  // emptied by SetUp
    EXPECT_THROW(ReadDetectionRows(program_.path(), L"NOSUCHTABLE"), DetectionRowsError);
    TempFolder elsewhere;
    EXPECT_THROW(ReadDetectionRows(elsewhere.path(), L"AVSCAN"), DetectionRowsError);  // no database
    elsewhere.WriteFile(L"trtexp.sys", "not a database");
    EXPECT_THROW(ReadDetectionRows(elsewhere.path(), L"AVSCAN"), DetectionRowsError);
    EXPECT_THROW(ClearDetectionRows(elsewhere.path(), L"AVSCAN"), DetectionRowsError);
}

TEST_F(EngineScan, ReportOnlyFilesEveryDetectionAndTouchesNothing) {
    EngineReceiver receiver;
    RunScan(receiver);
    EXPECT_EQ(receiver.CountTexts(protocol::kTextThreatDetected), 4);
    EXPECT_EQ(receiver.LastCounters().second, 4);
    ExpectDetections(L"0");
    for (const auto& file : {tool_, pattern_, zip_, rar_, excluded_, wrongExtension_, tooBig_})
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_TRUE(QuarantineFiles().empty());
    // No current-object text names the excluded folder, and one that names an
    // archive shows it as "archive - member". Whether a member's text is sent
    // at all depends on the 200 ms spacing of progress groups and on its 1 ms
    // send: only the texts that arrived can be checked.
    for (const std::wstring& text : receiver.CurrentObjects()) {
        EXPECT_EQ(text.find(L"skip"), std::wstring::npos) << text;
        for (const auto& archive : {zip_.wstring(), rar_.wstring()}) {
            if (text.compare(0, archive.size(), archive) != 0 || text == archive) continue;
            EXPECT_EQ(text.compare(archive.size(), 3, L" - "), 0) << text;
            EXPECT_GT(text.size(), archive.size() + 3) << text;
        }
    }
}

// With effects on, detections of a scan from the main window flash the
// screen too (once at a time: the scan goes on when a flash has faded out).
TEST_F(EngineScan, WithEffectsOnEachDetectionFlashesTheScreen) {
    settings_.SetDword(L"AppEffects", 1);
    EngineReceiver receiver;
    {
        FlashWatcher watcher;
        RunScan(receiver);
        EXPECT_GE(watcher.flashes(), 1);
        EXPECT_EQ(watcher.highestAlpha(), 200);
        EXPECT_TRUE(watcher.coveredTheScreen());
        EXPECT_FALSE(watcher.open());
    }
    ExpectDetections(L"0");
}

TEST_F(EngineScan, RemoveModeDeletesDetectedFilesAndArchives) {
    settings_.SetEngineDefaults(/*autoClean=*/true, /*quarantine=*/false);
    EngineReceiver receiver;
    RunScan(receiver);
    ExpectDetections(L"1");
    EXPECT_FALSE(std::filesystem::exists(tool_));
    EXPECT_FALSE(std::filesystem::exists(pattern_));
    EXPECT_FALSE(std::filesystem::exists(zip_));  // the archive holding a threat goes as a whole
    EXPECT_FALSE(std::filesystem::exists(rar_));
    for (const auto& file : {excluded_, wrongExtension_, tooBig_}) EXPECT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_TRUE(std::filesystem::exists(data_.path() / L"clean.txt"));
}

TEST_F(EngineScan, QuarantineModeKeepsVerifiedCopiesBeforeRemoving) {
    settings_.SetEngineDefaults(/*autoClean=*/true, /*quarantine=*/true);  // quarantine wins
    EngineReceiver receiver;
    RunScan(receiver);
    ExpectDetections(L"2");
    EXPECT_FALSE(std::filesystem::exists(tool_));
    EXPECT_FALSE(std::filesystem::exists(pattern_));
    EXPECT_FALSE(std::filesystem::exists(zip_));
    const auto copies = QuarantineFiles();
    ASSERT_EQ(copies.size(), 4u);
    std::vector<std::wstring> originals;
    for (const auto& copy : copies) {
        std::wstring original;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(FileActions::ReadQuarantineFile(copy.wstring(), original, bytes)) << copy;
        originals.push_back(original);
        if (original == pattern_.wstring()) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), TestFileBytes());
        }
    }
    std::sort(originals.begin(), originals.end());
    std::vector<std::wstring> expected = {tool_.wstring(), pattern_.wstring(), zip_.wstring(), rar_.wstring()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(originals, expected);
}

// When the quarantine cannot take a copy, the file stays where it is and its
// row says that no action was taken.
TEST_F(EngineScan, AFailedQuarantineKeepsTheFileAndIsFiledAsNoAction) {
    settings_.SetEngineDefaults(/*autoClean=*/false, /*quarantine=*/true);
    program_.folder().WriteFile(L"Quarantine", "a file where the quarantine folder should be");
    EngineReceiver receiver;
    RunScan(receiver);
    ExpectDetections(L"0");
    for (const auto& file : {tool_, pattern_, zip_, rar_}) EXPECT_TRUE(std::filesystem::exists(file)) << file;
}

}  // namespace

namespace {

// "^" is legal in file and folder names: a path that carries the archive
// member separator ("^^^"), also at its end, is still a plain path, filed as
// it is, and the automatic action takes exactly the detected file, never a
// file whose name is a cut of its path, whether such a file lies beside it or
// not.
class EngineCaretNames : public EngineProcessTest {};

TEST_F(EngineCaretNames, TheAutomaticActionTakesOnlyTheDetectedFile) {
    for (const bool quarantine : {false, true}) {
        SCOPED_TRACE(quarantine ? "quarantine" : "remove");
        settings_.SetEngineDefaults(/*autoClean=*/true, quarantine);
        ClearDetectionRows(program_.path(), L"AVSCAN");
        const std::filesystem::path folder = quarantine ? L"q" : L"r";
        const auto root = data_.path() / folder;
        const struct {
            std::wstring detected;  // relative to root
            std::wstring cut;       // the text before its last "^^^"; "" when no such file lies there
        } cases[] = {
            {L"victim^^^y\\test1.com", L"victim"},
            {L"alone^^^y\\test2.com", L""},
            {L"beside^^^z.com", L"beside"},
            {L"single^^^z.com", L""},
            {L"x^^^", L"x"},  // a name that ends in the separator
            {L"^^^", L""},
        };
        for (const auto& c : cases) {
            data_.WriteFile(folder / c.detected, TestFileBytes());
            if (!c.cut.empty()) data_.WriteFile(folder / c.cut, "clean");
        }
        EngineReceiver receiver;
        ASSERT_TRUE(receiver.WriteRequest(FolderRequest(root)));
        ASSERT_TRUE(receiver.RunEngine(engine(), 120000));
        EXPECT_TRUE(receiver.finished());

        std::map<std::wstring, DetectionRow> rows;
        for (auto& row : ReadDetectionRows(program_.path(), L"AVSCAN")) rows[row.path] = row;
        EXPECT_EQ(rows.size(), std::size(cases));
        for (const auto& c : cases) {
            const std::wstring detected = (root / c.detected).wstring();
            EXPECT_FALSE(std::filesystem::exists(root / c.detected)) << detected;
            ASSERT_TRUE(rows.count(detected)) << detected;
            EXPECT_EQ(rows.at(detected).archive, L"0") << detected;
            EXPECT_EQ(rows.at(detected).action, quarantine ? L"2" : L"1") << detected;
            if (!c.cut.empty()) {
                EXPECT_EQ(ReadWholeFile(root / c.cut), "clean") << c.cut;
            }
        }
    }
}

}  // namespace
