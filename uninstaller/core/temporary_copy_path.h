// Where the first instance puts the copy that does the removal: a folder it
// has just made, with a name of its own, under the Windows folder's "Temp"
// (outside the product folder, and private to the administrator who made
// it), holding the copy as "avuninst000.exe". The copy knows itself by that
// place: its file name inside such a folder.
#pragma once

#include <string>
#include <string_view>

namespace veltrane::uninstall {

inline constexpr wchar_t kCopyFileName[] = L"avuninst000.exe";
inline constexpr wchar_t kCopyFolderPrefix[] = L"VeltraneUninstall-";

// "<windows>\Temp\VeltraneUninstall-<unique>"
std::wstring CopyFolderPath(std::wstring_view windowsFolder, std::wstring_view unique);

// True for "<windows>\Temp\VeltraneUninstall-<unique>\avuninst000.exe" with a
// non-empty unique part, case ignored.
bool IsTemporaryCopyPath(std::wstring_view programPath, std::wstring_view windowsFolder);

}  // namespace veltrane::uninstall
