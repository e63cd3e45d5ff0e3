/*
 * Turns shell known folders and the Windows folder into the set of paths that RunRemoval works
 * through; a lookup that fails becomes an empty string, not an error.
 */
#include "uninstaller/program/uninstall_paths.h"

#include "libs/win32/program_paths.h"
#include "uninstaller/core/environment_value.h"

#include <windows.h>
#include <shlobj.h>

#include <vector>

namespace veltrane::uninstall {
namespace {

std::wstring KnownFolder(REFKNOWNFOLDERID which) {
    PWSTR path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(which, KF_FLAG_DEFAULT, nullptr, &path);
    std::wstring folder = SUCCEEDED(result) && path ? CleanEnvironmentValue(L"", path) : std::wstring();
    // Freed on failure as well, as the shell call requires; a null pointer is ignored.
    CoTaskMemFree(path);
    return folder;
}

}  // namespace

std::wstring GetEnvVar(const std::wstring& name) {
    const DWORD size = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    if (size == 0) return {};
    std::vector<wchar_t> value(size + 1, L'\0');
    const DWORD stored = GetEnvironmentVariableW(name.c_str(), value.data(), size + 1);
    // For a four-character value, size is 5 with the terminator and stored is 4. If the value grew
    // past the buffer between the calls, stored is the larger size needed, so the result is empty.
    if (stored == 0 || stored > size) return {};
    return CleanEnvironmentValue(name, std::wstring_view(value.data(), stored));
}

UninstallPaths ReadUninstallPaths() {
    UninstallPaths paths;
    // The system's folders, never environment values any user can set.
    paths.productFolder =
        ProductFolderIn(ProgramFilesFolder(KnownFolder(FOLDERID_ProgramFilesX86), KnownFolder(FOLDERID_ProgramFiles)));
    paths.windowsFolder = win32::WindowsFolder();
    // RunRemoval skips the shortcut step of each of these three that is empty.
    paths.commonStartMenu = KnownFolder(FOLDERID_CommonStartMenu);
    paths.commonPrograms = KnownFolder(FOLDERID_CommonPrograms);
    paths.commonDesktop = KnownFolder(FOLDERID_PublicDesktop);
    return paths;
}

}  // namespace veltrane::uninstall
