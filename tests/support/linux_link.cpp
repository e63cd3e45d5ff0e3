/*
 * Makes and removes folder links and saves window pictures by running Linux commands from a
 * program under Wine. Paths are first converted by LinuxPath, then StartLinuxCommand starts the
 * command without waiting, and WaitFor polls until the result shows on the disk. Success is judged
 * by that result alone, as the command's exit code is not read.
 */
#include "tests/support/linux_link.h"

#include "libs/win32/scoped_handles.h"

#include <windows.h>

#include <string>

namespace veltrane::testing {

// Wine's own export that turns a Windows path into the Linux one.
std::wstring LinuxPath(const std::filesystem::path& path) {
    using Converter = char*(CDECL*)(const wchar_t*);
    // The export exists only in Wine, so it is looked up at run time; elsewhere the lookup gives
    // null and the path comes back empty.
    const auto convert = reinterpret_cast<Converter>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
    if (!convert) return {};
    char* name = convert(path.wstring().c_str());
    if (!name) return {};
    const std::string bytes(name);
    // Wine allocates the returned name on the process heap and leaves it to the caller to free.
    HeapFree(GetProcessHeap(), 0, name);
    return std::wstring(bytes.begin(), bytes.end());
}

// Wine starts a Linux program when CreateProcessW is given one.
bool StartLinuxCommand(std::wstring command) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return false;
    // Closing these handles does not end the command, which runs on by itself.
    const win32::ScopedHandle process(info.hProcess);
    const win32::ScopedHandle thread(info.hThread);
    return true;
}

namespace {

template <class Done>
bool WaitFor(Done done) {
    // 100 tries with 50 ms between them give a command about five seconds to show its effect.
    for (int tries = 0; tries < 100; ++tries) {
        if (done()) return true;
        Sleep(50);
    }
    return false;
}

bool IsFolderLink(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.wstring().c_str());
    // The check for INVALID_FILE_ATTRIBUTES must come first: that value has all bits set, so a
    // missing path would otherwise pass as a folder link.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

bool MakeFolderLink(const std::filesystem::path& link, const std::filesystem::path& target) {
    const std::wstring from = LinuxPath(target);
    // The link does not exist yet: convert its folder and append the name.
    const std::wstring folder = LinuxPath(link.parent_path());
    if (from.empty() || folder.empty()) return false;
    const std::wstring to = folder + L"/" + link.filename().wstring();
    if (!StartLinuxCommand(L"/bin/ln -s \"" + from + L"\" \"" + to + L"\"")) return false;
    return WaitFor([&] { return IsFolderLink(link); });
}

bool RemoveFolderLink(const std::filesystem::path& link) {
    // Only a link is ever deleted: a path with nothing there counts as done, while a real folder
    // or file is left alone and gives false.
    if (!IsFolderLink(link)) return !std::filesystem::exists(link);
    const std::wstring path = LinuxPath(link);
    if (path.empty()) return false;
    if (!StartLinuxCommand(L"/bin/rm -f \"" + path + L"\"")) return false;
    return WaitFor([&] { return GetFileAttributesW(link.wstring().c_str()) == INVALID_FILE_ATTRIBUTES; });
}

bool SaveWindowPicture(HWND window, const std::filesystem::path& png) {
    // Wine keeps the X window of a top-level window in this property.
    const auto id = reinterpret_cast<uintptr_t>(GetPropW(window, L"__wine_x11_whole_window"));
    const std::wstring target = LinuxPath(png.parent_path());
    if (!id || target.empty()) return false;
    std::error_code ignored;
    // An old picture has to go first, or the poll at the end would take it for the new one.
    std::filesystem::remove(png, ignored);
    const std::wstring file = target + L"/" + png.filename().wstring();
    // The picture is written beside its final name and then renamed: "shot.png" first grows as
    // "shot.png.part.png". The poll therefore never sees a half-written file, and a failed
    // conversion leaves nothing under the final name.
    if (!StartLinuxCommand(L"/bin/sh -c \"xwd -silent -id " + std::to_wstring(id) + L" | convert xwd:- '" + file +
                           L".part.png' && mv '" + file + L".part.png' '" + file + L"'\""))
        return false;
    return WaitFor([&] { return std::filesystem::exists(png); });
}

}  // namespace veltrane::testing
