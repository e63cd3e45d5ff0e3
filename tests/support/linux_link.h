// Folder links for link-safety tests. Wine's CreateSymbolicLinkW reports
// success and makes nothing, so the link is made from the Linux side: a
// Linux folder symlink shows under Wine as a folder with the reparse-point
// attribute, as a junction or folder link does on Windows.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace veltrane::testing {

// Makes `link` point to the folder `target`; true when the link now shows as
// a reparse-point folder.
bool MakeFolderLink(const std::filesystem::path& link, const std::filesystem::path& target);

// Removes such a link from the Linux side (Wine refuses RemoveDirectoryW on
// it); what it points to stays. True when the link is gone.
bool RemoveFolderLink(const std::filesystem::path& link);

// Starts a Linux command line from the Windows side, without waiting: Wine
// hands back no handle to wait for, so callers poll for what it makes.
bool StartLinuxCommand(std::wstring commandLine);

// The Linux path of a Windows path (Wine's own conversion); empty when it
// has none.
std::wstring LinuxPathOf(const std::filesystem::path& path);

// Runs a bash script on the Linux side and waits for its end (up to a
// minute), for what Windows programs under Wine cannot do themselves (a
// folder deeper than Linux opens by its full path). The script holds no
// double quote. True when it ended with 0.
bool RunLinuxScript(const std::wstring& script);

// Saves the window as Wine shows it on the X display (its own X window, not
// the screen) as a PNG; true when the file is there.
bool SaveWindowPicture(HWND window, const std::filesystem::path& png);

}  // namespace veltrane::testing
