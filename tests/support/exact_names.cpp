/*
 * Makes, reads and deletes entries under names that plain paths cannot express, by passing each
 * path through text::LiteralPath. PlainPathAsTheSystemTakesIt is the counterpart: it only works
 * out what a plain path turns into and opens nothing. RemoveExactNames walks a folder and deletes
 * just what a plain removal would miss, so the caller can remove the rest in the ordinary way.
 */
#include "tests/support/exact_names.h"

#include "libs/win32/scoped_handles.h"
#include "outside/archivenames/member_path.h"
#include "suite/text/literal_path.h"

#include <windows.h>

namespace veltrane::testing {

namespace {

// The cast relies on wchar_t having 16 bits, as it has on Windows.
bool PlainPathMisses(const std::wstring& name) {
    return name.ends_with(L'.') || name.ends_with(L' ') ||
           archive::IsDeviceName(std::u16string_view(reinterpret_cast<const char16_t*>(name.data()), name.size()));
}

// A plain removal (std::filesystem) does not reach paths this long either.
constexpr size_t kPlainPathLimit = MAX_PATH - 12;

// everything: the folder itself is beyond plain paths, so all it holds is.
void RemoveUnreachable(const std::wstring& folder, bool everything) {
    WIN32_FIND_DATAW entry;
    const win32::ScopedFind find(text::LiteralPath(folder + L"\\*").c_str(), entry);
    // A folder that is missing or cannot be listed is passed over without a report.
    if (!find.valid()) return;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        // A link is never entered: what it leads to is not the test's to remove.
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
        const std::wstring path = folder + L"\\" + name;
        // The limit is 260 - 12 = 248 characters: in a folder path of 240, a name of 7 makes 240 +
        // 1 + 7 = 248 and is unreachable, a name of 6 is not.
        const bool unreachable = everything || PlainPathMisses(name) || path.size() >= kPlainPathLimit;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Reachable folders are entered too, since they may hold unreachable entries. Below a
            // folder such as "a." the flag is true for all entries, as each of their paths runs
            // through that name. The contents go first because RemoveDirectoryW takes only an
            // empty folder.
            RemoveUnreachable(path, unreachable);
            if (unreachable) RemoveDirectoryW(text::LiteralPath(path).c_str());
        } else if (unreachable) {
            // DeleteFileW refuses a read-only file, so the attributes are reset first.
            SetFileAttributesW(text::LiteralPath(path).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(text::LiteralPath(path).c_str());
        }
    } while (find.Next(entry));
}

}  // namespace

bool WriteExactFile(const std::wstring& path, const std::string& bytes) {
    const win32::ScopedHandle file(CreateFileW(text::LiteralPath(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

std::optional<std::string> ReadExactFile(const std::wstring& path) {
    const win32::ScopedHandle file(CreateFileW(text::LiteralPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // Nothing means the file could not be opened; an empty file gives an empty string.
    if (!file) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
    return bytes;
}

bool RemoveExactFile(const std::wstring& path) { return DeleteFileW(text::LiteralPath(path).c_str()) != FALSE; }

std::wstring PlainPathAsTheSystemTakesIt(const std::wstring& path) {
    std::wstring full(32768, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    // On success the length leaves out the closing null and is below the buffer size. A failure
    // (0) or a result that does not fit gives an empty string.
    full.resize(length < full.size() ? length : 0);
    return full;
}

bool MakeExactFolder(const std::wstring& path) {
    return CreateDirectoryW(text::LiteralPath(path).c_str(), nullptr) != FALSE;
}

std::optional<std::wstring> MakeExactFolderChain(std::wstring folder, const std::wstring& name, int levels) {
    for (int level = 0; level < levels; ++level) {
        folder += L"\\" + name;
        // A folder that already exists counts as a failure, and the levels made so far stay. With
        // levels 0 the given folder itself comes back.
        if (!MakeExactFolder(folder)) return std::nullopt;
    }
    return folder;
}

// The walk starts with false, so the given folder counts as reachable; it is never removed itself.
void RemoveExactNames(const std::wstring& folder) { RemoveUnreachable(folder, false); }

}  // namespace veltrane::testing
