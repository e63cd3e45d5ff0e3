// The places the removal works on, read once from the system and the shell,
// never from environment values any user can set for the elevated removal:
// the product folder under the 32-bit program-files folder (the shell's
// known folder; never the folder the uninstaller was started from), the
// system's Windows folder, and the all-users Start Menu, its Programs folder
// and the public Desktop as the shell knows them (older systems' places
// under ALLUSERSPROFILE are these same folders, or links to them).
#pragma once

#include <string>

namespace veltrane::uninstall {

// An environment value cleaned as the uninstaller reads every value ("" when unset).
std::wstring GetEnvVar(const std::wstring& name);

struct UninstallPaths {
    std::wstring productFolder;    // "" when the program-files folder is unknown: nothing is removed
    std::wstring windowsFolder;    // the system's, as every program of the suite takes it
    std::wstring commonStartMenu;  // the all-users Start Menu
    std::wstring commonPrograms;   // its "Programs" folder
    std::wstring commonDesktop;    // the public Desktop
};

UninstallPaths ReadUninstallPaths();

}  // namespace veltrane::uninstall
