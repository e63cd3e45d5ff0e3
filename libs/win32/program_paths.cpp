/*
 * Asks the system for the two folders, growing a buffer until the whole path fits; a failed call
 * gives an empty string.
 */
#include "libs/win32/program_paths.h"

#include "libs/win32/test_hooks.h"

#include <windows.h>

#include <vector>

namespace veltrane::win32 {

namespace {

// Stops at three characters so that a drive root keeps its slash: "C:\Windows\" becomes
// "C:\Windows", but "C:\" stays.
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
        // A result equal to the buffer size means the path was cut off, so only a smaller one is
        // accepted.
        if (n < buffer.size()) {
            std::wstring path(buffer.data(), n);
            const size_t slash = path.find_last_of(L"\\/");
            return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring WindowsFolder() {
    const std::wstring hooked = TestHookValue(TestHook::WindowsFolder);
    if (!hooked.empty()) return WithoutTrailingSlash(hooked);
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const UINT n = GetWindowsDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) return WithoutTrailingSlash(std::wstring(buffer.data(), n));
        // Unlike GetModuleFileNameW, this call returns the size it needs.
        buffer.resize(n + 1);
    }
}

}  // namespace veltrane::win32
