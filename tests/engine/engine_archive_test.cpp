// Archives with the real engine: a payload cannot hide behind a count of
// members, members are filtered and filed by their own sanitised paths (ZIP
// and RAR alike), archives are recognised by their first bytes when the scan
// asks for it, and an archive whose content could not all be scanned (or
// whose reader is missing) is named as not fully scanned, to the window and
// in a single-path report; so is a program whose sections overlap past the
// hashing bound.
#include "outside/dbaccess/db_access.h"
#include "outside/dbaccess/sql_text.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/pe_builder.h"
#include "tests/receiver/detection_rows.h"
#include "tests/rundak/rar_writer.h"
#include "tests/zelvor/zip_writer.h"

#include <sqlite3.h>

#include <set>

using namespace veltrane;
using namespace veltrane::testing;

namespace {

// The industry's standard test file, assembled so this source is not one.
std::string TestFileBytes() {
    return std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$") + "EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";
}

// A member larger than the byte-pattern test reads, so that an archive
// holding the test file stored is not itself detected as a file.
const std::string kPadding(40000, 'p');

class EngineArchives : public EngineProcessTest {
protected:
    void SetUp() override {
        ClearDetectionRows(program_.path(), L"AVSCAN");
        ClearDetectionRows(program_.path(), L"MALQUEUE");
    }

    ScanRequest ArchiveRequest() const {
        ScanRequest request = FolderRequest(data_.path());
        request.header.ScanArchives = kRecordTrue;
        return request;
    }

    void Run(EngineReceiver& receiver, const ScanRequest& request) {
        ASSERT_TRUE(receiver.WriteRequest(request));
        ASSERT_TRUE(receiver.RunEngine(engine(), 120000));
        EXPECT_TRUE(receiver.finished());
    }

    // The member paths filed in a table: AVSCAN for a scan from the main
    // window, MALQUEUE for a single-path scan.
    std::set<std::wstring> RowPaths(const wchar_t* table = L"AVSCAN") const {
        std::set<std::wstring> paths;
        for (const auto& row : ReadDetectionRows(program_.path(), table)) {
            EXPECT_EQ(row.archive, L"1") << row.path;
            paths.insert(row.path);
        }
        return paths;
    }

    std::wstring Member(const std::filesystem::path& archive, const wchar_t* member) const {
        return archive.wstring() + L"^^^" + member;
    }

    static std::string RealRarArchive(const char* name) {
        std::string fixtures = VELTRANE_RAR_FIXTURES;
        if (!fixtures.empty() && fixtures[0] == '/') fixtures = "Z:" + fixtures;  // the host's root under Wine
        const std::string bytes = ReadWholeFile(std::filesystem::path(fixtures) / name);
        EXPECT_FALSE(bytes.empty()) << fixtures << " is missing: the real archives are part of this test";
        return bytes;
    }

    // The report's line for an object, "<label>: <path>".
    bool ReportNames(const std::string& report, const std::string& label, const std::filesystem::path& object) const {
        return report.find(label + ": " + object.string()) != std::string::npos;
    }
};

std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// What a compiled Python file of the zip module looks like to a scan: its
// own header first, and archive records among its constants (an end record
// pointing nowhere, a local header's marks, the RAR marks), none at the start.
std::string BytesHoldingStrayRecords() {
    return std::string("\xA7\x0D\x0D\x0A\0\0\0\0", 8) + std::string(3000, 'c') + std::string("PK\x05\x06", 4) +
           std::string(18, '\x01') + "constants" + std::string("PK\x03\x04", 4) + std::string(40, 'h') +
           std::string("Rar!\x1A\x07\x00", 7) + std::string(3000, 'd') + std::string("PK\x05\x06", 4) +
           std::string(18, '\0');
}

// No count of members keeps the scan from the one after twenty thousand
// empty ones; the work is limited, and empty members cost nothing.
TEST_F(EngineArchives, APayloadBehindTwentyThousandEmptyMembersIsFound) {
    ZipWriter writer;
    for (int i = 0; i < 20000; ++i) writer.AddStored("empty/e" + std::to_string(i) + ".txt", "");
    writer.AddStored("last/test.com", TestFileBytes());
    writer.AddStored("padding.bin", kPadding);
    const auto zip = data_.WriteFile(L"many.zip", writer.Build());
    EngineReceiver receiver;
    Run(receiver, ArchiveRequest());
    EXPECT_EQ(RowPaths(), std::set<std::wstring>{Member(zip, L"last\\test.com")});
    EXPECT_TRUE(NotScanned(receiver).empty());
    EXPECT_EQ(receiver.LastCounters().first, 20003);  // the archive and every member
}

// With an extension list in force a member is judged by its own name, even
// one that tries to climb out of its folder; two members of one name in two
// folders are two rows, in ZIP and RAR archives alike.
TEST_F(EngineArchives, MembersAreFilteredAndFiledByTheirOwnPaths) {
    const auto zip = data_.WriteFile(L"set.zip", ZipWriter()
                                                     .AddStored("../evil.com", TestFileBytes())
                                                     .AddDeflated("a/x.com", TestFileBytes())
                                                     .AddStored("b/x.com", TestFileBytes())
                                                     .AddStored("notes.txt", TestFileBytes())
                                                     .AddStored("padding.bin", kPadding)
                                                     .Build());
    const auto rar = rundak::testing::WriteRar4(
        {{u"a/x.com", TestFileBytes()}, {u"b/x.com", TestFileBytes()}, {u"notes.txt", TestFileBytes()},
         {u"padding.bin", kPadding}});
    const auto rarFile = data_.WriteFile(L"set.rar", std::string(rar.begin(), rar.end()));
    ScanRequest request = ArchiveRequest();
    request.header.ScanAllExtensions = 0;
    request.Extensions = "0.com***";
    EngineReceiver receiver;
    Run(receiver, request);
    EXPECT_EQ(RowPaths(), (std::set<std::wstring>{Member(zip, L"evil.com"), Member(zip, L"a\\x.com"),
                                                  Member(zip, L"b\\x.com"), Member(rarFile, L"a\\x.com"),
                                                  Member(rarFile, L"b\\x.com")}));
    EXPECT_TRUE(NotScanned(receiver).empty());
}

// What an archive held is scanned as far as it can be; an archive whose
// content was not all scanned is named, never passed as clean.
TEST_F(EngineArchives, ArchivesNotFullyScannedAreNamed) {
    const std::string payload = TestFileBytes();
    const std::string strayEnd = std::string("PK\x05\x06", 4) + std::string(18, '\0');
    const auto badCrc = data_.WriteFile(
        L"bad crc.zip",
        ZipWriter().Add({.name = "test.com", .data = payload, .crc = 0x1234u}).AddStored("pad", kPadding).Build());
    const auto claims = data_.WriteFile(
        L"claims a gigabyte.zip",
        ZipWriter().Add({.name = "test.com", .data = payload, .deflate = true, .declaredSize = 1ull << 30}).Build());
    const auto nested = data_.WriteFile(
        L"nested.zip", ZipWriter()
                           .AddStored("inner.zip",
                                      ZipWriter().AddStored("deep.com", payload).AddStored("pad", kPadding).Build())
                           .AddStored("pad", kPadding)
                           .Build());
    const auto encrypted = data_.WriteFile(
        L"encrypted.zip",
        ZipWriter().Add({.name = "secret.com", .data = payload, .flags = 1}).AddStored("pad", kPadding).Build());
    const auto stray = data_.WriteFile(
        L"stray end.zip", ZipWriter().AddStored("test.com", payload).AddStored("pad", kPadding).Build() + strayEnd);
    const auto clean = data_.WriteFile(L"clean.zip", ZipWriter().AddStored("readme.txt", "nothing").Build());
    // A RAR member that fails its check value is scanned as the ZIP one is.
    rundak::testing::WriterMember failsItsCheck(u"test.com", payload);
    failsItsCheck.crcChange = 0x1234;
    const auto rar = rundak::testing::WriteRar4({failsItsCheck, {u"pad", kPadding}});
    const auto badCrcRar = data_.WriteFile(L"bad crc.rar", std::string(rar.begin(), rar.end()));

    EngineReceiver receiver;
    Run(receiver, ArchiveRequest());
    EXPECT_EQ(RowPaths(), (std::set<std::wstring>{Member(badCrc, L"test.com"), Member(claims, L"test.com"),
                                                  Member(stray, L"test.com"), Member(badCrcRar, L"test.com")}));
    EXPECT_EQ(NotScanned(receiver), (std::set<std::wstring>{badCrc.wstring(), claims.wstring(), nested.wstring(),
                                                            encrypted.wstring(), badCrcRar.wstring()}));
    (void)clean;
}

// Stray end records after an archive, a comment length that lies and
// archives cut short: each ends detected or named, never passed as clean.
TEST_F(EngineArchives, AnArchiveBehindBrokenEndsIsDetectedOrNamed) {
    const std::string emptyEnd = std::string("PK\x05\x06", 4) + std::string(18, '\0');
    auto repeated = [](const std::string& text, size_t times) {
        std::string out;
        for (size_t i = 0; i < times; ++i) out += text;
        return out;
    };
    const std::string archive = ZipWriter().AddDeflated("test.com", TestFileBytes()).Build();
    std::string lyingComment = archive;
    lyingComment[lyingComment.size() - 2] = '\x40';
    const std::string inner = ZipWriter().AddDeflated("test.com", TestFileBytes()).Build();
    const std::string outer =
        ZipWriter().AddDeflated("first.com", TestFileBytes()).AddStored("inner.zip", inner).Build();
    const std::string padded = ZipWriter().AddDeflated("test.com", TestFileBytes()).AddStored("pad", kPadding).Build();

    const auto sixteen = data_.WriteFile(L"sixteen ends.zip", archive + repeated(emptyEnd, 16));
    const auto lying = data_.WriteFile(L"lying comment.zip", lyingComment);
    const auto endless = data_.WriteFile(L"endless ends.zip", archive + repeated(emptyEnd, 3000));
    const auto cut = data_.WriteFile(L"cut.zip", padded.substr(0, padded.size() / 2));
    const auto cutAfterInner =
        data_.WriteFile(L"cut after inner.zip", outer.substr(0, outer.find(inner) + inner.size()));

    EngineReceiver receiver;
    Run(receiver, ArchiveRequest());
    EXPECT_EQ(RowPaths(), (std::set<std::wstring>{Member(sixteen, L"test.com"), Member(lying, L"test.com")}));
    EXPECT_EQ(NotScanned(receiver), (std::set<std::wstring>{endless.wstring(), cut.wstring(), cutAfterInner.wstring()}));
}

// An update commits by taking the signature store for itself, which a held
// read transaction forbids. Each time the engine waits on the window (here:
// the send after a section-hash detection) and between members, the read
// is let go, so while a scan works through an archive of programs the store
// can be taken at that moment, without waiting.
TEST_F(EngineArchives, AnUpdateCanCommitWhileAScanWorksThroughAnArchive) {
    const std::string section = "section of a known threat " + std::string(600, 'q');
    const auto store = program_ / L"System" / L"sigexf.db";
    {
        db::DbAccess db;
        ASSERT_TRUE(db.OpenDatabase2(store.wstring(), L"", L"KWDlutbar"));
        const std::string hash = Md5Hex(PaddedSection(section));
        ASSERT_TRUE(db.AddRecord(L"VIRSIGS", L"SIGNATURE,HLEN,NAME",
                                 db::SqlValueList({std::wstring(hash.begin(), hash.end()),
                                                   std::to_wstring(PaddedSection(section).size()),
                                                   L"Win32.Section.Test"})));
    }
    ZipWriter writer;
    for (int i = 0; i < 6; ++i) {
        writer.AddStored("clean" + std::to_string(i) + ".exe", BuildPeFile("program " + std::to_string(i)));
        writer.AddStored("known" + std::to_string(i) + ".exe", BuildPeFile(section));
    }
    const auto zip = data_.WriteFile(L"programs.zip", writer.AddStored("pad", kPadding).Build());

    std::vector<int> takes;
    EngineReceiver receiver;
    receiver.onEvent = [&](EngineReceiver&, const EngineEvent& e) {
        if (e.kind != EngineEvent::Text || e.code != protocol::kTextThreatDetected) return;
        // The engine waits for this reply: what an update's commit takes.
        sqlite3* db = nullptr;
        int result = sqlite3_open_v2(store.string().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        if (result == SQLITE_OK) {
            sqlite3_busy_timeout(db, 0);
            result = sqlite3_exec(db, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr);
            if (result == SQLITE_OK) sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
        takes.push_back(result);
    };
    Run(receiver, ArchiveRequest());
    EXPECT_EQ(takes, std::vector<int>(6, SQLITE_OK));
    EXPECT_EQ(RowPaths().size(), 6u);
    (void)zip;
}

// A single-path scan (the context menu's) says it in its report too.
TEST_F(EngineArchives, TheSinglePathReportNamesAnArchiveNotFullyScanned) {
    const auto nested = data_.WriteFile(
        L"nested.zip", ZipWriter().AddStored("inner.zip", ZipWriter().AddStored("a.txt", "a").Build()).Build());
    ScanRequest request = ArchiveRequest();
    request.Extensions = "RTP";
    EngineReceiver receiver;
    Run(receiver, request);
    EXPECT_EQ(NotScanned(receiver), std::set<std::wstring>{nested.wstring()});

    const std::string report = SinglePathReportText();
    EXPECT_NE(report.find("Archive not fully scanned (a limit, an encrypted member or an archive inside it): " +
                          nested.string()),
              std::string::npos)
        << report;
}

// A RAR archive is read as RAR: a stored ZIP inside it (whose end record the
// ZIP reader would find behind the RAR's headers) does not hide the members
// beside it.
TEST_F(EngineArchives, ARarHoldingAStoredZipIsReadAsRar) {
    const auto rar = rundak::testing::WriteRar4({{u"test.com", TestFileBytes()},
                                                 {u"padding.bin", kPadding},
                                                 {u"inner.zip", ZipWriter().AddStored("a.txt", "inside").Build()}});
    const auto file = data_.WriteFile(L"mixed.rar", std::string(rar.begin(), rar.end()));
    EngineReceiver receiver;
    Run(receiver, ArchiveRequest());
    EXPECT_EQ(RowPaths(), std::set<std::wstring>{Member(file, L"test.com")});
    EXPECT_EQ(NotScanned(receiver), std::set<std::wstring>{file.wstring()});  // the ZIP inside stays unopened
}

// A RAR archive the reader cannot open (encrypted headers, a damaged main
// header, also one with a ZIP behind it) is named, never passed as clean, to
// the window and in a single-path report; a ZIP behind it is read all the
// same. A file that only has an archive's name is a plain file.
TEST_F(EngineArchives, ARarArchiveThatCannotBeOpenedIsNamed) {
    const std::string encryptedHeaders = RealRarArchive("libarchive/rar_encryption_header.rar");
    ASSERT_FALSE(encryptedHeaders.empty());
    const auto rar = rundak::testing::WriteRar4({{u"test.com", TestFileBytes()}, {u"padding.bin", kPadding}});
    std::string damaged(rar.begin(), rar.end());
    damaged[7] ^= 0x5A;  // the main header's check value (behind the 7-byte marks) no longer matches
    // Behind a damaged main header a ZIP holding the test file: the RAR is
    // named as damaged, and the ZIP reader reads the ZIP it finds.
    const auto small = rundak::testing::WriteRar4({{u"readme.txt", "text"}});
    std::string damagedBeforeZip(small.begin(), small.end());
    damagedBeforeZip[7] ^= 0x5A;
    damagedBeforeZip += ZipWriter().AddDeflated("test.com", TestFileBytes()).Build();
    const auto locked = data_.WriteFile(L"locked names.rar", encryptedHeaders);
    const auto broken = data_.WriteFile(L"damaged header.rar", damaged);
    const auto brokenBeforeZip = data_.WriteFile(L"damaged header before a zip.rar", damagedBeforeZip);
    data_.WriteFile(L"only a name.rar", "plain text that merely carries an archive's name");
    data_.WriteFile(L"only a name.zip", "plain text that merely carries an archive's name");

    for (const bool singlePath : {false, true}) {
        SCOPED_TRACE(singlePath ? "single path" : "scan");
        ScanRequest request = ArchiveRequest();
        if (singlePath) request.Extensions = "RTP";
        EngineReceiver receiver;
        Run(receiver, request);
        EXPECT_EQ(NotScanned(receiver),
                  (std::set<std::wstring>{locked.wstring(), broken.wstring(), brokenBeforeZip.wstring()}));
        EXPECT_EQ(RowPaths(singlePath ? L"MALQUEUE" : L"AVSCAN"),
                  std::set<std::wstring>{Member(brokenBeforeZip, L"test.com")});
        if (!singlePath) continue;
        const std::string report = SinglePathReportText();
        EXPECT_NE(report.find("Archive not fully scanned (a limit, an encrypted member or an archive inside it): " +
                              locked.string()),
                  std::string::npos)
            << report;
        for (const auto& damagedRar : {broken, brokenBeforeZip})
            EXPECT_NE(report.find("Damaged archive, scanned as far as it could be read: " + damagedRar.string()),
                      std::string::npos)
                << report;
        EXPECT_EQ(report.find("only a name"), std::string::npos) << report;
    }
}

// A file may be a RAR and a ZIP archive at once: a RAR behind a prefix (one
// stray byte, or the stub a self-extractor has) storing a whole clean ZIP,
// whose directory the ZIP reader finds, beside the test file; or a clean RAR
// with a ZIP appended. Every reader that recognises the file reads it, so
// neither archive hides the other's members.
TEST_F(EngineArchives, AFileThatIsBothARarAndAZipIsReadByBothReaders) {
    const std::vector<rundak::testing::WriterMember> members = {
        {u"test.com", TestFileBytes()},
        {u"padding.bin", kPadding},
        {u"clean.zip", ZipWriter().AddStored("readme.txt", "nothing to see").Build()}};
    const std::string stub = "MZ" + std::string(510, '\0');  // no program: it has no PE header
    const std::string cleanRar = RealRarArchive("stored-folders.rar");
    ASSERT_FALSE(cleanRar.empty());
    const auto oneBytePrefix = data_.WriteFile(L"one byte prefix.rar", "x" + AsText(rundak::testing::WriteRar4(members)));
    const auto behindStub = data_.WriteFile(L"behind a stub.rar", stub + AsText(rundak::testing::WriteRar5(members)));
    const auto zipAppended =
        data_.WriteFile(L"zip appended.zip", cleanRar + ZipWriter().AddDeflated("test.com", TestFileBytes()).Build());

    EngineReceiver receiver;
    Run(receiver, ArchiveRequest());
    EXPECT_EQ(RowPaths(), (std::set<std::wstring>{Member(oneBytePrefix, L"test.com"), Member(behindStub, L"test.com"),
                                                  Member(zipAppended, L"test.com")}));
    // The RARs hold a ZIP, left unopened by the RAR reader.
    EXPECT_EQ(NotScanned(receiver), (std::set<std::wstring>{oneBytePrefix.wstring(), behindStub.wstring()}));
}

// Both readers reach a member of the same name: both detections are told to
// the window, and the row names the member as it lies in the archive, so an
// action on the row finds it there and takes the archive that holds both.
TEST_F(EngineArchives, DetectionsOfOneMemberNameByBothReadersAreFiledUnderItsName) {
    const auto rar = rundak::testing::WriteRar4({{u"test.com", TestFileBytes()}, {u"padding.bin", kPadding}});
    const auto file = data_.WriteFile(
        L"both.rar", AsText(rar) + ZipWriter().AddDeflated("test.com", TestFileBytes()).Build());
    ScanRequest request = ArchiveRequest();
    request.Extensions = "RTP";  // a single-path scan files into the threat queue
    EngineReceiver receiver;
    Run(receiver, request);
    EXPECT_EQ(RowPaths(L"MALQUEUE"), (std::set<std::wstring>{Member(file, L"test.com")}));
    EXPECT_EQ(receiver.CountTexts(protocol::kTextThreatDetected), 2);
    EXPECT_TRUE(NotScanned(receiver).empty());
}

// The plain read had the archive, yet its library could not open it (another
// program took it meanwhile; here the engine's fault point): it is named as
// not scanned, to the window and in a single-path report, never passed as
// clean. Every archive goes through the ZIP reader, so one it cannot open is
// named even when the RAR reader reads it.
TEST_F(EngineArchives, AnArchiveItsLibraryCannotOpenIsNamed) {
    const auto zip = data_.WriteFile(
        L"inside.zip", ZipWriter().AddDeflated("test.com", TestFileBytes()).AddStored("pad", kPadding).Build());
    const auto rar = data_.WriteFile(
        L"inside.rar", AsText(rundak::testing::WriteRar4({{u"test.com", TestFileBytes()}, {u"pad", kPadding}})));
    struct Case {
        const wchar_t* fault;
        std::set<std::wstring> named;
        std::set<std::wstring> rows;
    };
    const std::vector<Case> cases = {
        {L"zip-open", {zip.wstring(), rar.wstring()}, {Member(rar, L"test.com")}},
        {L"rar-open", {rar.wstring()}, {Member(zip, L"test.com")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::filesystem::path(c.fault).string());
        ClearDetectionRows(program_.path(), L"AVSCAN");
        const FaultPoint fault(c.fault);
        EngineReceiver receiver;
        Run(receiver, ArchiveRequest());
        EXPECT_EQ(NotScanned(receiver), c.named);
        EXPECT_EQ(RowPaths(), c.rows);
    }

    const FaultPoint fault(L"rar-open");
    ScanRequest request = ArchiveRequest();
    request.Extensions = "RTP";
    EngineReceiver receiver;
    Run(receiver, request);
    const std::string report = SinglePathReportText();
    EXPECT_NE(report.find("Not scanned (in use or no access): " + rar.string()), std::string::npos) << report;
}

}  // namespace

namespace {

// With archives recognised by header (the full scan, the Explorer entry's
// scan, the custom scan's box), a file not named as an archive is opened as
// one when it begins with an archive's marks: a Java archive, a wheel, a
// document and a RAR under another name are read, a file beginning as a ZIP
// whose end is lost is named as damaged. Records further in make no
// archive: the compiled Python file is neither opened nor named. Without
// it, names decide. With an extension list, a file whose extension is not
// listed is scanned only when it begins as an archive.
TEST_F(EngineArchives, ArchivesAreRecognisedByTheirFirstBytesWhenTheScanAsks) {
    const std::string payload = TestFileBytes();
    const auto jar = data_.WriteFile(
        L"library.jar",
        ZipWriter().AddDeflated("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n").AddDeflated("a/test.com", payload).Build());
    const auto wheel = data_.WriteFile(
        L"tool-1.0-py3-none-any.whl",
        ZipWriter().AddDeflated("tool/__init__.py", "").AddDeflated("tool/test.com", payload).Build());
    const auto document = data_.WriteFile(
        L"letter.docx", ZipWriter()
                            .AddDeflated("[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>")
                            .AddDeflated("word/document.xml", "<w:document/>")
                            .AddDeflated("word/media/test.com", payload)
                            .Build());
    const auto comic = data_.WriteFile(
        L"comic.cbr", AsText(rundak::testing::WriteRar4({{u"test.com", payload}, {u"padding.bin", kPadding}})));
    const std::string whole = ZipWriter().AddStored("notes.txt", kPadding).Build();
    const auto lostEnd = data_.WriteFile(L"lost its end.bin", whole.substr(0, whole.size() / 2));
    data_.WriteFile(L"empty archive.dat", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    data_.WriteFile(L"records.pyc", BytesHoldingStrayRecords());
    data_.WriteFile(L"plain.txt", "nothing");
    const auto listed = data_.WriteFile(L"listed.com", payload);
    data_.WriteFile(L"unlisted.txt", payload + "  ");

    struct Case {
        const char* what;
        bool byHeader;
        const char* extensions;  // empty: every extension
        std::set<std::wstring> rows;
        std::set<std::wstring> named;
    };
    const std::set<std::wstring> members = {Member(jar, L"a\\test.com"), Member(wheel, L"tool\\test.com"),
                                            Member(document, L"word\\media\\test.com"), Member(comic, L"test.com")};
    std::set<std::wstring> membersAndListed = members;
    membersAndListed.insert(listed.wstring());
    std::set<std::wstring> everything = membersAndListed;
    everything.insert((data_.path() / L"unlisted.txt").wstring());
    const Case cases[] = {
        {"by header", true, "", everything, {lostEnd.wstring()}},
        {"by header, with an extension list", true, "0.com***", membersAndListed, {lostEnd.wstring()}},
        {"by name", false, "", {listed.wstring(), (data_.path() / L"unlisted.txt").wstring()}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearDetectionRows(program_.path(), L"AVSCAN");
        ScanRequest request = ArchiveRequest();
        request.header.DetectArchiveByHeader = c.byHeader ? kRecordTrue : 0;
        if (*c.extensions) {
            request.header.ScanAllExtensions = 0;
            request.Extensions = c.extensions;
        }
        EngineReceiver receiver;
        Run(receiver, request);
        EXPECT_EQ(FiledPaths(), c.rows);
        EXPECT_EQ(NotScanned(receiver), c.named);
    }
}

// A program whose section table lists 511 executable sections, each covering
// almost the whole of its 32 MiB, would be hashed 511 times over (minutes of
// work for one small download, as a file and again as an archive member).
// Its sections are hashed up to four reads of the file; the program, and the
// archive holding it, are named as not fully scanned, and the scan goes on
// to find the test file beside them well within the run's time-out.
TEST_F(EngineArchives, ACraftedSectionTableCostsAtMostFourReadsOfTheProgram) {
    const std::string crafted = BuildOverlappingPeFile(32u << 20, 511);
    const auto program = data_.WriteFile(L"crafted.exe", crafted);
    const auto zip = data_.WriteFile(L"crafted.zip", ZipWriter().AddDeflated("crafted.exe", crafted).Build());
    const auto testFile = data_.WriteFile(L"test.com", TestFileBytes());
    for (const bool singlePath : {false, true}) {
        SCOPED_TRACE(singlePath ? "single path" : "scan");
        ScanRequest request = ArchiveRequest();
        if (singlePath) request.Extensions = "RTP";
        EngineReceiver receiver;
        ASSERT_TRUE(receiver.WriteRequest(request));
        // The bound makes this a matter of seconds; without it the engine
        // hashes 16 GiB twice over.
        ASSERT_TRUE(receiver.RunEngine(engine(), 60000));
        EXPECT_TRUE(receiver.finished());
        EXPECT_EQ(FiledPaths(singlePath ? L"MALQUEUE" : L"AVSCAN"), std::set<std::wstring>{testFile.wstring()});
        EXPECT_EQ(NotScanned(receiver), (std::set<std::wstring>{program.wstring(), zip.wstring()}));
        if (!singlePath) continue;
        const std::string report = SinglePathReportText();
        EXPECT_TRUE(ReportNames(
            report, "Program not fully scanned (its sections are too many or overlap too much to hash them all)",
            program))
            << report;
    }
}

// Without its reader an archive is not passed as clean: a ZIP when Zelvor.dll
// is missing from the program folder (and every file offered to the ZIP
// reader, a RAR too, since nothing tells whether it holds a ZIP), a RAR when
// Rundak.dll is; the other reader still reads what it finds.
TEST_F(EngineArchives, AnArchiveWithoutItsReaderIsNamed) {
    const auto zip = data_.WriteFile(
        L"inside.zip", ZipWriter().AddDeflated("test.com", TestFileBytes()).AddStored("pad", kPadding).Build());
    const auto rar = data_.WriteFile(
        L"inside.rar", AsText(rundak::testing::WriteRar4({{u"test.com", TestFileBytes()}, {u"pad", kPadding}})));
    struct Case {
        const wchar_t* library;
        std::set<std::wstring> named;
        std::set<std::wstring> rows;
    };
    const Case cases[] = {
        {L"Zelvor.dll", {zip.wstring(), rar.wstring()}, {Member(rar, L"test.com")}},
        {L"Rundak.dll", {rar.wstring()}, {Member(zip, L"test.com")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::filesystem::path(c.library).string());
        ClearDetectionRows(program_.path(), L"MALQUEUE");
        const auto library = program_ / L"Libraries" / c.library;
        const auto aside = program_ / (std::wstring(c.library) + L".aside");
        std::filesystem::rename(library, aside);
        ScanRequest request = ArchiveRequest();
        request.Extensions = "RTP";
        EngineReceiver receiver;
        Run(receiver, request);
        std::filesystem::rename(aside, library);
        EXPECT_EQ(NotScanned(receiver), c.named);
        EXPECT_EQ(RowPaths(L"MALQUEUE"), c.rows);
        const std::string report = SinglePathReportText();
        for (const auto& named : c.named)
            EXPECT_TRUE(ReportNames(report, "Archive not scanned (the library that reads its kind could not be loaded)",
                                    named))
                << report;
        std::filesystem::remove_all(program_ / L"Reports" / L"EXP");
        std::filesystem::create_directories(program_ / L"Reports" / L"EXP");
    }
}

}  // namespace
