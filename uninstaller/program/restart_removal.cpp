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
    // A folder (or a folder link) where one file was made is not the suite's:
    // whatever it holds stays, and nothing is left for the restart either.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    // Checked and deleted through one handle on the entry itself: a link
    // goes as a link, a file with several names keeps its flags.
    if (win32::RemoveEntryItself(path) || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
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
