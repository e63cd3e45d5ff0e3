/*
 * Empties a folder depth-first and then removes it. RemoveFolderTree hands each entry it finds to
 * RemoveEntry, which calls back into RemoveFolderTree for real subfolders. A failed deletion does
 * not stop the walk; the result comes from looking for the folder once more at the end.
 */
#include "background/program/folder_cleanup.h"

#include <windows.h>

namespace veltrane::background {
namespace {

class FindHandle {
public:
    explicit FindHandle(HANDLE handle) : handle_(handle) {}
    ~FindHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

void RemoveEntry(const std::wstring& path, DWORD attributes) {
    // DeleteFileW refuses a read-only file, so the attribute has to go first.
    if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) RemoveFolderTree(path);
        RemoveDirectoryW(path.c_str());
    } else {
        DeleteFileW(path.c_str());
    }
}

}  // namespace

bool RemoveFolderTree(const std::wstring& folder) {
    // Without this line the attribute query below would fail for an empty path and the answer
    // would be true.
    if (folder.empty()) return false;
    const DWORD own = GetFileAttributesW(folder.c_str());
    if (own == INVALID_FILE_ATTRIBUTES) return true;
    // When the folder is itself a link, its target's entries are not listed.
    if (!(own & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAW entry{};
        FindHandle find(FindFirstFileW((folder + L"\\*").c_str(), &entry));
        if (find.valid()) {
            do {
                const std::wstring name = entry.cFileName;
                if (name == L"." || name == L"..") continue;
                RemoveEntry(folder + L"\\" + name, entry.dwFileAttributes);
            } while (FindNextFileW(find.get(), &entry));
        }
    }
    RemoveDirectoryW(folder.c_str());
    return GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace veltrane::background
