#include "uninstaller/program/temporary_copy.h"

#include "suite/exec/class_exec.h"
#include "uninstaller/core/temporary_copy_path.h"

#include <windows.h>

#include <cwchar>

namespace veltrane::uninstall {
namespace {

std::wstring UniquePart(unsigned attempt) {
    wchar_t text[64];
    std::swprintf(text, 64, L"%08lX%08llX%04X", GetCurrentProcessId(),
                  static_cast<unsigned long long>(GetTickCount64()), attempt);
    return text;
}

}  // namespace

std::optional<TemporaryCopy> MakeTemporaryCopy(const std::wstring& self, const std::wstring& windowsFolder) {
    if (self.empty() || windowsFolder.empty()) return std::nullopt;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        TemporaryCopy copy;
        copy.folder = CopyFolderPath(windowsFolder, UniquePart(attempt));
        // Only a folder made by this call is used: one that exists already
        // may belong to someone else.
        if (!CreateDirectoryW(copy.folder.c_str(), nullptr)) {
            if (GetLastError() == ERROR_ALREADY_EXISTS) continue;
            return std::nullopt;
        }
        copy.program = copy.folder + L"\\" + kCopyFileName;
        if (CopyFileW(self.c_str(), copy.program.c_str(), TRUE)) return copy;
        RemoveDirectoryW(copy.folder.c_str());
        return std::nullopt;
    }
    return std::nullopt;
}

bool StartTemporaryCopy(const TemporaryCopy& copy, const std::wstring& arguments) {
    // The runner's handles close when it goes; the copy runs on.
    app::ClassExec runner;
    // Always quoted: the command line must name this file and no other.
    if (runner.Execute(L"\"" + copy.program + L"\" " + arguments, SW_SHOWNORMAL)) return true;
    DeleteFileW(copy.program.c_str());
    RemoveDirectoryW(copy.folder.c_str());
    return false;
}

bool ScheduleOwnRemoval(const std::wstring& self, RestartRemoval& later) {
    const size_t slash = self.find_last_of(L'\\');
    if (slash == std::wstring::npos) return false;
    // The folder is tried even when the file was refused.
    const bool file = later.Schedule(self);
    const bool folder = later.Schedule(self.substr(0, slash));
    return file && folder;
}

}  // namespace veltrane::uninstall
