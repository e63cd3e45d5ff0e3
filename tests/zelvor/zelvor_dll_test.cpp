// Zelvor.dll as its callers see it: loaded by path, entries found by their
// plain names, members written into the target folder and announced to the
// service callback, hostile archives kept within the caps and the folder.
#include "libs/win32/scoped_handles.h"
#include "outside/zelvor/zelvor_api.h"
#include "tests/support/program_folder.h"
#include "tests/support/temp_folder.h"
#include "tests/zelvor/zip_writer.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using veltrane::testing::ReadWholeFile;
using veltrane::testing::StagedProgramFolder;
using veltrane::testing::TempFolder;
using veltrane::testing::ZipMemberSpec;
using veltrane::testing::ZipWriter;

namespace {

// What the callbacks saw during one call; the callbacks carry no context.
struct CallbackLog {
    // Paths in the order the service callback received them; tests compare the whole vector, so
    // the order matters too.
    std::vector<std::string> written;
    std::vector<std::string> listed;
    std::vector<std::string> replaceQuestions;
    // A negative value switches stopping off. The count is the size of the written list, so it
    // runs on over several calls until the log is reset.
    int stopAfter = -1;  // answer 1 after this many members
    int replaceAnswer = IDM_REPLACE_NO;
};
// SetUp clears it for each test. A test that unpacks several times sees the entries of all its
// calls together unless it assigns a fresh log in between.
CallbackLog g_log;

int ZELVOR_CALL OnPrint(char*, unsigned long) { return 0; }
int ZELVOR_CALL OnReplace(char* name) {
    g_log.replaceQuestions.emplace_back(name);
    return g_log.replaceAnswer;
}
// Leaves the password buffer untouched, so an encrypted member gets no password from the tests.
int ZELVOR_CALL OnPassword(char*, int, const char*, const char*) { return 1; }
// Only the name is kept, as a copy in a std::string, so the entry stays valid whatever becomes of
// the caller's buffer.
void ZELVOR_CALL OnMessage(unsigned long, unsigned long, unsigned, unsigned, unsigned, unsigned, unsigned, unsigned,
                           char, char* name, char*, unsigned long, char) {
    g_log.listed.emplace_back(name);
}
// The path is recorded before the count is compared: with stopAfter at 1 the very first member
// already gets the answer 1, after it has been logged.
int ZELVOR_CALL OnService(const char* path, unsigned long) {
    g_log.written.emplace_back(path);
    return g_log.stopAfter >= 0 && static_cast<int>(g_log.written.size()) >= g_log.stopAfter ? 1 : 0;
}

// Googletest builds a new fixture object for each test, so each one loads the library anew and
// works in its own temporary folder. The usual path through it is Archive, which writes the bytes
// to disk, then Options, then Unzip, and after that a look at g_log and at the files.
class ZelvorDll : public ::testing::Test {
protected:
    using ValidateFn = int(ZELVOR_CALL*)(const char*, int);
    using UnzipFn = int(ZELVOR_CALL*)(int, char**, int, char**, DCL*, USERFUNCTIONS*);
    using UnzipLimitedFn = int(ZELVOR_CALL*)(int, char**, int, char**, DCL*, USERFUNCTIONS*, const ZelvorLimits*);

    void SetUp() override {
        g_log = CallbackLog{};
        const auto dll = StagedProgramFolder() / L"Libraries" / L"Zelvor.dll";
        module_ = LoadLibraryW(dll.c_str());
        // A fatal failure here skips the rest of SetUp and the test body, so no test calls through
        // a null entry pointer.
        ASSERT_NE(module_, nullptr) << dll;
        validate_ = reinterpret_cast<ValidateFn>(GetProcAddress(module_, "Wiz_Validate"));
        unzip_ = reinterpret_cast<UnzipFn>(GetProcAddress(module_, "Wiz_SingleEntryUnzip"));
        unzipLimited_ = reinterpret_cast<UnzipLimitedFn>(GetProcAddress(module_, "Wiz_SingleEntryUnzipLimited"));
        // GetProcAddress gives null for a name that is not exported exactly as spelled, so this
        // also checks that the entries carry undecorated names.
        ASSERT_TRUE(validate_ && unzip_ && unzipLimited_);
        // The folder exists before the call; the listing test deletes it to see that listing does
        // not create it again.
        fs::create_directories(target());
    }
    // This runs even after SetUp has failed, hence the check for a library that was never loaded.
    void TearDown() override {
        if (module_) FreeLibrary(module_);
    }

    // The target folder is one level inside the temporary folder, so that
    // anything escaping it shows up beside it.
    fs::path target() const { return temp_.path() / L"out"; }
    std::string ansi(const fs::path& p) const { return p.string(); }

    // Each call takes a new number, so archive1.zip is not overwritten by the next one. The files
    // lie beside the target folder, and their extension is what FilesEverywhere leaves out.
    std::string Archive(const std::string& bytes) {
        return ansi(temp_.WriteFile(L"archive" + std::to_wstring(++archives_) + L".zip", bytes));
    }

    // The returned structure points into archiveName_ and targetName_ and owns nothing. A second
    // call reassigns both strings, so a DCL made earlier must not be used after it; a copy of the
    // latest one may be used again.
    DCL Options(const std::string& archive, int keepFolders = 0) {
        archiveName_ = archive;
        targetName_ = ansi(target());
        // Value initialization leaves every switch not set below at zero.
        DCL options{};
        // With noflag at 1 an existing file is replaced without a question; the test of the
        // replace callback sets it back to 0.
        options.noflag = 1;
        options.ndflag = keepFolders;
        options.lpszZipFN = archiveName_.c_str();
        options.lpszExtractDir = targetName_.c_str();
        return options;
    }

    static USERFUNCTIONS Callbacks() {
        USERFUNCTIONS callbacks{};
        callbacks.print = OnPrint;
        callbacks.replace = OnReplace;
        callbacks.password = OnPassword;
        callbacks.SendApplicationMessage = OnMessage;
        callbacks.ServCallBk = OnService;
        return callbacks;
    }

    // The include list is taken by value because the entry wants writable char pointers, and
    // data() on these copies supplies them for the length of the call. Without limits the plain
    // entry is called, otherwise the limited one.
    int Unzip(DCL options, std::vector<std::string> include = {}, const ZelvorLimits* limits = nullptr) {
        USERFUNCTIONS callbacks = Callbacks();
        // There is room for 100 names, and the loop below does not check it, so a test must not
        // pass more.
        std::vector<char*> slots(100, nullptr);
        for (size_t i = 0; i < include.size(); ++i) slots[i] = include[i].data();
        std::vector<char*> none(100, nullptr);
        // The DLL gets the fixture's copy, not the local one, so that the totals it writes back,
        // such as NumMembers and TotalSize, can be read after the call returns.
        lastCallbacks_ = callbacks;
        const int rc = limits ? unzipLimited_(static_cast<int>(include.size()), slots.data(), 0, none.data(), &options,
                                              &lastCallbacks_, limits)
                              : unzip_(static_cast<int>(include.size()), slots.data(), 0, none.data(), &options,
                                       &lastCallbacks_);
        return rc;
    }

    // Every file below the temporary folder, relative to it.
    std::vector<std::string> FilesEverywhere() const {
        std::vector<std::string> files;
        // The walk starts above the target folder, so a file that escaped shows up without the
        // out/ prefix. The iteration order is unspecified, which is why the tests compare the
        // result with lists of one file at most.
        for (const auto& entry : fs::recursive_directory_iterator(temp_.path()))
            if (entry.is_regular_file() && entry.path().extension() != L".zip")
                files.push_back(fs::relative(entry.path(), temp_.path()).generic_string());
        return files;
    }

    // The DLL puts a forward slash between folder and member name, whatever separators the folder
    // itself has. Folders inside the member name come back with backslashes, so callers must write
    // those themselves.
    std::string WrittenPath(const std::string& relative) const { return ansi(target()) + "/" + relative; }

    TempFolder temp_;
    HMODULE module_ = nullptr;
    ValidateFn validate_ = nullptr;
    UnzipFn unzip_ = nullptr;
    UnzipLimitedFn unzipLimited_ = nullptr;
    USERFUNCTIONS lastCallbacks_{};
    std::string archiveName_, targetName_;
    int archives_ = 0;
};

TEST_F(ZelvorDll, ValidatesOnlyReadableArchives) {
    const auto good = ZipWriter().AddStored("a", "b").Build();
    EXPECT_EQ(validate_(Archive(good).c_str(), 1), ZELVOR_OK);
    EXPECT_EQ(validate_(Archive("just some text, no archive").c_str(), 1), ZELVOR_NOT_ZIP);
    EXPECT_EQ(validate_(ansi(temp_.path() / L"missing.zip").c_str(), 1), ZELVOR_NOT_ZIP);
    // The last three bytes belong to the end record, which is then incomplete. The test asks only
    // that the answer is not ZELVOR_OK.
    EXPECT_NE(validate_(Archive(good.substr(0, good.size() - 3)).c_str(), 1), ZELVOR_OK);
    EXPECT_EQ(validate_(Archive("no archive").c_str(), 0), 1);
}

// An archive that a download still writes (sharing reads) is read; one its
// holder shares with nobody is unreadable, which says nothing of whether it
// is a ZIP.
TEST_F(ZelvorDll, AnArchiveInUseIsReadWhenSharedAndUnreadableWhenNot) {
    const std::string archive = Archive(ZipWriter().AddDeflated("inside.txt", "found").Build());
    // Windows refuses a second open that does not share the access already granted. The first
    // holder has write access, so reading succeeds only if the DLL opens the archive with write
    // sharing; the second shares nothing, so no open can succeed.
    const struct {
        DWORD access, share;
        int validated, unpacked;
    } holders[] = {{GENERIC_WRITE, FILE_SHARE_READ, ZELVOR_OK, ZELVOR_OK},
                   {GENERIC_READ, 0, ZELVOR_UNREADABLE, ZELVOR_UNREADABLE}};
    for (const auto& holder : holders) {
        SCOPED_TRACE(holder.share);
        // The handle closes at the end of each pass. Were the first still open, the second
        // CreateFileA, which shares nothing, would fail.
        const veltrane::win32::ScopedHandle held(CreateFileA(archive.c_str(), holder.access, holder.share, nullptr,
                                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        EXPECT_EQ(validate_(archive.c_str(), 1), holder.validated);
        EXPECT_EQ(Unzip(Options(archive)), holder.unpacked);
    }
    // The file comes from the first pass; the refused second one must leave it alone.
    EXPECT_EQ(ReadWholeFile(target() / L"inside.txt"), "found");
}

TEST_F(ZelvorDll, WritesStoredAndDeflatedMembersFlatAndAnnouncesEach) {
    const std::string big(200000, 'q');
    const auto archive = Archive(ZipWriter()
                                     .AddStored("readme.txt", "stored text")
                                     .AddDeflated("dir/sub/data.bin", big)
                                     .AddStored("dir/", "")
                                     .Build());
    EXPECT_EQ(Unzip(Options(archive)), ZELVOR_OK);
    EXPECT_EQ(ReadWholeFile(target() / L"readme.txt"), "stored text");
    EXPECT_EQ(ReadWholeFile(target() / L"data.bin"), big);
    // The folder entry is counted but not announced, and the announcements follow the archive
    // order.
    EXPECT_EQ(g_log.written, (std::vector<std::string>{WrittenPath("readme.txt"), WrittenPath("data.bin")}));
    EXPECT_FALSE(fs::exists(target() / L"dir"));
    EXPECT_EQ(lastCallbacks_.NumMembers, 3u);  // the folder entry is a member too
    // 11 bytes of "stored text" plus 200000 bytes of data; the folder entry adds nothing.
    EXPECT_EQ(lastCallbacks_.TotalSize, 200011u);
}

TEST_F(ZelvorDll, KeepsFoldersWhenAsked) {
    const auto archive = Archive(ZipWriter().AddStored("dir/", "").AddDeflated("dir/sub/data.txt", "deep").Build());
    EXPECT_EQ(Unzip(Options(archive, 1)), ZELVOR_OK);
    EXPECT_EQ(ReadWholeFile(target() / L"dir" / L"sub" / L"data.txt"), "deep");
    EXPECT_EQ(g_log.written, std::vector<std::string>{WrittenPath("dir\\sub\\data.txt")});
}

TEST_F(ZelvorDll, DamagedMembersAreNotKeptNorAnnounced) {
    const auto archive = Archive(ZipWriter()
                                     .Add({.name = "bad.txt", .data = "corrupted", .crc = 7})
                                     .Add({.name = "bad2.bin", .data = std::string(5000, 'x'), .deflate = true, .crc = 9})
                                     .AddStored("good.txt", "fine")
                                     .Build());
    // The good member comes last and succeeds, yet the call still reports the damage met before
    // it.
    EXPECT_EQ(Unzip(Options(archive)), ZELVOR_DAMAGED);
    // Checksums can only be judged once the data has been produced, so this also shows that no
    // partial output of the two bad members stays behind.
    EXPECT_EQ(FilesEverywhere(), std::vector<std::string>{"out/good.txt"});
    EXPECT_EQ(g_log.written, std::vector<std::string>{WrittenPath("good.txt")});
}

TEST_F(ZelvorDll, EncryptedAndUnsupportedMembersAreReportedNotWritten) {
    // Bit 0 of the ZIP flags marks a member as encrypted.
    const auto archive = Archive(ZipWriter()
                                     .Add({.name = "secret.txt", .data = "ciphertext..", .flags = 1})
                                     .AddStored("plain.txt", "open")
                                     .Build());
    EXPECT_EQ(Unzip(Options(archive)), ZELVOR_ENCRYPTED);
    EXPECT_EQ(FilesEverywhere(), std::vector<std::string>{"out/plain.txt"});
    // Method 12 is bzip2 in the ZIP format.
    const auto other = Archive(ZipWriter().Add({.name = "bz", .data = "BZh", .method = uint16_t{12}}).Build());
    EXPECT_EQ(Unzip(Options(other)), ZELVOR_UNSUPPORTED);
}

TEST_F(ZelvorDll, AStopRequestEndsTheCallWith80) {
    g_log.stopAfter = 1;
    const auto archive =
        Archive(ZipWriter().AddStored("one.txt", "1").AddStored("two.txt", "2").AddStored("three.txt", "3").Build());
    EXPECT_EQ(Unzip(Options(archive)), ZELVOR_STOPPED);
    EXPECT_EQ(g_log.written.size(), 1u);
    EXPECT_FALSE(fs::exists(target() / L"two.txt"));
}

TEST_F(ZelvorDll, HostileNamesNeverLeaveTheTargetFolder) {
    const char* names[] = {"../escaped1.txt", "..\\escaped2.txt", "a/../../escaped3.txt", "/abs.txt",
                           "\\abs2.txt",      "C:\\evil.txt",      "C:evil2.txt",         "file.txt:stream",
                           "CON",             "dir/NUL.txt",       "...",                 "we?ird*name.txt"};
    // Flat unpacking and unpacking with folders turn names into paths differently, so the same
    // names go through both.
    for (int keepFolders : {0, 1}) {
        SCOPED_TRACE(keepFolders);
        g_log = CallbackLog{};
        ZipWriter writer;
        for (const char* name : names) writer.AddStored(name, std::string("content of ") + name);
        const int rc = Unzip(Options(Archive(writer.Build()), keepFolders));
        EXPECT_TRUE(rc == ZELVOR_OK || rc == ZELVOR_WARNING) << rc;
        for (const auto& file : FilesEverywhere()) EXPECT_EQ(file.rfind("out/", 0), 0u) << file;
        // Names are altered, not skipped: all twelve members must be written and announced.
        EXPECT_EQ(g_log.written.size(), std::size(names));
        for (const auto& path : g_log.written) {
            EXPECT_EQ(path.rfind(ansi(target()) + "/", 0), 0u) << path;
            // The search starts at index 2 to pass over the colon of the drive letter, so a later
            // colon, as in file.txt:stream, is caught.
            EXPECT_EQ(path.find(':', 2), std::string::npos) << path;
            EXPECT_EQ(path.find(".."), std::string::npos) << path;
        }
        EXPECT_TRUE(fs::exists(target() / L"we_ird_name.txt"));
        // Without emptying the folder, files left by the flat pass would still be there in the
        // second and could satisfy its checks.
        fs::remove_all(target());
        fs::create_directories(target());
    }
}

TEST_F(ZelvorDll, BombsStopAtTheCaps) {
    // After the structure size come the caps: 100 members, 1 MiB for one member and 4 MiB for all
    // together.
    const ZelvorLimits limits{sizeof(ZelvorLimits), 100, 1 << 20, 4 << 20};
    // Honest about its size: refused before inflating.
    auto archive = Archive(ZipWriter().AddDeflated("zeros.bin", std::string(8 << 20, '\0')).Build());
    EXPECT_EQ(Unzip(Options(archive), {}, &limits), ZELVOR_WARNING);
    // Lying about its size: inflating stops at the declared size.
    archive = Archive(ZipWriter()
                          .Add({.name = "liar.bin", .data = std::string(8 << 20, '\0'), .deflate = true,
                                .declaredSize = 1000})
                          .Build());
    EXPECT_EQ(Unzip(Options(archive), {}, &limits), ZELVOR_DAMAGED);
    // Many members within the member cap, together above the total cap.
    ZipWriter many;
    // Each part is 921600 bytes. Four make 3686400, which is below the total cap of 4194304; a
    // fifth would bring 4608000.
    for (int i = 0; i < 8; ++i) many.AddDeflated("part" + std::to_string(i), std::string(900 << 10, 'z'));
    EXPECT_EQ(Unzip(Options(Archive(many.Build())), {}, &limits), ZELVOR_WARNING);
    // The log was not reset since the start of the test, so a count of four also shows that the
    // two bombs above were not announced.
    EXPECT_EQ(g_log.written.size(), 4u);
    uint64_t total = 0;
    for (const auto& entry : fs::directory_iterator(target())) total += entry.file_size();
    EXPECT_LE(total, 4u << 20);
}

TEST_F(ZelvorDll, OverlappingMembersAreUnpackedOnce) {
    ZipWriter writer;
    writer.AddDeflated("kernel", std::string(1 << 20, 'K'));
    // Every alias is one more directory entry for member 0. Unpacking all of them would write 301
    // MiB from one compressed copy.
    for (int i = 0; i < 300; ++i) writer.AddAlias("alias" + std::to_string(i), 0);
    EXPECT_EQ(Unzip(Options(Archive(writer.Build()))), ZELVOR_DAMAGED);
    EXPECT_EQ(g_log.written, std::vector<std::string>{WrittenPath("kernel")});
    EXPECT_EQ(FilesEverywhere(), std::vector<std::string>{"out/kernel"});
}

TEST_F(ZelvorDll, TwentyThousandEmptyMembersStopAtTheMemberCap) {
    ZipWriter writer;
    // Empty members use up neither byte cap, so only the member cap of 500 can end this call.
    for (int i = 0; i < 20000; ++i) writer.AddStored("e" + std::to_string(i), "");
    const ZelvorLimits limits{sizeof(ZelvorLimits), 500, 1 << 20, 1 << 20};
    EXPECT_EQ(Unzip(Options(Archive(writer.Build())), {}, &limits), ZELVOR_WARNING);
    EXPECT_EQ(g_log.written.size(), 500u);
}

TEST_F(ZelvorDll, TruncatedAndCorruptedArchivesFailCleanly) {
    const auto whole = ZipWriter().AddDeflated("a.txt", std::string(4000, 'a')).AddStored("b.txt", "b").Build();
    // The end record without a comment is 22 bytes long. Cutting 30 bytes removes it and a piece
    // of the directory, while cutting one byte only damages the record itself.
    for (size_t cut : {size_t{0}, size_t{10}, whole.size() / 2, whole.size() - 30, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        const int rc = Unzip(Options(Archive(whole.substr(0, cut))));
        EXPECT_TRUE(rc == ZELVOR_NOT_ZIP || rc == ZELVOR_TRUNCATED || rc == ZELVOR_DAMAGED) << rc;
    }
    std::string corrupted = whole;
    // The fixed local header has 30 bytes and the name a.txt 5 more, so the data begins at byte 35
    // at the earliest.
    corrupted[40] ^= 0x55;  // inside the deflated data
    const int rc = Unzip(Options(Archive(corrupted)));
    EXPECT_EQ(rc, ZELVOR_DAMAGED);
    // The test leaves open whether the intact second member is still written, but nothing of a.txt
    // may remain.
    EXPECT_TRUE(FilesEverywhere().empty() || FilesEverywhere() == std::vector<std::string>{"out/b.txt"});
}

TEST_F(ZelvorDll, ExistingFilesAreReplacedOnlyWhenAllowed) {
    const auto archive = Archive(ZipWriter().AddStored("same.txt", "new").Build());
    temp_.WriteFile(L"out\\same.txt", "old");
    DCL ask = Options(archive);
    ask.noflag = 0;
    ask.PromptToOverwrite = 1;
    g_log.replaceAnswer = IDM_REPLACE_NO;
    // Declining a replacement is not an error: the call succeeds and the old content stays.
    EXPECT_EQ(Unzip(ask), ZELVOR_OK);
    EXPECT_EQ(ReadWholeFile(target() / L"same.txt"), "old");
    EXPECT_EQ(g_log.replaceQuestions.size(), 1u);
    g_log.replaceAnswer = IDM_REPLACE_ALL;
    // The same DCL can be used again because Options has not been called since, so its pointers
    // still hold.
    EXPECT_EQ(Unzip(ask), ZELVOR_OK);
    EXPECT_EQ(ReadWholeFile(target() / L"same.txt"), "new");
    // Overwrite without asking, even a read-only file.
    temp_.WriteFile(L"out\\same.txt", "old again");
    // Windows does not open a read-only file for writing, so the attribute has to be dealt with
    // before the content can be replaced.
    SetFileAttributesW((target() / L"same.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(Unzip(Options(archive)), ZELVOR_OK);
    EXPECT_EQ(ReadWholeFile(target() / L"same.txt"), "new");
}

TEST_F(ZelvorDll, NamesAreWrittenInTheAnsiCodePage) {
    // Flag 0x0800 marks a name as UTF-8. Without it the byte 0x82 is read as code page 437, where
    // it is an e with an acute accent. The expected names assume an ANSI code page that has this
    // letter but no Cyrillic ones.
    const auto archive = Archive(ZipWriter()
                                     .Add({.name = "caf\xc3\xa9.txt", .data = "utf8", .flags = 0x0800})
                                     .AddStored("\x82t\x82.txt", "oem")  // code page 437
                                     .Add({.name = "\xd0\x96.txt", .data = "cyrillic", .flags = 0x0800})
                                     .AddStored("with blanks.txt", "b")
                                     .Build());
    DCL options = Options(archive);
    options.SpaceToUnderscore = 1;
    EXPECT_EQ(Unzip(options), ZELVOR_OK);
    EXPECT_EQ(ReadWholeFile(target() / L"caf\u00e9.txt"), "utf8");
    EXPECT_EQ(ReadWholeFile(target() / L"\u00e9t\u00e9.txt"), "oem");
    EXPECT_EQ(ReadWholeFile(target() / L"_.txt"), "cyrillic");  // no such letter in the code page
    EXPECT_EQ(ReadWholeFile(target() / L"with_blanks.txt"), "b");
}

TEST_F(ZelvorDll, NameListsAndListingMode) {
    const auto archive = Archive(
        ZipWriter().AddStored("___sdata", "db").AddStored("other.txt", "x").AddStored("dir/___appdata", "app").Build());
    EXPECT_EQ(Unzip(Options(archive), {"___sdata"}), ZELVOR_OK);
    EXPECT_EQ(g_log.written, std::vector<std::string>{WrittenPath("___sdata")});
    EXPECT_EQ(Unzip(Options(archive), {"nothing*"}), ZELVOR_NOTHING_FOUND);
    // The paths of the first call are still in the log and would break the check below that
    // listing writes nothing.
    g_log = CallbackLog{};
    DCL list = Options(archive);
    list.nvflag = 1;
    fs::remove_all(target());
    EXPECT_EQ(Unzip(list), ZELVOR_OK);
    // Listing gives full names, folders included, even though these options unpack flat.
    EXPECT_EQ(g_log.listed, (std::vector<std::string>{"___sdata", "other.txt", "dir/___appdata"}));
    EXPECT_TRUE(g_log.written.empty());
    EXPECT_FALSE(fs::exists(target()));
}

}  // namespace
