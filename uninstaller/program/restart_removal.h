// What the removal could not delete now (a file in use, a folder that still
// holds one, a link the system refuses to remove) is handed to the system
// for deletion at the next restart, so the run never claims more than it
// did and still leaves nothing behind for good.
#pragma once

#include "libs/win32/folder_tree.h"

#include <string>
#include <vector>

namespace veltrane::uninstall {

class RestartRemoval {
public:
    // Schedules the entry itself (never what a link points to). Deepest
    // entries must come first: the system deletes in the order given.
    // False when the system refused: the entry is then kept in `unscheduled`
    // and stays behind after the restart too.
    [[nodiscard]] bool Schedule(const std::wstring& path);
    // For the tree removal: every entry it reports is scheduled (a refusal
    // lands in `unscheduled`, the collector itself cannot return one).
    win32::LeftEntry Collector();

    // True when anything was left behind, for the restart or for good.
    bool anyLeft() const { return count_ > 0; }
    size_t count() const { return count_; }
    // What the system would not schedule: it will not go at the restart.
    const std::vector<std::wstring>& unscheduled() const { return unscheduled_; }

private:
    size_t count_ = 0;
    std::vector<std::wstring> unscheduled_;
};

// Deletes one file now, whatever its attributes (a file with more than one
// name keeps them: it may be left), through a handle on the entry itself, so
// a link goes as a link; when that fails, schedules it for the restart.
// Nothing to do for a missing file. A folder standing at the path is left
// as it is, with everything in it. True when it is gone.
bool ForceDeleteFile(const std::wstring& path, RestartRemoval& later);

// The same for a folder tree (links inside removed as links); a file
// standing at the path goes as ForceDeleteFile takes it.
bool ForceDeleteFolder(const std::wstring& folder, RestartRemoval& later);

}  // namespace veltrane::uninstall
