#include "outside/fileactions/file_actions.h"

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

using namespace veltrane;
using veltrane::testing::TempFolder;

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

// "^" is legal in names: a plain file is the file its text spells and nothing
// else; a member's archive is the longest part before a "^^^" that is a file.
TEST(FileActions, AStoredTextIsResolvedAgainstTheDisk) {
    TempFolder data;
    for (const wchar_t* name : {L"victim", L"a^^^b.zip", L"a", L"plain.zip"}) data.WriteFile(name, "x");
    const std::wstring root = data.wpath() + L"\\";
    const struct {
        std::wstring stored;
        bool inArchive;
        std::optional<std::wstring> found;
    } cases[] = {
        {root + L"a^^^b.zip", false, root + L"a^^^b.zip"},
        {root + L"a^^^b.zip^^^m.exe", true, root + L"a^^^b.zip"},
        {root + L"plain.zip^^^x^^^y.exe", true, root + L"plain.zip"},
        {root + L"victim^^^y\\test.com", false, std::nullopt},  // gone: "victim" is not it
        {root + L"a^^^b.zip", true, root + L"a"},
        {root + L"gone^^^y\\test.com", true, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = FindStoredObject(c.stored, c.inArchive);
        ASSERT_EQ(found.has_value(), c.found.has_value()) << c.stored;
        EXPECT_EQ(FileActions().FileExists(c.stored, c.inArchive), c.found.has_value()) << c.stored;
        if (!found) continue;
        EXPECT_EQ(found->file, *c.found) << c.stored;
        EXPECT_EQ(found->inArchive, c.inArchive) << c.stored;
    }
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
    EXPECT_TRUE(actions.FileExists(file.wstring() + L"^^^member.exe", true));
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
