#include "engine/archive/work_folder.h"

#include "libs/win32/folder_tree.h"
#include "libs/win32/scoped_handles.h"

#include <windows.h>

#include <utility>
#include <vector>

namespace veltrane::archive {
namespace {

std::wstring WithoutTrailingSeparator(std::wstring folder) {
    while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    return folder;
}

// Creates the folder and each missing parent; true when it is a folder.
bool PrepareFolder(const std::wstring& folder) {
    const std::wstring path = WithoutTrailingSeparator(folder);
    if (path.empty()) return false;
    for (size_t at = path.find_first_of(L"\\/", 3); at != std::wstring::npos; at = path.find_first_of(L"\\/", at + 1))
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    CreateDirectoryW(path.c_str(), nullptr);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

bool EmptyWorkFolder(const std::wstring& folder) {
    return win32::EmptyFolderTree(folder);
}

bool PrepareWorkFolder(const std::wstring& folder) {
    return PrepareFolder(folder) && EmptyWorkFolder(WithoutTrailingSeparator(folder));
}

void DeleteWorkFile(const std::wstring& path) {
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
}

void RemoveEndedEngineFolders(const std::wstring& sharedFolder) {
    std::vector<std::wstring> files, folders;
    WIN32_FIND_DATAW found;
    const win32::ScopedFind find((sharedFolder + L"*").c_str(), found);
    for (bool more = find.valid(); more; more = find.Next(found)) {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                            (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
        (folder ? folders : files).push_back(name);
    }
    // A running engine holds its lock without delete sharing, so only the
    // locks of ended engines (and loose members) go here.
    for (const auto& name : files) DeleteWorkFile(sharedFolder + name);
    // An engine makes its lock before its folder: a folder whose lock is
    // missing now belongs to an engine that has ended.
    for (const auto& name : folders) {
        if (GetFileAttributesW((sharedFolder + name + L".lock").c_str()) != INVALID_FILE_ATTRIBUTES) continue;
        // What cannot go now is tried again when the next engine starts.
        static_cast<void>(win32::RemoveFolderTree(sharedFolder + name));
    }
}

bool OwnWorkFolder::Open(const std::wstring& sharedFolder) {
    if (!path_.empty() && shared_ == sharedFolder) return EmptyWorkFolder(path_);
    Close();
    if (!PrepareFolder(sharedFolder)) return false;
    RemoveEndedEngineFolders(sharedFolder);
    const std::wstring name = std::to_wstring(GetCurrentProcessId());
    lock_.Reset(CreateFileW((sharedFolder + name + L".lock").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!lock_) return false;
    shared_ = sharedFolder;
    path_ = sharedFolder + name + L"\\";
    return PrepareWorkFolder(path_);
}

void OwnWorkFolder::Close() {
    // What cannot go now goes when the next engine of this mode starts.
    if (!path_.empty()) static_cast<void>(win32::RemoveFolderTree(WithoutTrailingSeparator(path_)));
    path_.clear();
    shared_.clear();
    lock_.Reset();
}

}  // namespace veltrane::archive
