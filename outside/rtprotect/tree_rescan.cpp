#include "outside/rtprotect/tree_rescan.h"

#include "libs/win32/scoped_handles.h"
#include "suite/text/literal_path.h"

#include <deque>
#include <string_view>
#include <vector>

namespace veltrane::rtprotect {
namespace {

bool AtOrAfter(const FILETIME& time, const FILETIME& since) { return CompareFileTime(&time, &since) >= 0; }

FILETIME AsFileTime(const LARGE_INTEGER& time) {
    return FILETIME{static_cast<DWORD>(time.LowPart), static_cast<DWORD>(time.HighPart)};
}

std::wstring WithBackslash(std::wstring folder) {
    if (folder.empty() || folder.back() != L'\\') folder += L'\\';
    return folder;
}

bool IsDotEntry(std::wstring_view name) { return name == L"." || name == L".."; }

bool FolderChangedSince(const std::wstring& folder, const FILETIME& since) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(text::LiteralPath(folder).c_str(), GetFileExInfoStandard, &data)) return false;
    return AtOrAfter(data.ftLastWriteTime, since);
}

// The entries of one folder, read through a handle of its own that shares
// everything. The find functions' open shares no deletion, so it fails
// while another program holds the folder with delete access, as one that
// has just moved the folder in or renamed it still does for a moment.
class FolderListing {
public:
    explicit FolderListing(const std::wstring& folder)
        : folder_(CreateFileW(text::LiteralPath(folder).c_str(), FILE_LIST_DIRECTORY,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {}

    // The next entry; nothing once all were read.
    const FILE_ID_BOTH_DIR_INFO* Next() {
        if (!folder_) return nullptr;
        if (entry_ && entry_->NextEntryOffset != 0) {
            entry_ = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(reinterpret_cast<const BYTE*>(entry_) +
                                                                     entry_->NextEntryOffset);
            return entry_;
        }
        // The next batch; the listing ends with ERROR_NO_MORE_FILES.
        entry_ = GetFileInformationByHandleEx(folder_.get(), FileIdBothDirectoryInfo, batch_.data(),
                                              static_cast<DWORD>(batch_.size() * sizeof(batch_[0])))
                     ? reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(batch_.data())
                     : nullptr;
        return entry_;
    }

private:
    win32::ScopedHandle folder_;
    std::vector<LONGLONG> batch_ = std::vector<LONGLONG>(8192);  // 64 KiB, aligned for the records
    const FILE_ID_BOTH_DIR_INFO* entry_ = nullptr;
};

}  // namespace

void ReportFiles(const std::wstring& root, const std::optional<FILETIME>& since,
                 const std::function<void(const std::wstring&)>& report) {
    // Folders still to list, in a queue of their own rather than one call
    // per level: no depth of nesting is too deep to be walked.
    std::deque<std::wstring> folders{WithBackslash(root)};
    while (!folders.empty()) {
        const std::wstring folder = std::move(folders.front());
        folders.pop_front();
        const bool wholeFolder = !since || FolderChangedSince(folder, *since);
        FolderListing listing(folder);
        while (const FILE_ID_BOTH_DIR_INFO* entry = listing.Next()) {
            const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            if (IsDotEntry(name)) continue;
            const std::wstring path = folder + std::wstring(name);
            if (entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                // Junctions and links may lead out of the tree or in circles.
                if (!(entry->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) folders.push_back(path + L"\\");
                continue;
            }
            if (wholeFolder || AtOrAfter(AsFileTime(entry->LastWriteTime), *since) ||
                AtOrAfter(AsFileTime(entry->CreationTime), *since)) {
                report(path);
            }
        }
    }
}

}  // namespace veltrane::rtprotect
