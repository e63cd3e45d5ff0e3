#include "engine/archive/work_folder.h"

#include "libs/win32/folder_tree.h"

#include <windows.h>

#include <utility>

namespace veltrane::archive {
namespace {

std::wstring WithoutTrailingSeparator(std::wstring folder) {
    while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    return folder;
}

}  // namespace

bool EmptyWorkFolder(const std::wstring& folder) {
    return win32::EmptyFolderTree(folder);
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
