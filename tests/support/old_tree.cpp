/*
 * Builds a tree from relative file paths in two passes: the first makes the folders and files, the
 * second sets the old times on all of them. The set of entries links the two and names each one
 * once.
 */
#include "tests/support/old_tree.h"

#include "libs/win32/scoped_handles.h"
#include "suite/text/literal_path.h"
#include "tests/support/exact_names.h"

#include <windows.h>

#include <set>

namespace veltrane::testing {
namespace {

constexpr FILETIME kLongAgo{0x9C67C000u, 0x01C07385u};  // 1 January 2001

bool SetOldTimes(const std::wstring& path) {
    // CreateFileW opens a folder only with the backup flag, and the right to write attributes is
    // enough to set times.
    const win32::ScopedHandle entry(CreateFileW(text::LiteralPath(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return entry && SetFileTime(entry.get(), &kLongAgo, &kLongAgo, &kLongAgo);
}

}  // namespace

bool WriteOldTree(const std::wstring& folder, const std::vector<std::pair<std::wstring, std::string>>& files) {
    const std::wstring base = folder.ends_with(L'\\') ? folder : folder + L"\\";
    std::set<std::wstring> entries;
    for (const auto& [file, bytes] : files) {
        // For "a\b\x.com" this makes "a", then "a\b"; what follows the last separator is the file.
        for (size_t at = file.find(L'\\'); at != std::wstring::npos; at = file.find(L'\\', at + 1)) {
            const std::wstring sub = file.substr(0, at);
            // A folder shared by several files is made once. One that was on the disk before the
            // call makes it fail.
            if (entries.insert(sub).second && !MakeExactFolder(base + sub)) return false;
        }
        if (!WriteExactFile(base + file, bytes)) return false;
        entries.insert(file);
    }
    // Only once all is made: each entry made in a folder gave it a new time.
    for (const std::wstring& entry : entries) {
        if (!SetOldTimes(base + entry)) return false;
    }
    return true;
}

}  // namespace veltrane::testing
