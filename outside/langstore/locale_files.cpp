/*
 * Lists a folder's language files in a repeatable order and reads a file whole under a size limit.
 * The listing returns bare names, so a caller joins them to the folder before reading. A folder
 * that cannot be searched gives an empty list.
 */
#include "outside/langstore/locale_files.h"

#include "libs/win32/scoped_handles.h"

#include <windows.h>

#include <algorithm>

namespace veltrane::langstore {
namespace {

// Folds only a to z, so the result does not depend on the user's locale.
std::wstring UpperCase(std::wstring text) {
    for (auto& c : text) {
        if (c >= L'a' && c <= L'z') {
            c = wchar_t(c - L'a' + L'A');
        }
    }
    return text;
}

}  // namespace

std::vector<std::wstring> ListLanguageFiles(const std::wstring& folder) {
    std::vector<std::wstring> names;
    std::wstring pattern = folder;
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') {
        pattern.push_back(L'\\');
    }
    pattern += L"*.lang";
    WIN32_FIND_DATAW found;
    const win32::ScopedFind find(pattern.c_str(), found);
    if (!find.valid()) {
        return names;
    }
    // The search has already filled in the first match when it opens, so the body runs before
    // Next.
    do {
        // The pattern may also match through a file's short 8.3 name.
        const std::wstring name = UpperCase(found.cFileName);
        const bool isTable = name.size() > 5 && name.compare(name.size() - 5, 5, L".LANG") == 0;
        if (isTable && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            names.emplace_back(found.cFileName);
        }
    } while (find.Next(found));
    // Sorting by folded names puts "de.lang" before "EN.lang"; a plain comparison would put the
    // capitals first. The names keep their own spelling.
    std::sort(names.begin(), names.end(),
              [](const std::wstring& a, const std::wstring& b) { return UpperCase(a) < UpperCase(b); });
    return names;
}

std::optional<std::string> ReadWholeFile(const std::wstring& path, std::size_t maxBytes) {
    const win32::ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return std::nullopt;
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 ||
        static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
        return std::nullopt;
    }
    // An empty file skips the loop and gives an empty string, which differs from the nullopt of a
    // failure.
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD read = 0;
        // Each read asks for at most 1 MiB, so the count fits a DWORD whatever maxBytes allows.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        // Zero bytes before the expected end means the file shrank; without this test the loop
        // would never finish.
        if (!ReadFile(file.get(), bytes.data() + done, chunk, &read, nullptr) || read == 0) {
            return std::nullopt;
        }
        done += read;
    }
    return bytes;
}

}  // namespace veltrane::langstore
