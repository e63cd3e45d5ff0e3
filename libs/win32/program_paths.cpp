#include "libs/win32/program_paths.h"

#include <windows.h>

#include <vector>

namespace veltrane::win32 {

namespace {

std::wstring WithoutTrailingSlash(std::wstring path) {
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

}  // namespace

std::wstring ProgramFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) {
            std::wstring path(buffer.data(), n);
            const size_t slash = path.find_last_of(L"\\/");
            return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring WindowsFolder() {
    std::vector<wchar_t> buffer(32768);
    const DWORD n = GetEnvironmentVariableW(L"WINDIR", buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n > 0 && n < buffer.size()) return WithoutTrailingSlash(std::wstring(buffer.data(), n));
    const UINT m = GetWindowsDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
    return m > 0 && m < buffer.size() ? WithoutTrailingSlash(std::wstring(buffer.data(), m)) : std::wstring();
}

}  // namespace veltrane::win32
