#include "outside/fileactions/file_actions.h"

#include "libs/win32/folder_tree.h"

#include "tests/rundak/rar_writer.h"
#include "tests/support/child_process.h"
#include "tests/support/exact_names.h"
#include "tests/support/program_folder.h"
#include "tests/support/temp_folder.h"
#include "tests/zelvor/zip_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>

using namespace veltrane;
using namespace veltrane::testing;

namespace {

// Whether a path names a member is the scan's to say: a plain file's name may
// hold or end in "^^^", and it is filed and shown as the path it is.
TEST(FileActions, DetectionPathsNeedAFullPathAndMayNameAMember) {
    const FileActions actions;
    const struct {
        std::wstring path;
        bool inArchive;
        std::optional<std::wstring> display;  // nothing: refused
    } cases[] = {
        {L"C:\\a\\b.exe", false, L"C:\\a\\b.exe"},
        {L"\\\\server\\share\\f.exe", false, L"\\\\server\\share\\f.exe"},
        {L"C:\\a.zip^^^x\\y.exe", true, L"C:\\a.zip - x\\y.exe"},
        {L"C:\\a.zip^^^x^^^", true, L"C:\\a.zip - x - "},
        {L"C:\\victim^^^y\\t.com", false, L"C:\\victim^^^y\\t.com"},
        {L"C:\\x^^^", false, L"C:\\x^^^"},
        {L"C:\\^^^", false, L"C:\\^^^"},
        {L"", false, std::nullopt},
        {L"relative\\f.exe", false, std::nullopt},
        {L"relative^^^f.exe", true, std::nullopt},
        {L"C:\\a.zip^^^", true, std::nullopt},  // a member without a name
        {L"C:\\a.exe", true, std::nullopt},      // a member without an archive
    };
    for (const auto& c : cases) {
        const auto checked = actions.CheckDetectionPath(c.path, c.inArchive);
        ASSERT_EQ(checked.has_value(), c.display.has_value()) << c.path;
        if (checked) EXPECT_EQ(*checked, c.path);
        EXPECT_EQ(actions.GetDisplayPath(c.path, c.inArchive), c.display) << c.path;
    }
}

std::string ZipOf(std::initializer_list<const char*> members) {
    ZipWriter zip;
    for (const char* name : members) zip.AddStored(name, "member bytes");
    return zip.Build();
}

std::string RarOf(bool rar5, const char16_t* member) {
    const std::vector<rundak::testing::WriterMember> members{{member, "member bytes"}};
    const auto bytes = rar5 ? rundak::testing::WriteRar5(members) : rundak::testing::WriteRar4(members);
    return std::string(bytes.begin(), bytes.end());
}

// "^" is legal in names: a plain file is the file its text spells and nothing
// else; a member's archive is the longest part before a "^^^" that is an
// archive the suite's readers open and that holds the rest as a member. A
// file of a cut name that is no such archive is never taken.
TEST(FileActions, AStoredTextIsResolvedAgainstTheDisk) {
    TempFolder data;
    const std::string clean = "clean";
    data.WriteFile(L"a^^^b.zip", ZipOf({"m.exe"}));
    data.WriteFile(L"a", ZipOf({"b.zip"}));
    data.WriteFile(L"plain.zip", ZipOf({"x^^^y.exe", "folder/./deep/../z.exe"}));
    data.WriteFile(L"m.zip", ZipOf({"x^^^y.com"}));
    data.WriteFile(L"m.zip^^^x", clean);
    data.WriteFile(L"n.zip", ZipOf({"^lead.com"}));
    data.WriteFile(L"n.zip^", clean);
    data.WriteFile(L"box", clean);
    data.WriteFile(L"victim", clean);
    data.WriteFile(L"r4.rar", RarOf(false, u"in/t.com"));
    data.WriteFile(L"r5.rar", RarOf(true, u"dir/u.com"));
    const std::wstring root = data.wpath() + L"\\";
    const ArchiveReaders readers(StagedProgramFolder().wstring());
    const struct {
        std::wstring stored;
        bool inArchive;
        std::wstring file;  // empty: no file is named
        FilePresence presence;
    } cases[] = {
        {L"a^^^b.zip", false, L"a^^^b.zip", FilePresence::Present},
        {L"a^^^b.zip^^^m.exe", true, L"a^^^b.zip", FilePresence::Present},
        {L"plain.zip^^^x^^^y.exe", true, L"plain.zip", FilePresence::Present},
        {L"plain.zip^^^folder\\deep\\z.exe", true, L"plain.zip", FilePresence::Present},
        {L"plain.zip^^^folder/deep/z.exe", true, L"plain.zip", FilePresence::Present},
        {L"victim^^^y\\test.com", false, L"victim^^^y\\test.com", FilePresence::Gone},  // "victim" is not it
        {L"a^^^b.zip", true, L"a", FilePresence::Present},
        {L"gone^^^y\\test.com", true, L"", FilePresence::Gone},
        // A clean file of a longer cut is no archive holding the member.
        {L"m.zip^^^x^^^y.com", true, L"m.zip", FilePresence::Present},
        {L"n.zip^^^^lead.com", true, L"n.zip", FilePresence::Present},
        // The archive went: the clean file of a shorter cut is not taken.
        {L"box^^^1.zip^^^t.com", true, L"", FilePresence::Gone},
        {L"plain.zip^^^other.exe", true, L"", FilePresence::Gone},
        {L"r4.rar^^^in\\t.com", true, L"r4.rar", FilePresence::Present},
        {L"r5.rar^^^dir\\u.com", true, L"r5.rar", FilePresence::Present},
        {L"r5.rar^^^t.com", true, L"", FilePresence::Gone},
    };
    for (const auto& c : cases) {
        const StoredObject found = LocateStoredObject(root + c.stored, c.inArchive, readers);
        EXPECT_EQ(found.file, c.file.empty() ? std::wstring() : root + c.file) << c.stored;
        EXPECT_EQ(found.presence, c.presence) << c.stored;
        EXPECT_EQ(found.inArchive, c.inArchive) << c.stored;
    }
    for (const wchar_t* name : {L"m.zip^^^x", L"n.zip^", L"box", L"victim"})
        EXPECT_EQ(ReadWholeFile(data.path() / name), clean) << name;

    // An archive that cannot be read now may still hold it: not gone.
    const auto held = data.WriteFile(L"held.zip", ZipOf({"h.com"}));
    HANDLE locked = CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    const StoredObject unread = LocateStoredObject(held.wstring() + L"^^^h.com", true, readers);
    CloseHandle(locked);
    EXPECT_EQ(unread.presence, FilePresence::Unreachable);
    EXPECT_EQ(unread.file, L"");
    // Without the readers nothing can be told either.
    TempFolder noLibraries;
    EXPECT_EQ(LocateStoredObject(root + L"a^^^b.zip^^^m.exe", true, ArchiveReaders(noLibraries.wpath())).presence,
              FilePresence::Unreachable);
}

// Any program can make a name ending in a dot or a blank; the system would
// rewrite it to its twin without them. Every file action works on the name
// as written, and the twin keeps its bytes.
TEST(FileActions, ANameEndingInADotOrBlankIsActedOnAsItself) {
    TempFolder program, data;
    const FileActions actions;
    const ArchiveReaders readers(StagedProgramFolder().wstring());
    const struct {
        const char* name;
        const wchar_t* ending;
    } endings[] = {{"dot", L"."}, {"blank", L" "}, {"dot, blank, dot", L". ."}};
    for (const auto& [label, ending] : endings) {
        SCOPED_TRACE(label);
        const std::wstring twin = (data.path() / L"twin.com").wstring();
        const std::wstring named = twin + ending;
        ASSERT_TRUE(WriteExactFile(twin, "clean twin"));
        ASSERT_TRUE(WriteExactFile(named, "detected bytes"));
        EXPECT_EQ(CheckFilePresence(named), FilePresence::Present);

        std::wstring copy;
        ASSERT_TRUE(actions.QuarantineFile(named, program.wpath(), &copy));
        std::wstring original;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(FileActions::ReadQuarantineFile(copy, original, bytes));
        EXPECT_EQ(original, named);  // restored to the name it had
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "detected bytes");

        EXPECT_TRUE(actions.RemoveFile(named));
        EXPECT_EQ(ReadExactFile(named), std::nullopt);
        EXPECT_EQ(ReadExactFile(twin), "clean twin");
        // Gone, while its twin is there.
        EXPECT_EQ(CheckFilePresence(named), FilePresence::Gone);
        EXPECT_EQ(LocateStoredObject(named, false, readers).presence, FilePresence::Gone);
        EXPECT_FALSE(actions.RemoveFile(named));

        // Restored from the quarantine under its own name, beside its twin.
        ASSERT_TRUE(WriteExactFile(original, std::string(bytes.begin(), bytes.end())));
        EXPECT_EQ(ReadExactFile(named), "detected bytes");
        EXPECT_EQ(ReadExactFile(twin), "clean twin");
        EXPECT_TRUE(actions.RemoveFile(named));
        EXPECT_TRUE(actions.RemoveFile(twin));
    }
    // An archive so named, its clean twin beside it: the member is found in it, not in the twin.
    const std::wstring zipTwin = (data.path() / L"tw.zip").wstring();
    ASSERT_TRUE(WriteExactFile(zipTwin + L".", ZipOf({"t.com"})));
    ASSERT_TRUE(WriteExactFile(zipTwin, ZipOf({"other.com"})));
    const StoredObject member = LocateStoredObject(zipTwin + L".^^^t.com", true, readers);
    EXPECT_EQ(member.file, zipTwin + L".");
    EXPECT_EQ(member.presence, FilePresence::Present);
    // The folder's own clean-up cannot delete such a name.
    EXPECT_TRUE(actions.RemoveFile(zipTwin + L"."));
}

// Any program can make files named as devices through the literal form (a
// plain path of such a name opens the device), and names as long as a name
// may be. The quarantine takes each as itself, under a copy that every plain
// reader of the folder (a listing, the uninstaller's removal of the folder)
// reaches as a file, and the copy goes back to the name it came from.
TEST(FileActions, EveryNameIsQuarantinedAndRestoredAsItself) {
    TempFolder program, data;
    const FileActions actions;
    const ArchiveReaders readers(StagedProgramFolder().wstring());
    ASSERT_TRUE(MakeExactFolder(data.wpath() + L"\\aux"));
    const std::wstring names[] = {
        L"nul.com", L"CON", L"aux.exe", L"COM1.com", L"con.", L"lpt1.zip", L"nul .com", L"prn.tar.gz",
        L"CONOUT$", L"com\u00B9.com", L"LPT9", L"aux. .exe. ", L"aux\\in.com",
        // The longest names the file systems hold: 255 units, 255 bytes of UTF-8.
        std::wstring(251, L'n') + L".com", std::wstring(125, L'\u0416') + L".com",
        // A character of two units where a cut would fall.
        std::wstring(63, L'e') + L"\U0001F600.com"};
    std::map<std::wstring, std::string> expected;
    for (const std::wstring& name : names) {
        const std::wstring named = data.wpath() + L"\\" + name;
        const std::string bytes = "detected bytes of " + std::to_string(expected.size());
        ASSERT_TRUE(WriteExactFile(named, bytes)) << name;
        std::wstring copy;
        ASSERT_TRUE(actions.QuarantineFile(named, program.wpath(), &copy)) << name;
        EXPECT_EQ(std::filesystem::path(copy).parent_path(), program.path() / L"Quarantine") << name;
        EXPECT_TRUE(copy.ends_with(L".quarantine")) << copy;
        // A file as its plain path reaches it, not a device; the rest of the
        // check reaches the copies by their plain paths only once this holds.
        ASSERT_EQ(PlainPathAsTheSystemTakesIt(copy), copy);
        EXPECT_TRUE(ReadExactFile(copy).has_value()) << copy;
        EXPECT_TRUE(actions.RemoveFile(named)) << name;
        EXPECT_EQ(LocateStoredObject(named, false, readers).presence, FilePresence::Gone) << name;
        expected[named] = bytes;
    }

    // The folder lists each copy, and each goes back to the file it was.
    std::map<std::wstring, std::string> listed;
    for (const auto& entry : std::filesystem::directory_iterator(program.path() / L"Quarantine")) {
        std::wstring original;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(FileActions::ReadQuarantineFile(entry.path().wstring(), original, bytes)) << entry.path();
        listed[original] = std::string(bytes.begin(), bytes.end());
    }
    EXPECT_EQ(listed, expected);
    for (const auto& [original, bytes] : listed) {
        ASSERT_TRUE(WriteExactFile(original, bytes)) << original;
        EXPECT_EQ(ReadExactFile(original), bytes) << original;
    }
    // The uninstaller's plain removal of the folder takes every copy.
    EXPECT_TRUE(win32::RemoveFolderTree((program.path() / L"Quarantine").wstring()));
    EXPECT_FALSE(std::filesystem::exists(program.path() / L"Quarantine"));
}

TEST(FileActions, QuarantineStoresATransformedVerifiedCopyAndKeepsTheOriginal) {
    TempFolder program, data;
    std::string content = "MZ";
    for (int i = 0; i < 300000; ++i) content += static_cast<char>(i * 7);
    const auto file = data.WriteFile(L"bad's file.exe", content);
    const FileActions actions;
    std::wstring stored;
    ASSERT_TRUE(actions.QuarantineFile(file.wstring(), program.wpath(), &stored));
    EXPECT_TRUE(std::filesystem::exists(file));  // the caller removes it afterwards
    EXPECT_EQ(std::filesystem::path(stored).parent_path(), program.path() / L"Quarantine");
    EXPECT_EQ(std::filesystem::path(stored).extension(), L".quarantine");
    const std::string raw = veltrane::testing::ReadWholeFile(stored);
    EXPECT_NE(raw.substr(raw.size() - content.size(), 2), "MZ");  // not runnable as it lies

    std::wstring original;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(FileActions::ReadQuarantineFile(stored, original, bytes));
    EXPECT_EQ(original, file.wstring());
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);

    // A damaged copy is refused.
    {
        std::string damaged = raw;
        damaged.back() ^= 0x01;
        data.WriteFile(L"damaged.quarantine", damaged);
    }
    EXPECT_FALSE(FileActions::ReadQuarantineFile((data.path() / L"damaged.quarantine").wstring(), original, bytes));
}

// Two files of one name quarantined within one tick of the system clock (a
// scan meeting a\setup.exe and b\setup.exe; the tick moves in steps of
// about 16 ms) would be given the same copy name. With the clock held at one
// tick, the names it gives are already taken by earlier copies and by a copy
// still being written: each new copy gets a name of its own behind them.
TEST(FileActions, ACopyNameAlreadyTakenIsNeverReusedNorOverwritten) {
    TempFolder program, data;
    const auto file = data.WriteFile(L"setup.exe", "the second setup.exe");
    constexpr DWORD kHeldTick = 0x0BADF00D;
    const FileActions actions([] { return kHeldTick; });
    const auto quarantine = program.path() / L"Quarantine";
    std::filesystem::create_directories(quarantine);
    wchar_t unique[32];
    std::swprintf(unique, 32, L"setup.exe.%08lX%04lX", static_cast<unsigned long>(kHeldTick),
                  static_cast<unsigned long>(GetCurrentProcessId() & 0xFFFF));
    const std::wstring held = unique;
    // Earlier copies, and the working name of one being written.
    std::map<std::filesystem::path, std::string> taken;
    for (const std::wstring& name : {held + L".quarantine", held + L"-1.quarantine", held + L"-2.quarantine",
                                     held + L"-3.quarantine.partial"}) {
        const std::string bytes = "an earlier copy, " + std::string(name.begin(), name.end());
        taken[quarantine / name] = bytes;
        std::ofstream(quarantine / name, std::ios::binary) << bytes;
    }

    std::set<std::wstring> stored;
    for (int round = 0; round < 2; ++round) {
        std::wstring copy;
        ASSERT_TRUE(actions.QuarantineFile(file.wstring(), program.wpath(), &copy)) << round;
        // The held tick's name, with a number of its own behind it.
        const std::wstring name = std::filesystem::path(copy).filename().wstring();
        EXPECT_TRUE(name.starts_with(held + L"-") && name.ends_with(L".quarantine")) << name;
        EXPECT_EQ(std::filesystem::path(copy).parent_path(), quarantine);
        EXPECT_EQ(taken.count(copy), 0u) << copy;
        EXPECT_EQ(taken.count(copy + L".partial"), 0u) << copy;
        EXPECT_TRUE(stored.insert(copy).second) << copy;
    }
    for (const auto& [path, bytes] : taken) EXPECT_EQ(ReadWholeFile(path), bytes) << path;
    for (const std::wstring& copy : stored) {
        std::wstring original;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(FileActions::ReadQuarantineFile(copy, original, bytes)) << copy;
        EXPECT_EQ(original, file.wstring());
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "the second setup.exe");
    }
}

TEST(FileActions, AFailedQuarantineLeavesNoQuarantineFile) {
    TempFolder program, data;
    const auto file = data.WriteFile(L"x.exe", "payload");
    program.WriteFile(L"Quarantine", "a file where the folder should be");
    const FileActions actions;
    EXPECT_FALSE(actions.QuarantineFile(file.wstring(), program.wpath()));
    EXPECT_FALSE(actions.QuarantineFile((data.path() / L"missing.exe").wstring(), data.wpath()));
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(data.path() / L"Quarantine" / L"missing.exe"));
}

TEST(FileActions, RemoveReportsWhetherTheFileIsGone) {
    TempFolder data;
    const auto file = data.WriteFile(L"ro.exe", "x");
    SetFileAttributesW(file.wstring().c_str(), FILE_ATTRIBUTE_READONLY);
    const FileActions actions;
    EXPECT_EQ(LocateStoredObject(file.wstring(), false, ArchiveReaders(data.wpath())).presence, FilePresence::Present);
    EXPECT_TRUE(actions.RemoveFile(file.wstring()));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(actions.RemoveFile(file.wstring()));  // nothing there: not "removed"

    // A file held open without delete sharing stays, and says so.
    const auto locked = data.WriteFile(L"locked.exe", "x");
    HANDLE h = CreateFileW(locked.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(actions.RemoveFile(locked.wstring()));
    CloseHandle(h);
    EXPECT_TRUE(std::filesystem::exists(locked));
}

TEST(FileActions, ProcessTableHoldsTheRunningProcessesFromRecordOne) {
    FileActions actions;
    ProcessTable table;
    table.count = 77;  // whatever was there before is replaced
    ASSERT_TRUE(actions.GetProcessCount(table));
    ASSERT_GE(table.count, 1);
    ASSERT_LE(table.count, ProcessTable::kMaxProcesses);
    EXPECT_EQ(table.records[0].id, 0u);
    EXPECT_TRUE(table.records[0].imageName.empty());
    const DWORD self = GetCurrentProcessId();
    int found = 0;
    for (int32_t i = 1; i <= table.count; ++i) found += table.records[static_cast<size_t>(i)].id == self;
    EXPECT_EQ(found, 1);
    for (size_t i = static_cast<size_t>(table.count) + 1; i < table.records.size(); ++i)
        ASSERT_EQ(table.records[i].id, 0u) << i;

    // The paths of the listed processes, read with the drive table once.
    wchar_t image[MAX_PATH];
    GetModuleFileNameW(nullptr, image, MAX_PATH);
    actions.RefreshProcesses();
    EXPECT_EQ(_wcsicmp(actions.GetProcessPath(self).c_str(), image), 0);
    actions.ReleaseProcesses();
    EXPECT_EQ(_wcsicmp(actions.GetProcessPath(self).c_str(), image), 0);
}

TEST(FileActions, ListsFindsAndEndsProcesses) {
    const FileActions actions;
    const auto processes = actions.ListProcesses();
    const DWORD self = GetCurrentProcessId();
    EXPECT_TRUE(std::any_of(processes.begin(), processes.end(), [&](const ProcessEntry& p) { return p.id == self; }));
    wchar_t image[MAX_PATH];
    GetModuleFileNameW(nullptr, image, MAX_PATH);
    EXPECT_EQ(_wcsicmp(actions.GetProcessPath(self).c_str(), image), 0);

    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    veltrane::testing::ChildProcess child(std::filesystem::path(system) / L"cmd.exe", L"/c ping -n 30 127.0.0.1 >nul");
    ASSERT_TRUE(child.started());
    EXPECT_TRUE(actions.KillProcess(child.id()));
    EXPECT_FALSE(child.Running());
}

}  // namespace
