// Where the engines unpack archives: one folder under the Windows folder's
// "\Temp\" for each kind of scan (the on-demand scan's, the single path's)
// and for each drive's real-time engine. The real-time engines ignore them
// all, the uninstaller removes what is left of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veltrane::files {

// Every engine work folder, each ending with "\".
std::vector<std::wstring> EngineWorkFolders(std::wstring_view windowsFolder);

}  // namespace veltrane::files
