// Files whose names the system would rewrite ("x.com.", "x.com "): made,
// read and looked for through the "\\?\" form, as any program can.
#pragma once

#include <optional>
#include <string>

namespace veltrane::testing {

// Creates (or replaces) the file under exactly this full path.
bool WriteLiteralFile(const std::wstring& path, const std::string& bytes);
// The file's bytes; nothing when no file of exactly this name is there.
std::optional<std::string> ReadLiteralFile(const std::wstring& path);

}  // namespace veltrane::testing
