#include "libs/win32/folder_tree.h"

#include "libs/win32/scoped_handles.h"
#include "tests/support/linux_link.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace veltrane {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

bool Exists(const fs::path& path) { return GetFileAttributesW(path.wstring().c_str()) != INVALID_FILE_ATTRIBUTES; }

// A tree with the attributes that block a plain delete: read-only, hidden and
// system files, a read-only subfolder, nesting.
fs::path MakeTree(const TempFolder& temp, const wchar_t* name) {
    const fs::path root = temp.path() / name;
    temp.WriteFile(fs::path(name) / L"a.txt", "a");
    const auto readOnly = temp.WriteFile(fs::path(name) / L"sub" / L"ro.txt", "ro");
    const auto hidden = temp.WriteFile(fs::path(name) / L"sub" / L"deep" / L"hidden.sys", "h");
    SetFileAttributesW(readOnly.wstring().c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW(hidden.wstring().c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    SetFileAttributesW((root / L"sub").wstring().c_str(), FILE_ATTRIBUTE_READONLY);
    return root;
}

struct Left {
    std::vector<std::pair<std::wstring, bool>> entries;
    win32::LeftEntry Collector() {
        return [this](const std::wstring& path, bool isFolder) { entries.emplace_back(path, isFolder); };
    }
};

TEST(FolderTree, RemovesWholeTreeWhateverTheAttributes) {
    TempFolder temp;
    const fs::path root = MakeTree(temp, L"tree");
    Left left;
    EXPECT_TRUE(win32::RemoveFolderTree(root.wstring() + L"\\", left.Collector()));
    EXPECT_FALSE(Exists(root));
    EXPECT_TRUE(left.entries.empty());
}

TEST(FolderTree, EmptyKeepsTheFolderItself) {
    TempFolder temp;
    const fs::path root = MakeTree(temp, L"work");
    EXPECT_TRUE(win32::EmptyFolderTree(root.wstring()));
    EXPECT_TRUE(fs::is_directory(root));
    EXPECT_TRUE(fs::is_empty(root));
}

TEST(FolderTree, MissingFolderCountsAsRemovedAndEmptyPathAsFailure) {
    TempFolder temp;
    EXPECT_TRUE(win32::RemoveFolderTree((temp.path() / L"missing").wstring()));
    EXPECT_TRUE(win32::EmptyFolderTree((temp.path() / L"missing").wstring()));
    EXPECT_FALSE(win32::RemoveFolderTree(L""));
    EXPECT_FALSE(win32::EmptyFolderTree(L""));
    // A file is not a folder: it is left alone.
    const auto file = temp.WriteFile(L"plain.txt", "x");
    EXPECT_FALSE(win32::RemoveFolderTree(file.wstring()));
    EXPECT_TRUE(Exists(file));
}

TEST(FolderTree, FileInUseIsReportedAndTheRestGoes) {
    TempFolder temp;
    const fs::path root = MakeTree(temp, L"busy");
    const auto held = temp.WriteFile(L"busy\\sub\\held.bin", "held");
    {
        const win32::ScopedHandle open(
            CreateFileW(held.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(open);
        Left left;
        EXPECT_FALSE(win32::RemoveFolderTree(root.wstring(), left.Collector()));
        // Deepest first: the file, then each folder that still holds it.
        const std::vector<std::pair<std::wstring, bool>> expected{
            {held.wstring(), false}, {(root / L"sub").wstring(), true}, {root.wstring(), true}};
        EXPECT_EQ(left.entries, expected);
        EXPECT_TRUE(Exists(held));
        EXPECT_FALSE(Exists(root / L"a.txt"));
        EXPECT_FALSE(Exists(root / L"sub" / L"deep"));
    }
    EXPECT_TRUE(win32::RemoveFolderTree(root.wstring()));
}

// A folder that the listing showed as a plain folder but that became a link
// before the removal went into it is not entered: what the link points to
// stays. The swap is made from the report of a file in use, listed before
// the folders that are swapped.
TEST(FolderTree, AFolderSwappedForALinkAfterTheListingIsNotEntered) {
    TempFolder temp;
    const auto kept = temp.WriteFile(L"outside\\keep.txt", "keep");
    const fs::path root = temp.path() / L"racing";
    const auto busy = temp.WriteFile(L"racing\\busy.bin", "busy");
    for (int i = 0; i < 20; ++i) temp.WriteFile(fs::path(L"racing") / (L"f" + std::to_wstring(i)) / L"x.txt", "x");
    // The folders the listing gives after the busy file are still to come when it is reported.
    std::vector<fs::path> later;
    bool afterBusy = false;
    WIN32_FIND_DATAW found{};
    const win32::ScopedFind find((root / L"*").wstring().c_str(), found);
    ASSERT_TRUE(find.valid());
    do {
        const std::wstring name = found.cFileName;
        if (afterBusy && name != L"." && name != L"..") later.push_back(root / name);
        if (name == L"busy.bin") afterBusy = true;
    } while (find.Next(found));
    ASSERT_FALSE(later.empty()) << "the listing gave the busy file last";
    const win32::ScopedHandle open(
        CreateFileW(busy.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(open);
    std::vector<fs::path> links;
    const win32::LeftEntry swap = [&](const std::wstring& path, bool) {
        if (path != busy.wstring()) return;
        for (const fs::path& folder : later) {
            fs::path aside = folder;
            aside += L".old";
            if (MoveFileW(folder.wstring().c_str(), aside.wstring().c_str()) &&
                testing::MakeFolderLink(folder, temp.path() / L"outside"))
                links.push_back(folder);
        }
    };
    EXPECT_FALSE(win32::RemoveFolderTree(root.wstring(), swap));
    ASSERT_FALSE(links.empty());
    EXPECT_TRUE(Exists(kept));
    // The links go before the temporary folder, so its clean-up cannot follow them.
    for (const fs::path& link : links) {
        if (Exists(link)) {
            EXPECT_TRUE(testing::RemoveFolderLink(link));
        }
    }
}

// A folder link inside the tree is never descended: everything it points to
// stays, whether the system lets the link itself go or not.
TEST(FolderTree, NeverDescendsThroughAFolderLink) {
    TempFolder temp;
    const auto kept = temp.WriteFile(L"outside\\keep.txt", "keep");
    temp.WriteFile(L"outside\\nested\\keep2.txt", "keep2");
    const fs::path root = MakeTree(temp, L"product");
    // Not inside the read-only folder: under Wine that one is read-only on the Linux side too.
    const fs::path link = root / L"link";
    ASSERT_TRUE(testing::MakeFolderLink(link, temp.path() / L"outside"));

    for (const bool empty : {true, false}) {
        Left left;
        const bool done = empty ? win32::EmptyFolderTree(root.wstring(), left.Collector())
                                : win32::RemoveFolderTree(root.wstring(), left.Collector());
        EXPECT_TRUE(Exists(kept));
        EXPECT_TRUE(Exists(temp.path() / L"outside" / L"nested" / L"keep2.txt"));
        EXPECT_FALSE(Exists(root / L"a.txt"));
        if (Exists(link)) {
            // The system refused to remove the link: it is reported, and so is every folder above it.
            EXPECT_FALSE(done);
            ASSERT_FALSE(left.entries.empty());
            EXPECT_EQ(left.entries.front(), std::make_pair(link.wstring(), true));
        } else {
            EXPECT_TRUE(done);
        }
    }
    // Handed the link itself, the removal does not enter it either.
    Left left;
    static_cast<void>(win32::EmptyFolderTree(link.wstring(), left.Collector()));
    static_cast<void>(win32::RemoveFolderTree(link.wstring(), left.Collector()));
    EXPECT_TRUE(Exists(kept));
    // Drop the link before the temporary folder goes, so its clean-up cannot follow it.
    EXPECT_TRUE(testing::RemoveFolderLink(link));
}

// A file with a second name outside the tree keeps its read-only flag there:
// the flag belongs to the file, not to the name inside. The name inside goes
// only where the system deletes a read-only file as it is; otherwise it is
// reported as left.
TEST(FolderTree, AFileWithAnotherNameKeepsItsFlagsThere) {
    TempFolder temp;
    const auto outside = temp.WriteFile(L"outside\\shared.txt", "shared");
    ASSERT_TRUE(SetFileAttributesW(outside.wstring().c_str(), FILE_ATTRIBUTE_READONLY));
    const fs::path root = MakeTree(temp, L"product");
    const fs::path inside = root / L"shared.txt";
    ASSERT_TRUE(CreateHardLinkW(inside.wstring().c_str(), outside.wstring().c_str(), nullptr));

    Left left;
    const bool done = win32::RemoveFolderTree(root.wstring(), left.Collector());
    const DWORD kept = GetFileAttributesW(outside.wstring().c_str());
    ASSERT_NE(kept, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(kept & FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(Exists(root / L"a.txt"));
    if (Exists(inside)) {
        EXPECT_FALSE(done);
        ASSERT_FALSE(left.entries.empty());
        EXPECT_EQ(left.entries.front(), std::make_pair(inside.wstring(), false));
    } else {
        EXPECT_TRUE(done);
    }
    // The same for a single file handed to the removal of one entry.
    if (Exists(inside)) {
        EXPECT_FALSE(win32::RemoveEntryItself(inside.wstring()));
        EXPECT_TRUE(GetFileAttributesW(outside.wstring().c_str()) & FILE_ATTRIBUTE_READONLY);
    }
    // The temporary folder's clean-up needs the file writable.
    SetFileAttributesW(outside.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
}

// One entry: a read-only file with one name goes; a folder link goes as a
// link or stays, never its target; a missing entry counts as gone; a
// folder that still holds something stays.
TEST(FolderTree, OneEntryIsRemovedAsItself) {
    TempFolder temp;
    const auto readOnly = temp.WriteFile(L"ro.txt", "ro");
    ASSERT_TRUE(SetFileAttributesW(readOnly.wstring().c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(win32::RemoveEntryItself(readOnly.wstring()));
    EXPECT_FALSE(Exists(readOnly));
    EXPECT_TRUE(win32::RemoveEntryItself((temp.path() / L"missing.txt").wstring()));

    const auto kept = temp.WriteFile(L"outside\\keep.txt", "keep");
    EXPECT_FALSE(win32::RemoveEntryItself((temp.path() / L"outside").wstring()));
    EXPECT_TRUE(Exists(kept));

    const fs::path link = temp.path() / L"link";
    ASSERT_TRUE(testing::MakeFolderLink(link, temp.path() / L"outside"));
    const bool removed = win32::RemoveEntryItself(link.wstring());
    EXPECT_EQ(removed, !Exists(link));
    EXPECT_TRUE(Exists(kept));
    if (Exists(link)) {
        EXPECT_TRUE(testing::RemoveFolderLink(link));
    }
}

}  // namespace
}  // namespace veltrane
