// The engine's archive work folder: members are unpacked into it, scanned
// and deleted, and unpacked members never outlive a killed engine.
//
// Several engines share the folder of their mode (two scans side by side,
// the real-time engines of one drive), so each works in a folder of its own
// inside it and removes only that: an engine never deletes a member another
// engine is still scanning.
#pragma once

#include "libs/win32/scoped_handles.h"

#include <string>

namespace veltrane::archive {

// Removes everything inside the folder (files of any attributes, subfolders)
// and keeps the folder itself. Links inside are removed, never followed.
// True when the folder is empty afterwards; a missing folder counts as empty.
bool EmptyWorkFolder(const std::wstring& folder);

// Creates the folder (and its parents) when missing, then empties it.
bool PrepareWorkFolder(const std::wstring& folder);

// Deletes one unpacked member: attributes set to normal first; errors ignored.
void DeleteWorkFile(const std::wstring& path);

// One engine's folder inside the shared work folder: "<process id>\", with
// the lock file "<process id>.lock" beside it, held open (and deleted on
// close, also when the process is killed) for as long as the folder is in
// use. A folder whose lock is gone belongs to an engine that has ended.
class OwnWorkFolder {
public:
    OwnWorkFolder() = default;
    OwnWorkFolder(const OwnWorkFolder&) = delete;
    OwnWorkFolder& operator=(const OwnWorkFolder&) = delete;
    ~OwnWorkFolder() { Close(); }

    // sharedFolder ends in "\". Creates it when missing, removes what ended
    // engines left in it, and creates (or, when already open, empties) this
    // engine's folder. False when no folder of its own could be made.
    bool Open(const std::wstring& sharedFolder);
    // This engine's folder, ending in "\"; empty before Open.
    const std::wstring& path() const { return path_; }
    // Removes this engine's folder, then lets go of its lock.
    void Close();

private:
    std::wstring shared_;
    std::wstring path_;
    win32::ScopedHandle lock_;
};

// What engines that have ended left in a shared work folder: their folders
// (the lock beside each is gone) and loose files. Held locks and the
// folders of running engines stay.
void RemoveEndedEngineFolders(const std::wstring& sharedFolder);

}  // namespace veltrane::archive
