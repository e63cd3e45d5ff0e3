#include "uninstaller/program/temporary_copy.h"

#include "libs/win32/scoped_handles.h"
#include "suite/exec/class_exec.h"
#include "uninstaller/core/temporary_copy_path.h"

#include <windows.h>
#include <sddl.h>

#include <cwchar>

namespace veltrane::uninstall {
namespace {

std::wstring UniquePart(unsigned attempt) {
    wchar_t text[64];
    std::swprintf(text, 64, L"%08lX%08llX%04X", GetCurrentProcessId(),
                  static_cast<unsigned long long>(GetTickCount64()), attempt);
    return text;
}

// Full access for Administrators and SYSTEM, for everything made inside
// too, and nothing inherited from "Temp", where ordinary users may create
// files: nobody else can place a library beside the elevated copy.
constexpr wchar_t kCopyFolderAccess[] = L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";

}  // namespace

win32::ScopedLocalMemory CopyFolderSecurity() {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kCopyFolderAccess, SDDL_REVISION_1, &descriptor, nullptr))
        return {};
    return win32::ScopedLocalMemory(descriptor);
}

std::optional<TemporaryCopy> MakeTemporaryCopy(const std::wstring& self, const std::wstring& windowsFolder) {
    if (self.empty() || windowsFolder.empty()) return std::nullopt;
    const win32::ScopedLocalMemory descriptor = CopyFolderSecurity();
    if (!descriptor) return std::nullopt;
    SECURITY_ATTRIBUTES security{sizeof security, descriptor.get(), FALSE};
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        TemporaryCopy copy;
        copy.folder = CopyFolderPath(windowsFolder, UniquePart(attempt));
        // Only a folder made by this call is used: one that exists already
        // may belong to someone else.
        if (!CreateDirectoryW(copy.folder.c_str(), &security)) {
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
