#include "suite/siteblock/hosts_file.h"

#include "libs/win32/scoped_handles.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>

namespace veltrane::siteblock {
namespace {

using files::FileExists;

constexpr wchar_t kTemporarySuffix[] = L".tmp";

// Earlier versions wrote the new content as "<file>.<pid>-<tick>-<n>.new".
bool IsOldFreshName(const std::wstring& name, const std::wstring& fileName) {
    const std::wstring head = fileName + L".";
    const std::wstring tail = L".new";
    if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    const std::wstring middle = name.substr(head.size(), name.size() - head.size() - tail.size());
    return std::all_of(middle.begin(), middle.end(), [](wchar_t c) { return std::iswdigit(c) || c == L'-'; });
}

void DeleteOldFreshFiles(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return;
    const std::wstring folder = path.substr(0, slash + 1);
    const std::wstring fileName = path.substr(slash + 1);
    WIN32_FIND_DATAW found;
    const std::wstring pattern = path + L".*.new";
    const win32::ScopedFind find(pattern.c_str(), found);
    if (!find.valid()) return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsOldFreshName(found.cFileName, fileName))
            files::DeleteFileQuietly(folder + found.cFileName);
    } while (find.Next(found));
}

}  // namespace

FileBytes ReadFileBytes(const std::wstring& path) {
    FileBytes result;
    win32::ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        result.result = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadResult::Missing
                                                                                      : ReadResult::Failed;
        return result;
    }
    LARGE_INTEGER size{};
    // The hosts file is small; anything near the 32-bit limit is not one.
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 || size.QuadPart > (256ll << 20)) return result;
    result.bytes.resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (done < result.bytes.size()) {
        DWORD read = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(result.bytes.size() - done, 1u << 20));
        if (!ReadFile(file.get(), result.bytes.data() + done, chunk, &read, nullptr)) {
            result.bytes.clear();
            return result;
        }
        if (read == 0) break;  // shorter than it was a moment ago
        done += read;
    }
    result.bytes.resize(done);
    result.result = ReadResult::Read;
    return result;
}

std::wstring FreshPathOf(const std::wstring& path) { return path + L".veltrane.new"; }

bool ReplaceFileBytes(const std::wstring& path, const std::string& bytes, const std::wstring& backupPath,
                      const std::string* previous, const files::RenameRetry& retry) {
    // A read-only file is one its owner keeps from being changed (a rename
    // over it is refused on Windows, though not everywhere).
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return false;
    // The backup first, itself replaced in one rename: a kill while it is
    // written leaves the earlier backup whole.
    if (previous && !backupPath.empty() && !files::WriteFileAtomically(backupPath, *previous, retry)) return false;
    // The new content becomes "<file>.veltrane.new" only once it is complete,
    // so a leftover under that name is always whole.
    const std::wstring fresh = FreshPathOf(path);
    if (!files::WriteFileAtomically(fresh, bytes, retry)) return false;
    // The new file keeps the old one's hidden and system marks.
    if (attributes != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesW(fresh.c_str(), attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                                        FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
    if (files::RenameOver(fresh, path, retry)) return true;
    files::DeleteFileQuietly(fresh);
    return false;
}

Recovery RecoverReplacedFile(const std::wstring& path, const std::wstring& backupPath) {
    const std::wstring fresh = FreshPathOf(path);
    // Cut short by definition: they take a name only once complete.
    files::DeleteFileQuietly(fresh + kTemporarySuffix);
    if (!backupPath.empty()) files::DeleteFileQuietly(backupPath + kTemporarySuffix);
    DeleteOldFreshFiles(path);

    if (FileExists(path)) {
        // Killed before the rename: the file still holds the user's content
        // and the settings are applied again from it.
        files::DeleteFileQuietly(fresh);
        return Recovery::Intact;
    }
    if (FileExists(fresh)) return files::RenameOver(fresh, path) ? Recovery::FromFresh : Recovery::Failed;
    if (backupPath.empty() || !FileExists(backupPath)) return Recovery::Missing;
    // Copied, not moved: the backup stays until a later replacement renews it.
    const std::wstring copy = path + kTemporarySuffix;
    if (CopyFileW(backupPath.c_str(), copy.c_str(), FALSE) && files::RenameOver(copy, path))
        return Recovery::FromBackup;
    files::DeleteFileQuietly(copy);
    return Recovery::Failed;
}

}  // namespace veltrane::siteblock
