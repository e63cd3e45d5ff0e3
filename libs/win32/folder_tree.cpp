#include "libs/win32/folder_tree.h"

#include "libs/win32/scoped_handles.h"

#include <windows.h>

namespace veltrane::win32 {
namespace {

// Deeper trees than this are not emptied: a hostile tree must not exhaust the stack.
constexpr int kMaxDepth = 64;

std::wstring WithoutTrailingSeparator(std::wstring folder) {
    while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    return folder;
}

bool IsDotEntry(const wchar_t* name) {
    return (name[0] == L'.' && name[1] == 0) || (name[0] == L'.' && name[1] == L'.' && name[2] == 0);
}

void Report(const LeftEntry& left, const std::wstring& path, bool isFolder) {
    if (left) left(path, isFolder);
}

bool EmptyFolder(const std::wstring& folder, int depth, const LeftEntry& left);

// Opened as itself for deletion: a link is opened as the link, never followed.
ScopedHandle OpenForDeletion(const std::wstring& path) {
    return ScopedHandle(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

bool MarkForDeletion(HANDLE entry) {
    FILE_DISPOSITION_INFO dispose{TRUE};
    return SetFileInformationByHandle(entry, FileDispositionInfo, &dispose, sizeof dispose) != FALSE;
}

// Deletes a read-only entry without touching its flag. Systems before
// Windows 10 (1809) know no such deletion: the entry is then left. The
// record is declared here, as the headers declare it only for Windows 10
// builds.
bool MarkForDeletionAsItIs(HANDLE entry) {
    constexpr DWORD kDelete = 0x1, kIgnoreReadOnly = 0x10;
    struct DispositionEx {
        DWORD flags;
    } dispose{kDelete | kIgnoreReadOnly};
    constexpr auto kDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
    return SetFileInformationByHandle(entry, kDispositionInfoEx, &dispose, sizeof dispose) != FALSE;
}

bool IsGone(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Removes one entry found in a listing; a folder is emptied first unless the
// listing showed it as a link.
bool RemoveEntry(const std::wstring& path, DWORD attributes, int depth, const LeftEntry& left) {
    const bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool emptied = !isFolder || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) || EmptyFolder(path, depth + 1, left);
    if ((RemoveEntryItself(path) && emptied) || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return true;
    Report(left, path, isFolder);
    return false;
}

// The folder opened as itself (a link is opened as the link, never followed).
// Held without delete sharing while it is listed and emptied, it cannot be
// renamed away and replaced by a link between the check and the descent.
ScopedHandle HoldFolder(const std::wstring& folder) {
    return ScopedHandle(CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// Asked of the held handle and of the path: Wine opens a Linux folder link
// as its target and shows the link only in the path's attributes.
bool IsPlainFolder(HANDLE held, const std::wstring& folder) {
    constexpr DWORD kLink = FILE_ATTRIBUTE_REPARSE_POINT;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(held, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (info.dwFileAttributes & kLink))
        return false;
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & kLink);
}

bool EmptyFolder(const std::wstring& folder, int depth, const LeftEntry& left) {
    if (depth > kMaxDepth) return false;
    const ScopedHandle held = HoldFolder(folder);
    if (!held) return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;
    // What the listing above called a folder may have become a link since.
    if (!IsPlainFolder(held.get(), folder)) return false;
    WIN32_FIND_DATAW found{};
    const ScopedFind find((folder + L"\\*").c_str(), found);
    if (!find.valid()) return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;
    bool ok = true;
    do {
        if (IsDotEntry(found.cFileName)) continue;
        ok = RemoveEntry(folder + L"\\" + found.cFileName, found.dwFileAttributes, depth, left) && ok;
    } while (find.Next(found));
    return ok;
}

}  // namespace

bool RemoveEntryItself(const std::wstring& path) {
    const ScopedHandle entry = OpenForDeletion(path);
    if (!entry) return IsGone(GetLastError());
    FILE_BASIC_INFO basic{};
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandleEx(entry.get(), FileBasicInfo, &basic, sizeof basic) ||
        !GetFileInformationByHandle(entry.get(), &info))
        return false;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return IsGone(GetLastError());
    // Wine opens a Linux folder link as its target and shows the link only
    // in the path's attributes: such a handle is not the entry, it is left.
    const bool linkByHandle = (basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (!linkByHandle && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    if (!linkByHandle && (basic.FileAttributes & FILE_ATTRIBUTE_READONLY)) {
        // Only a file can have several names; a folder's count of links may
        // count its subfolders (Linux file systems under Wine).
        const bool isFolder = (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (!isFolder && info.nNumberOfLinks > 1) return MarkForDeletionAsItIs(entry.get());
        FILE_BASIC_INFO writable = basic;
        writable.FileAttributes &= ~FILE_ATTRIBUTE_READONLY;
        if (writable.FileAttributes == 0) writable.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        // Times of zero are left as they are.
        writable.CreationTime.QuadPart = writable.LastAccessTime.QuadPart = 0;
        writable.LastWriteTime.QuadPart = writable.ChangeTime.QuadPart = 0;
        if (!SetFileInformationByHandle(entry.get(), FileBasicInfo, &writable, sizeof writable)) return false;
    }
    // The entry goes when the handle closes.
    return MarkForDeletion(entry.get());
}

bool EmptyFolderTree(const std::wstring& folder, const LeftEntry& left) {
    const std::wstring path = WithoutTrailingSeparator(folder);
    if (path.empty()) return false;
    const DWORD own = GetFileAttributesW(path.c_str());
    if (own == INVALID_FILE_ATTRIBUTES) return true;
    if (own & FILE_ATTRIBUTE_REPARSE_POINT) return false;
    return EmptyFolder(path, 0, left);
}

bool RemoveFolderTree(const std::wstring& folder, const LeftEntry& left) {
    const std::wstring path = WithoutTrailingSeparator(folder);
    if (path.empty()) return false;
    const DWORD own = GetFileAttributesW(path.c_str());
    if (own == INVALID_FILE_ATTRIBUTES) return true;
    if (!(own & FILE_ATTRIBUTE_DIRECTORY)) return false;
    return RemoveEntry(path, own, -1, left);
}

}  // namespace veltrane::win32
