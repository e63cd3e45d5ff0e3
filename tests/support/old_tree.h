// A tree as a download or an unpacked archive leaves it: its entries made
// now, then every time set long before (1 January 2001), so that nothing in
// it looks new. Names go through the literal form, so a tree may be deeper
// than a plain path reaches.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace veltrane::testing {

// files: paths relative to folder ("a\\b\\x.com") and their bytes; the
// folders on the way are made. False when an entry could not be made or
// given its old times.
[[nodiscard]] bool WriteOldTree(const std::wstring& folder,
                                const std::vector<std::pair<std::wstring, std::string>>& files);

}  // namespace veltrane::testing
