// The uninstaller's reading of environment values and the product folder
// built from them. Folder values lose a trailing "\" so that paths built
// from them never hold a doubled separator.
#pragma once

#include <string>
#include <string_view>

namespace veltrane::uninstall {

// The text before its first NUL; unchanged without a NUL or with a NUL in
// the first position.
std::wstring TrimNull(std::wstring_view text);

// An environment value as read (blanks at both ends and anything from the
// first NUL on removed; a trailing "\" dropped unless the value is that
// character alone or the name is "USERNAME" or "USERDOMAIN").
std::wstring CleanEnvironmentValue(std::wstring_view name, std::wstring_view value);

// The program-files folder: "PROGRAMFILES(X86)" when longer than 3
// characters, else "PROGRAMFILES". The product folder is that & "\Veltrane";
// "" when the program-files folder is no absolute path (so nothing is removed).
std::wstring ProgramFilesFolder(std::wstring_view programFilesX86, std::wstring_view programFiles);
std::wstring ProductFolderIn(std::wstring_view programFilesFolder);

}  // namespace veltrane::uninstall
