#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::langstore {

// The "*.lang" files of a folder, file names only, in ordinal order of their
// upper-cased names: the order fixes the 1-based language numbers.
std::vector<std::wstring> ListLanguageFiles(const std::wstring& folder);

// The whole file; empty when it cannot be read or is larger than maxBytes.
std::optional<std::string> ReadWholeFile(const std::wstring& path, std::size_t maxBytes);

}  // namespace veltrane::langstore
