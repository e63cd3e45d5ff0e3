// The walk that stands in for change records lost to a buffer overflow.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace veltrane::rtprotect {

// Calls report with the full path of every file under root (subfolders
// included, links to other places not followed) that was written or created
// at or after `since`, and of every file in a folder whose own entries
// changed at or after `since` (a file renamed or moved into it keeps its old
// times).
void ReportRecentFiles(const std::wstring& root, const FILETIME& since,
                       const std::function<void(const std::wstring&)>& report);

}  // namespace veltrane::rtprotect
