// Files and folders under names a plain path would rewrite ("a.com.",
// "a.com ") or take for a device ("nul.com", "CON"), made and removed
// through the literal form, as a program that hides files from scanners
// makes them.
#pragma once

#include <optional>
#include <string>

namespace veltrane::testing {

// Writes the file under exactly this full path; false when it fails.
bool WriteExactFile(const std::wstring& path, const std::string& bytes);
// The file's bytes; nothing when no file of exactly this name is there.
std::optional<std::string> ReadExactFile(const std::wstring& path);
// Removes the file of exactly this full path; false when it fails.
bool RemoveExactFile(const std::wstring& path);
// The path the system makes of a plain path before it opens it: a name it
// takes for a device comes back as the device ("\\.\AUX"), a name ending in
// a dot or blank without them. Nothing is opened: a read of a device such as
// AUX or COM1 may never return.
std::wstring PlainPathAsTheSystemTakesIt(const std::wstring& path);
// Makes the folder under exactly this full path; false when it fails.
bool MakeExactFolder(const std::wstring& path);
// Makes `levels` folders named `name`, each inside the one before, below
// the folder; returns the deepest one, or nothing when one cannot be made.
std::optional<std::wstring> MakeExactFolderChain(std::wstring folder, const std::wstring& name, int levels);
// Removes what a plain removal cannot reach inside the folder: entries
// whose names end in a dot or blank or name a device, and those whose
// paths are too long for it, with all they hold. Links are not entered.
void RemoveExactNames(const std::wstring& folder);

}  // namespace veltrane::testing
