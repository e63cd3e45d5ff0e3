// Rundak.dll through its exported interface, driven the way the engine
// drives it: open for extraction, read headers, unpack each file member to a
// numbered work file, close.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "libs/win32/scoped_handles.h"
#include "tests/rundak/md5.h"
#include "tests/rundak/rar3_stream_writer.h"
#include "tests/rundak/rar_writer.h"
#include "tests/rundak/rundak_library.h"
#include "tests/support/temp_folder.h"

namespace rundak::testing {
namespace {

using veltrane::testing::ReadWholeFile;
using veltrane::testing::TempFolder;

// For example /src/fixtures becomes Z:/src/fixtures, while a path that already starts with a drive
// is used unchanged.
std::filesystem::path FixtureFolder() {
    std::string folder = RUNDAK_FIXTURES;
    if (!folder.empty() && folder[0] == '/') folder = "Z:" + folder;  // the host's root under Wine
    return std::filesystem::path(folder);
}

bool FixturesPresent() { return std::filesystem::is_directory(FixtureFolder()); }

// Turns archive bytes into the string that WriteFile takes and that can be searched with find.
std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// True when nobody else holds the file open: an exclusive open succeeds.
bool NotHeldOpen(const std::filesystem::path& file) {
    // A share mode of 0 makes the open fail while any other handle to the file exists. It fails
    // just as well when the file is missing, so callers must know that the file exists.
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

// What the engine would see of one file member: the header fields, the answer of ProcessFile and
// the work file it left.
struct UnpackedMember {
    std::wstring name;
    unsigned attributes;
    int result;
    std::string data;  // empty when the work file does not exist
    bool fileExists;
};

class DllTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test calls through an entry
    // that was not loaded.
    void SetUp() override { ASSERT_TRUE(lib.Loaded()) << "Rundak.dll not staged or an entry is missing"; }

    // The engine's sequence: ANSI archive name, extract mode, folders passed
    // over, members to <work>\<n>.tmp.scanobj.
    std::vector<UnpackedMember> ScanLikeTheEngine(const std::filesystem::path& archive, unsigned* openResult = nullptr) {
        std::vector<UnpackedMember> members;
        std::string ansiName = archive.string();
        RAROpenArchiveDataEx open = {};
        open.ArcName = ansiName.data();
        open.OpenMode = RAR_OM_EXTRACT;
        // A value that is no result code, so an Open that forgets to fill in the field is noticed.
        open.OpenResult = 0xFFFF;
        void* handle = lib.Open(&open);
        // Handed out before the early return, because the failing opens are the ones whose code
        // callers ask for.
        if (openResult) *openResult = open.OpenResult;
        if (open.OpenResult != 0) {
            EXPECT_EQ(handle, nullptr);
            return members;
        }
        EXPECT_NE(handle, nullptr);
        auto header = std::make_unique<RARHeaderDataEx>();
        int counter = 0;
        while (lib.ReadHeader(handle, header.get()) == ERAR_SUCCESS) {
            // The folder is left without a ProcessFile call, so ReadHeader has to move on to the
            // next member by itself.
            if (header->FileAttr & 0x10) continue;
            const std::wstring work = (work_.path() / (std::to_wstring(counter) + L".tmp.scanobj")).wstring();
            // ProcessFile takes a writable, null-terminated wide string. Copying the range of a
            // wstring leaves out its terminator, hence the push_back.
            std::vector<wchar_t> target(work.begin(), work.end());
            target.push_back(L'\0');
            UnpackedMember member;
            member.name = header->FileNameW;
            member.attributes = header->FileAttr;
            // With no target folder and a full path as the last argument, the member's own name
            // has no say in where the data goes.
            member.result = lib.ProcessFile(handle, RAR_EXTRACT, nullptr, target.data());
            member.fileExists = std::filesystem::exists(work);
            // Existence is recorded separately, because an empty file and no file both give empty
            // data.
            if (member.fileExists) member.data = ReadWholeFile(work);
            std::filesystem::remove(work);
            members.push_back(member);
            // Counts file members only, so folders leave no gaps in the work file numbers.
            ++counter;
        }
        // Reached whatever ended the loop: this helper does not report whether the walk stopped at
        // the end of the archive or at damage.
        EXPECT_EQ(lib.Close(handle), ERAR_SUCCESS);
        return members;
    }

    RundakLibrary lib;
    // Takes the archives a test writes, while work_ takes the unpacked files.
    // RealArchivesUnpackOnlyInsideTheTargetFolder uses them the other way round.
    TempFolder files_;
    TempFolder work_;
};

TEST_F(DllTest, UnpacksTheFixtureArchivesLikeTheEngineDoes) {
    ASSERT_TRUE(FixturesPresent()) << RUNDAK_FIXTURES << " is missing: the real archives are part of this test";
    struct Case {
        const char* archive;
        std::wstring name;
        const char* md5;
    };
    const std::vector<Case> cases = {
        {"lz-jpeg-text.rar", L"testContent\\hello.txt", "8f69c16308dee631deaa868836bf6bf6"},
        {"lz-jpeg-text.rar", L"testContent\\pug.jpg", "47f42324c6d113838506452c28679495"},
        {"stored-folders.rar", L"example\\foo\\bar.txt", "3858f62230ac3c915f300c664312c63f"},
        {"stored-folders.rar", L"example\\hoge.txt", "329435e5e66be809a656af105f42401e"},
        {"stored-cp932-names.rar",
         L"\u30C7\u30A3\u30EC\u30AF\u30C8\u30EA\\\u30C6\u30AD\u30B9\u30C8\u30D5\u30A1\u30A4\u30EB.txt",
         "6727a7a3fddcf5b05c952f1d787a6a58"},
    };
    // Each case unpacks its whole archive again and picks out one member by name. Names are
    // expected with backslashes, as the interface reports them.
    for (const Case& c : cases) {
        const auto members = ScanLikeTheEngine(FixtureFolder() / c.archive);
        bool found = false;
        for (const UnpackedMember& m : members) {
            if (m.name != c.name) continue;
            found = true;
            EXPECT_EQ(m.result, ERAR_SUCCESS) << c.archive;
            EXPECT_EQ(Md5Hex(m.data), c.md5) << c.archive;
        }
        // Without this check a member missing from the archive would pass unnoticed, since the
        // loop above only tests names that match.
        EXPECT_TRUE(found) << c.archive;
    }
}

// Every real archive of libarchive's test suite (sound, encrypted, split over
// volumes, made to crash readers) unpacked by member names into a target
// folder: each ends cleanly and nothing lands outside the folder.
TEST_F(DllTest, RealArchivesUnpackOnlyInsideTheTargetFolder) {
    const std::filesystem::path fixtures = FixtureFolder() / "libarchive";
    ASSERT_TRUE(std::filesystem::is_directory(fixtures)) << fixtures << " is missing: the real archives are part of this test";
    // Read from a copy of this test's own: whether the library still holds an
    // archive is asked with an open that shares nothing, which fails while
    // another test program reads the same fixture.
    const std::filesystem::path folder = work_.path() / "libarchive";
    // A copy without options takes the files directly in the folder and does not descend into
    // subfolders.
    std::filesystem::copy(fixtures, folder);
    // The fixtures may be read-only; the copies must not be, or the test's
    // folder cannot be removed.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    for (const auto& copy : std::filesystem::directory_iterator(folder))
        std::filesystem::permissions(copy.path(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    const std::filesystem::path targets = files_.path() / "targets";
    int archives = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        const std::filesystem::path archive = file.path();
        // The .exe files are archives behind a program stub. The comparison is case-sensitive, so
        // a fixture ending in .RAR would be left out.
        if (archive.extension() != ".rar" && archive.extension() != ".exe") continue;
        ++archives;
        SCOPED_TRACE(archive.filename().string());
        // Each archive needs a stem of its own: the count at the end covers everything in the
        // target folder, so a.rar and a.exe together would spoil each other's result.
        const std::filesystem::path target = targets / archive.stem();
        std::filesystem::create_directories(target);
        std::string ansiName = archive.string();
        RAROpenArchiveDataEx open = {};
        open.ArcName = ansiName.data();
        open.OpenMode = RAR_OM_EXTRACT;
        open.OpenResult = 0xFFFF;
        void* handle = lib.Open(&open);
        // Refusal is a valid outcome for these fixtures, but only as a bad archive or for want of
        // a password, and never with a handle.
        if (open.OpenResult != ERAR_SUCCESS) {
            EXPECT_EQ(handle, nullptr);
            EXPECT_TRUE(open.OpenResult == ERAR_BAD_ARCHIVE || open.OpenResult == ERAR_MISSING_PASSWORD)
                << open.OpenResult;
            continue;
        }
        ASSERT_NE(handle, nullptr);
        auto header = std::make_unique<RARHeaderDataEx>();
        std::wstring destination = target.wstring();
        std::vector<wchar_t> destPath(destination.begin(), destination.end());
        destPath.push_back(L'\0');
        int unpackedFiles = 0;
        int read = ERAR_SUCCESS;
        while ((read = lib.ReadHeader(handle, header.get())) == ERAR_SUCCESS) {
            // Here the folder is given and the file name is not, so the library builds the path
            // from the member name; this is the mode in which a hostile name could matter. The
            // answer is only counted, since many of these members may fail.
            const int result = lib.ProcessFile(handle, RAR_EXTRACT, destPath.data(), nullptr);
            if (result == ERAR_SUCCESS && !(header->Flags & RHDF_DIRECTORY)) ++unpackedFiles;
        }
        // The walk may stop at damage, but any other code means it ended for a reason these
        // archives do not explain.
        EXPECT_TRUE(read == ERAR_END_ARCHIVE || read == ERAR_BAD_ARCHIVE || read == ERAR_BAD_DATA) << read;
        EXPECT_EQ(lib.Close(handle), ERAR_SUCCESS);
        // Close must have released the archive, even after members that failed.
        EXPECT_TRUE(NotHeldOpen(archive));
        // A member that failed leaves no file behind.
        int files = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(target))
            files += entry.is_regular_file();
        // Unlike the work file mode, where a damaged member leaves its bytes, unpacking into a
        // folder must leave exactly one file for each success.
        EXPECT_EQ(files, unpackedFiles);
    }
    // An empty fixture folder would otherwise let the test pass without opening anything.
    EXPECT_FALSE(archives == 0) << "no archive in " << folder;
    // Nothing beside the target folders.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(files_.path())) {
        // Relative to targets, an entry inside starts with its folder name, targets itself gives a
        // single dot, and anything beside it starts with two dots and fails.
        const std::filesystem::path relative = std::filesystem::relative(entry.path(), targets);
        EXPECT_FALSE(relative.empty() || *relative.begin() == "..") << entry.path() << " is outside the targets";
    }
}

// Opened for listing only, so each member is skipped. The directory bit in FileAttr, which the
// engine goes by, must agree with the RHDF_DIRECTORY flag for files as well as folders.
TEST_F(DllTest, FolderEntriesCarryTheDirectoryAttribute) {
    ASSERT_TRUE(FixturesPresent()) << RUNDAK_FIXTURES << " is missing: the real archives are part of this test";
    std::string name = (FixtureFolder() / "stored-folders.rar").string();
    RAROpenArchiveDataEx open = {};
    open.ArcName = name.data();
    open.OpenMode = RAR_OM_LIST;
    void* handle = lib.Open(&open);
    ASSERT_NE(handle, nullptr);
    auto header = std::make_unique<RARHeaderDataEx>();
    int folders = 0, files = 0;
    while (lib.ReadHeader(handle, header.get()) == ERAR_SUCCESS) {
        const bool folder = (header->Flags & RHDF_DIRECTORY) != 0;
        EXPECT_EQ((header->FileAttr & 0x10) != 0, folder) << header->FileName;
        (folder ? folders : files)++;
        EXPECT_EQ(lib.ProcessFile(handle, RAR_SKIP, nullptr, nullptr), ERAR_SUCCESS);
    }
    EXPECT_EQ(folders, 3);
    EXPECT_EQ(files, 2);
    EXPECT_EQ(lib.Close(handle), ERAR_SUCCESS);
}

TEST_F(DllTest, ArchivesThatCannotBeOpenedReportWhy) {
    struct Case {
        const char* what;
        std::filesystem::path path;
        unsigned expected;
    };
    // The files are written while the table is built, so they all exist before the first case
    // runs.
    std::vector<Case> cases = {
        {"missing file", files_.path() / "missing.rar", ERAR_EOPEN},
        {"not an archive", files_.WriteFile("text.rar", "just some text"), ERAR_BAD_ARCHIVE},
        {"empty file", files_.WriteFile("empty.rar", ""), ERAR_BAD_ARCHIVE},
        {"encrypted headers", FixtureFolder() / "encrypted.rar", ERAR_MISSING_PASSWORD},
    };
    for (const Case& c : cases) {
        unsigned result = 0;
        EXPECT_TRUE(ScanLikeTheEngine(c.path, &result).empty()) << c.what;
        EXPECT_EQ(result, c.expected) << c.what;
        // NotHeldOpen is false for a missing file too, so it is asked only where there is a file
        // that a failed open could have left locked.
        if (std::filesystem::exists(c.path)) {
            EXPECT_TRUE(NotHeldOpen(c.path)) << c.what;
        }
    }
}

// An archive a download still writes (sharing reads) is read as the
// engine's plain read reads it; one its holder shares with nobody cannot be
// opened, and says so rather than passing for no archive.
TEST_F(DllTest, AnArchiveInUseIsReadWhenSharedAndNotOpenedWhenNot) {
    const auto archive = files_.WriteFile("in use.rar", Bytes(WriteRar4({{u"a.txt", "inside"}})));
    // The first holder writes and lets others read; a reader gets in only if its own share mode
    // allows that writer. The second shares nothing, so any open fails, and the answer must be
    // ERAR_EOPEN and not ERAR_BAD_ARCHIVE.
    const struct {
        DWORD access, share;
        unsigned expected;
        size_t members;
    } holders[] = {{GENERIC_WRITE, FILE_SHARE_READ, ERAR_SUCCESS, 1}, {GENERIC_READ, 0, ERAR_EOPEN, 0}};
    for (const auto& holder : holders) {
        SCOPED_TRACE(holder.share);
        // Closed at the end of each round, which the second holder relies on: its exclusive open
        // would fail while the first was still there.
        const veltrane::win32::ScopedHandle held(CreateFileW(archive.c_str(), holder.access, holder.share, nullptr,
                                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        unsigned result = 0xFFFF;
        EXPECT_EQ(ScanLikeTheEngine(archive, &result).size(), holder.members);
        EXPECT_EQ(result, holder.expected);
    }
}

// A member whose data fails its check value leaves what came out, for the
// caller to scan; the answer still says it is damaged.
TEST_F(DllTest, MembersThatCannotBeUnpackedLeaveNoWorkFileDamagedOnesTheirBytes) {
    WriterMember secret{u"secret.txt", "ciphertext"};
    secret.encrypted = true;
    WriterMember damaged{u"damaged.txt", "payload"};
    WriterMember ok{u"ok.txt", "fine"};
    auto bytes = WriteRar4({secret, damaged, ok});
    // Damage the middle member's data after its CRC was written.
    const std::string all = Bytes(bytes);
    // The data is stored uncompressed, so it can be found as text; the member's name does not
    // contain the word. Flipping 0x20 turns p (0x70) into P (0x50), which is the Payload expected
    // below.
    bytes[all.find("payload")] ^= 0x20;
    const auto members = ScanLikeTheEngine(files_.WriteFile("mixed.rar", Bytes(bytes)));
    ASSERT_EQ(members.size(), 3u);
    // No password means no output at all, so there is no work file to scan, whereas the damaged
    // member below has one. Neither failure stops the walk before the third member.
    EXPECT_EQ(members[0].result, ERAR_MISSING_PASSWORD);
    EXPECT_FALSE(members[0].fileExists);
    EXPECT_EQ(members[1].result, ERAR_BAD_DATA);
    EXPECT_TRUE(members[1].fileExists);
    EXPECT_EQ(members[1].data, "Payload");
    EXPECT_EQ(members[2].result, ERAR_SUCCESS);
    EXPECT_EQ(members[2].data, "fine");
}

// The folder is passed over, leaving one member. Its name is written with a forward slash and must
// come back with a backslash and its accents intact.
TEST_F(DllTest, Rar5ArchivesUnpackThroughTheSameInterface) {
    WriterMember folder{u"dir", ""};
    folder.directory = true;
    const auto members = ScanLikeTheEngine(
        files_.WriteFile("five.rar", Bytes(WriteRar5({folder, {u"dir/\u00E9t\u00E9.txt", "summer"}}))));
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].name, L"dir\\\u00E9t\u00E9.txt");
    EXPECT_EQ(members[0].result, ERAR_SUCCESS);
    EXPECT_EQ(members[0].data, "summer");
}

TEST_F(DllTest, UnpackingToAFolderKeepsHostileNamesInside) {
    const auto archive = files_.WriteFile(
        "hostile.rar", Bytes(WriteRar4({{u"../escape.txt", "1"}, {u"C:/abs/path.txt", "2"}, {u"sub/fine.txt", "3"}})));
    // A folder apart from the fixture's own, so its parent can be searched for the file that tries
    // to climb out.
    TempFolder target;
    std::wstring archiveName = archive.wstring();
    RAROpenArchiveDataEx open = {};
    open.ArcNameW = archiveName.data();
    open.OpenMode = RAR_OM_EXTRACT;
    void* handle = lib.Open(&open);
    ASSERT_NE(handle, nullptr);
    // The wstring's own buffer is writable and null-terminated, so it can be passed directly as
    // the target folder.
    std::wstring dest = target.wpath();
    auto header = std::make_unique<RARHeaderDataEx>();
    std::vector<int> results;
    while (lib.ReadHeader(handle, header.get()) == ERAR_SUCCESS)
        results.push_back(lib.ProcessFile(handle, RAR_EXTRACT, dest.data(), nullptr));
    EXPECT_EQ(lib.Close(handle), ERAR_SUCCESS);
    // The suite's one rule for member names: what climbs or names a drive is refused.
    EXPECT_EQ(results, (std::vector<int>{ERAR_ECREATE, ERAR_ECREATE, ERAR_SUCCESS}));
    EXPECT_FALSE(std::filesystem::exists(target.path().parent_path() / "escape.txt"));
    // The drive name must not be turned into a harmless folder name and unpacked there either; the
    // member is refused as a whole.
    EXPECT_FALSE(std::filesystem::exists(target.path() / "C_"));
    EXPECT_EQ(ReadWholeFile(target.path() / "sub" / "fine.txt"), "3");
}

TEST_F(DllTest, SkippedMemberOfASolidArchiveStillLetsTheNextOneUnpack) {
    // Two compressed members; the second continues the first's tables.
    auto packed = [](const std::string& text, bool tables) {
        Rar3StreamWriter w;
        if (tables) w.Tables();
        w.Literals(text);
        w.EndOfFile();
        return w.Finish();
    };
    WriterMember first(u"first.txt", "skipped text");
    first.packed = packed("skipped text", true);
    first.method = 0x33;
    WriterMember second(u"second.txt", "wanted text");
    second.packed = packed("wanted text", false);
    second.method = 0x33;
    // Marks the member as continuing its predecessor; without tables in its data it could not
    // stand alone.
    second.solid = true;
    std::wstring name = files_.WriteFile("solid.rar", Bytes(WriteRar4({first, second}, true, true))).wstring();
    RAROpenArchiveDataEx open = {};
    open.ArcNameW = name.data();
    open.OpenMode = RAR_OM_EXTRACT;
    void* handle = lib.Open(&open);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(open.Flags & ROADF_SOLID, unsigned(ROADF_SOLID));
    auto header = std::make_unique<RARHeaderDataEx>();
    ASSERT_EQ(lib.ReadHeader(handle, header.get()), ERAR_SUCCESS);
    // The skip must still succeed for the caller, yet the library has to decode this member at
    // some point before the next one is unpacked, or the tables would be missing.
    EXPECT_EQ(lib.ProcessFile(handle, RAR_SKIP, nullptr, nullptr), ERAR_SUCCESS);
    ASSERT_EQ(lib.ReadHeader(handle, header.get()), ERAR_SUCCESS);
    EXPECT_EQ(header->Flags & RHDF_SOLID, unsigned(RHDF_SOLID));
    EXPECT_EQ(header->Method, 0x33u);
    const std::wstring out = (work_.path() / L"0.tmp.scanobj").wstring();
    std::vector<wchar_t> target(out.begin(), out.end());
    target.push_back(L'\0');
    EXPECT_EQ(lib.ProcessFile(handle, RAR_EXTRACT, nullptr, target.data()), ERAR_SUCCESS);
    // The exact text proves that the tables carried over, which a success code alone would not.
    EXPECT_EQ(ReadWholeFile(out), "wanted text");
    EXPECT_EQ(lib.ReadHeader(handle, header.get()), ERAR_END_ARCHIVE);
    EXPECT_EQ(lib.Close(handle), ERAR_SUCCESS);
}

TEST_F(DllTest, ForeignAndClosedHandlesAreRefused) {
    // A valid address that the library never handed out, so it must compare handles with those it
    // knows and cannot rely on a null check.
    int notAHandle = 0;
    auto header = std::make_unique<RARHeaderDataEx>();
    EXPECT_EQ(lib.Close(&notAHandle), ERAR_ECLOSE);
    EXPECT_EQ(lib.Close(nullptr), ERAR_ECLOSE);
    EXPECT_EQ(lib.ReadHeader(&notAHandle, header.get()), ERAR_ECLOSE);
    EXPECT_EQ(lib.ProcessFile(&notAHandle, RAR_TEST, nullptr, nullptr), ERAR_ECLOSE);

    // From here on a real handle is taken through its whole life: too early a call, normal use,
    // the end, closing and closing again.
    std::wstring name = files_.WriteFile("one.rar", Bytes(WriteRar4({{u"a.txt", "a"}}))).wstring();
    RAROpenArchiveDataEx open = {};
    open.ArcNameW = name.data();
    void* handle = lib.Open(&open);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(lib.ProcessFile(handle, RAR_TEST, nullptr, nullptr), ERAR_UNKNOWN);  // no header read yet
    ASSERT_EQ(lib.ReadHeader(handle, header.get()), ERAR_SUCCESS);
    EXPECT_EQ(lib.ProcessFile(handle, RAR_TEST, nullptr, nullptr), ERAR_SUCCESS);
    EXPECT_EQ(lib.ReadHeader(handle, header.get()), ERAR_END_ARCHIVE);
    // Reaching the end of the archive does not release the file; only Close does, as the last
    // check shows.
    EXPECT_FALSE(NotHeldOpen(name));
    EXPECT_EQ(lib.Close(handle), ERAR_SUCCESS);
    // The pointer was valid a moment ago, so the library must forget a handle when it closes it
    // and refuse the second call without touching what it pointed to.
    EXPECT_EQ(lib.Close(handle), ERAR_ECLOSE);
    EXPECT_TRUE(NotHeldOpen(name));
}

}  // namespace
}  // namespace rundak::testing
