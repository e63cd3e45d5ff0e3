// The places the removal works on, read once from the system, the shell and
// the environment: the product folder under the 32-bit program-files folder
// (the shell's known folder; never the folder the uninstaller was started
// from), the system's Windows folder, and the all-users Start Menu and
// Desktop both as older systems had them under ALLUSERSPROFILE and where
// today's systems keep them.
#pragma once

#include <string>

namespace veltrane::uninstall {

// An environment value cleaned as the uninstaller reads every value ("" when unset).
std::wstring GetEnvVar(const std::wstring& name);

struct UninstallPaths {
    std::wstring productFolder;    // "" when the program-files folder is unknown: nothing is removed
    std::wstring windowsFolder;    // the system's, as every program of the suite takes it
    std::wstring allUsersProfile;  // ALLUSERSPROFILE
    std::wstring commonStartMenu;  // today's all-users Start Menu
    std::wstring commonPrograms;   // its "Programs" folder
    std::wstring commonDesktop;    // today's all-users Desktop
};

UninstallPaths ReadUninstallPaths();

}  // namespace veltrane::uninstall
