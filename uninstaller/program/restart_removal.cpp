#include "uninstaller/program/restart_removal.h"

#include <windows.h>

namespace veltrane::uninstall {

bool RestartRemoval::Schedule(const std::wstring& path) {
    ++count_;
    // With no new name the entry is deleted at restart; the system removes
    // a link as a link.
    if (MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return true;
    unscheduled_.push_back(path);
    return false;
}

win32::LeftEntry RestartRemoval::Collector() {
    // A refusal is kept in `unscheduled_`; the entry is counted as left either way.
    return [this](const std::wstring& path, bool) { static_cast<void>(Schedule(path)); };
}

bool ForceDeleteFile(const std::wstring& path, RestartRemoval& later) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ForceDeleteFolder(path, later);
    // A file link keeps its attributes: the change must not reach its target.
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (DeleteFileW(path.c_str()) || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    // Not gone now either way; a refusal is kept in `unscheduled`.
    static_cast<void>(later.Schedule(path));
    return false;
}

bool ForceDeleteFolder(const std::wstring& folder, RestartRemoval& later) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ForceDeleteFile(folder, later);
    return win32::RemoveFolderTree(folder, later.Collector());
}

}  // namespace veltrane::uninstall
