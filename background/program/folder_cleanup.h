// Removing a work folder with everything in it. Links inside it are removed
// as links: what they point to is never touched.
#pragma once

#include <string>

namespace veltrane::background {

// True when the folder is gone afterwards (also when it never existed).
bool RemoveFolderTree(const std::wstring& folder);

}  // namespace veltrane::background
