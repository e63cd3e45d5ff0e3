// The unzip library speaks ANSI only: wide paths are handed to it in the
// system code page, falling back to the short (8.3) form when a path has
// characters the code page lacks.
#pragma once

#include <optional>
#include <string>

namespace veltrane::archive {

// Nothing when neither the path nor its short form converts without loss.
std::optional<std::string> ToAnsiPath(const std::wstring& path);

std::wstring FromAnsi(const char* text);

}  // namespace veltrane::archive
