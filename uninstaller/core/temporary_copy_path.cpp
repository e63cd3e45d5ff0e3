/*
 * Builds the path of the copy's folder and recognises a program path inside such a folder. Both
 * sides share one helper and the same constants, so they agree on the layout; the check compares
 * text and does not touch the disk.
 */
#include "uninstaller/core/temporary_copy_path.h"

namespace veltrane::uninstall {
namespace {

std::wstring Folded(std::wstring_view text) {
    std::wstring folded(text);
    for (auto& c : folded) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c == L'/') c = L'\\';
    }
    return folded;
}

// Trailing separators go first, so "C:\Windows\" and "C:\Windows" both give "C:\Windows\Temp".
std::wstring TempFolderOf(std::wstring_view windowsFolder) {
    std::wstring folder(windowsFolder);
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    return folder + L"\\Temp";
}

}  // namespace

std::wstring CopyFolderPath(std::wstring_view windowsFolder, std::wstring_view unique) {
    return TempFolderOf(windowsFolder) + L"\\" + kCopyFolderPrefix + std::wstring(unique);
}

bool IsTemporaryCopyPath(std::wstring_view programPath, std::wstring_view windowsFolder) {
    if (windowsFolder.empty()) return false;
    const std::wstring path = Folded(programPath);
    const std::wstring start = Folded(TempFolderOf(windowsFolder) + L"\\" + kCopyFolderPrefix);
    const std::wstring end = Folded(std::wstring(L"\\") + kCopyFileName);
    // Demands at least one character for the unique part, and keeps the subtraction below from
    // wrapping when start and end would overlap.
    if (path.size() <= start.size() + end.size()) return false;
    if (path.compare(0, start.size(), start) != 0) return false;
    if (path.compare(path.size() - end.size(), end.size(), end) != 0) return false;
    const std::wstring unique = path.substr(start.size(), path.size() - start.size() - end.size());
    // A separator here would mean a deeper folder; "/" has already been folded to "\".
    return unique.find(L'\\') == std::wstring::npos;
}

}  // namespace veltrane::uninstall
