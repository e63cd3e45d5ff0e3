// Files and folders under names a plain path would rewrite ("a.com.",
// "a.com "), made and removed through the literal form, as a program that
// hides files from scanners makes them.
#pragma once

#include <optional>
#include <string>

namespace veltrane::testing {

// Writes the file under exactly this full path; false when it fails.
bool WriteExactFile(const std::wstring& path, const std::string& bytes);
// The file's bytes; nothing when no file of exactly this name is there.
std::optional<std::string> ReadExactFile(const std::wstring& path);
// Makes the folder under exactly this full path; false when it fails.
bool MakeExactFolder(const std::wstring& path);
// Removes what a plain removal cannot reach inside the folder: entries
// whose names end in a dot or blank, or whose paths are too long for a
// plain path (a deep chain of folders), with all they hold. Links are not
// entered.
void RemoveExactNames(const std::wstring& folder);

}  // namespace veltrane::testing
