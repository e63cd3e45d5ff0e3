// The arguments of a program's own command line. The suite's starters write
// the program's full path unquoted before the arguments ("C:\Program Files
// (x86)\Veltrane\Update.exe 0/0/0/0"); the usual rule (the first blank ends
// the program name) would then take "Files" for an argument. So an unquoted
// command line that begins with the program's own path loses that path
// whole. Portable: the updater, the uninstaller and the help viewer read
// their command lines with it.
#pragma once

#include <string_view>

namespace veltrane::suite {

std::wstring_view ArgumentsAfterProgram(std::wstring_view commandLine, std::wstring_view programPath);

}  // namespace veltrane::suite
