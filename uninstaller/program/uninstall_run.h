// One start of Uninstall.exe: the hidden form FrmMain whose load decides
// the role, asks, hands over to the temporary copy or performs the removal,
// and ends the program on every path. The form is never shown; the user
// sees at most the message boxes and the busy cursor.
#pragma once

#include <string>

namespace veltrane::uninstall {

// `commandLine` is the program's whole command line.
void RunUninstaller(const std::wstring& commandLine);

}  // namespace veltrane::uninstall
