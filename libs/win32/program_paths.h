// Where the suite's files lie: the program folder is the folder of the
// running program (every program of the suite lies in it), the Windows folder
// is the system's (GetWindowsDirectoryW), never the WINDIR value, which any
// user can set for the elevated programs. Only a test build's hook
// (TestHook::WindowsFolder) points it at a private folder. Neither ends in "\".
#pragma once

#include <string>

namespace veltrane::win32 {

std::wstring ProgramFolder();
std::wstring WindowsFolder();

}  // namespace veltrane::win32
