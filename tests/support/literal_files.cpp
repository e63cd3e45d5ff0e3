/*
 * Writes and reads whole files through text::LiteralPath, so that the name on the disk is exactly
 * the one given.
 */
#include "tests/support/literal_files.h"

#include "libs/win32/scoped_handles.h"
#include "suite/text/literal_path.h"

#include <windows.h>

namespace veltrane::testing {

bool WriteLiteralFile(const std::wstring& path, const std::string& bytes) {
    win32::ScopedHandle file(CreateFileW(text::LiteralPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    // A file that did not open is never written to, and a short write counts as a failure.
    return file && WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

std::optional<std::string> ReadLiteralFile(const std::wstring& path) {
    // Other readers are let in, but the open fails while another handle has the file open for
    // writing.
    win32::ScopedHandle file(CreateFileW(text::LiteralPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // This tells a file that cannot be opened from an empty one, which gives an empty string.
    if (!file) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
    return bytes;
}

}  // namespace veltrane::testing
