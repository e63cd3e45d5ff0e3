#include "outside/rtprotect/tree_rescan.h"

#include "libs/win32/scoped_handles.h"
#include "suite/text/literal_path.h"

#include <deque>

namespace veltrane::rtprotect {
namespace {

bool AtOrAfter(const FILETIME& time, const FILETIME& since) { return CompareFileTime(&time, &since) >= 0; }

std::wstring WithBackslash(std::wstring folder) {
    if (folder.empty() || folder.back() != L'\\') folder += L'\\';
    return folder;
}

bool IsDotEntry(const wchar_t* name) { return wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0; }

bool FolderChangedSince(const std::wstring& folder, const FILETIME& since) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(text::LiteralPath(folder).c_str(), GetFileExInfoStandard, &data)) return false;
    return AtOrAfter(data.ftLastWriteTime, since);
}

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
        WIN32_FIND_DATAW entry{};
        const win32::ScopedOwner<win32::FindHandleTraits> search(FindFirstFileExW(
            text::LiteralPath(folder + L"*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0));
        if (!search) continue;
        do {
            if (IsDotEntry(entry.cFileName)) continue;
            const std::wstring path = folder + entry.cFileName;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                // Junctions and links may lead out of the tree or in circles.
                if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) folders.push_back(path + L"\\");
                continue;
            }
            if (wholeFolder || AtOrAfter(entry.ftLastWriteTime, *since) || AtOrAfter(entry.ftCreationTime, *since)) {
                report(path);
            }
        } while (FindNextFileW(search.get(), &entry));
    }
}

}  // namespace veltrane::rtprotect
