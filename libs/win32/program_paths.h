// Where the suite's files lie: the program folder is the folder of the
// running program (every program of the suite lies in it), the Windows folder
// is WINDIR (so tests can point it at a private folder). Neither ends in "\".
#pragma once

#include <string>

namespace veltrane::win32 {

std::wstring ProgramFolder();
std::wstring WindowsFolder();

}  // namespace veltrane::win32
