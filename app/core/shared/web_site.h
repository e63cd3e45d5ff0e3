// The product's web site root (scheme and host): the pages the program
// opens (help, false-positive reports) lie below it.
#pragma once

namespace veltrane::app {

inline constexpr wchar_t kProductWebSite[] = L"https://www.veltrane.com";

}  // namespace veltrane::app
