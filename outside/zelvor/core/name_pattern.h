// The name lists of an unzip call: a member is picked when its name matches
// a pattern, where "*" stands for any run of characters and "?" for one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veltrane::zelvor {

bool MatchesPattern(std::string_view pattern, std::string_view name, bool ignoreCase);

// An empty include list picks every member; the exclude list then drops some.
bool IsPicked(std::string_view name, const std::vector<std::string>& include,
              const std::vector<std::string>& exclude, bool ignoreCase);

}  // namespace veltrane::zelvor
