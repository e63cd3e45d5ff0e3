// The suite's one removal of a folder tree. It never descends through a
// reparse point: a link inside the tree is removed as a link (or left when
// the system refuses), and what it points to is never touched. Programs that
// run elevated delete trees with it, so nothing outside the named folder may
// go with it.
#pragma once

#include <functional>
#include <string>

namespace veltrane::win32 {

// Told about each entry that could not be removed, deepest first, so a caller
// can schedule it for deletion at restart. The path is the entry itself,
// never what a link points to.
using LeftEntry = std::function<void(const std::wstring& path, bool isFolder)>;

// Removes one file, or one empty folder, as itself: it is opened without
// following a link, checked through that handle and deleted through it, so
// an entry swapped for a link after a listing cannot lead the deletion
// elsewhere. A link is removed as a link (or left when the system will not
// show it as one through the handle). A read-only file loses the flag first,
// unless it has more than one name: the flag belongs to every name, so such
// a file is removed only where the system deletes it read-only as it is.
// True when the entry is gone afterwards (also when it never existed).
[[nodiscard]] bool RemoveEntryItself(const std::wstring& path);

// Removes everything inside the folder (files of any attributes, subfolders)
// and keeps the folder itself. A folder that is itself a link is not entered.
// True when everything inside is gone; a missing folder counts as empty.
[[nodiscard]] bool EmptyFolderTree(const std::wstring& folder, const LeftEntry& left = {});

// Removes the folder with everything in it; a folder that is itself a link
// is removed as a link. True when the folder is gone afterwards (also when it
// never existed).
[[nodiscard]] bool RemoveFolderTree(const std::wstring& folder, const LeftEntry& left = {});

}  // namespace veltrane::win32
