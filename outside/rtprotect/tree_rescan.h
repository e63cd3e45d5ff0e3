// The walks that report the files of a tree: a folder that appears on the
// watched drive, and the whole drive after the platform's change buffer
// overflowed.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

namespace veltrane::rtprotect {

// Calls report with the full path of every file under root, at any depth
// (subfolders included, links to other places not followed). With `since`,
// only the files written or created at or after it, and every file of a
// folder whose own entries changed at or after it (a file renamed or moved
// into it keeps its old times): the walk after an overflow, which must not
// report a whole drive. Without it, every file: a folder that appears is new
// to the drive whatever its times say (moved in, unpacked with its times kept).
void ReportFiles(const std::wstring& root, const std::optional<FILETIME>& since,
                 const std::function<void(const std::wstring&)>& report);

}  // namespace veltrane::rtprotect
