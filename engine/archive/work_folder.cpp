#include "engine/archive/work_folder.h"

#include "libs/win32/scoped_handles.h"

#include <windows.h>

#include <utility>

namespace veltrane::archive {
namespace {

std::wstring WithoutTrailingSeparator(std::wstring folder) {
    while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    return folder;
}

bool IsDotEntry(const wchar_t* name) {
    return (name[0] == L'.' && name[1] == 0) || (name[0] == L'.' && name[1] == L'.' && name[2] == 0);
}

// Empties a folder; the depth bound keeps a hostile tree from exhausting the stack.
bool EmptyFolder(const std::wstring& folder, int depth) {
    if (depth > 64) return false;
    WIN32_FIND_DATAW found{};
    const win32::ScopedFind find((folder + L"\\*").c_str(), found);
    if (!find.valid()) return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;
    bool ok = true;
    do {
        if (IsDotEntry(found.cFileName)) continue;
        const std::wstring path = folder + L"\\" + found.cFileName;
        const DWORD attributes = found.dwFileAttributes;
        if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A folder link is removed as a link; its target is left alone.
            if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) ok = EmptyFolder(path, depth + 1) && ok;
            ok = RemoveDirectoryW(path.c_str()) && ok;
        } else {
            ok = DeleteFileW(path.c_str()) && ok;
        }
    } while (find.Next(found));
    return ok;
}

}  // namespace

bool EmptyWorkFolder(const std::wstring& folder) {
    if (folder.empty()) return false;
    return EmptyFolder(WithoutTrailingSeparator(folder), 0);
}

bool PrepareWorkFolder(const std::wstring& folder) {
    const std::wstring path = WithoutTrailingSeparator(folder);
    if (path.empty()) return false;
    // Create each missing parent in turn, then the folder itself.
    for (size_t at = path.find_first_of(L"\\/", 3); at != std::wstring::npos; at = path.find_first_of(L"\\/", at + 1))
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    CreateDirectoryW(path.c_str(), nullptr);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    return EmptyWorkFolder(path);
}

void DeleteWorkFile(const std::wstring& path) {
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
}

}  // namespace veltrane::archive
