// Folder links for link-safety tests. Wine's CreateSymbolicLinkW reports
// success and makes nothing, so the link is made from the Linux side: a
// Linux folder symlink shows under Wine as a folder with the reparse-point
// attribute, as a junction or folder link does on Windows.
#pragma once

#include <filesystem>

namespace veltrane::testing {

// Makes `link` point to the folder `target`; true when the link now shows as
// a reparse-point folder.
bool MakeFolderLink(const std::filesystem::path& link, const std::filesystem::path& target);

// Removes such a link from the Linux side (Wine refuses RemoveDirectoryW on
// it); what it points to stays. True when the link is gone.
bool RemoveFolderLink(const std::filesystem::path& link);

}  // namespace veltrane::testing
