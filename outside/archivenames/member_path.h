// Names of archive members, one rule for every archive library of the suite:
// names come from untrusted archives, so before a member touches the disk
// its name is reduced to a relative path that cannot leave the folder it is
// unpacked into, and the same reduction names the member in messages, rows
// and reports. Works on single-byte names (the ZIP library's ANSI side) and
// on UTF-16 names alike.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane::archive {

inline constexpr size_t kMaxMemberDepth = 32;
inline constexpr size_t kMaxMemberPathLength = 180;

// The member's own name made safe to show, filter and file: split at either
// separator; empty, "." and ".." parts dropped; ':' and the characters the
// system refuses in file names become "_"; trailing dots and blanks trimmed
// (the system drops them); joined with "\". Never refuses: it may be empty
// when nothing is left.
std::string SanitisedMemberPath(std::string_view name);
std::u16string SanitisedMemberPath(std::u16string_view name);

// The sanitised path (or only its last part when keepFolders is false), or
// nothing when the name must not be used as a file path: absolute or drive
// paths, "..", ":" anywhere (drives, alternate data streams), NUL, device
// names (CON, NUL, COM1, ...), parts that vanish when trimmed, more than
// kMaxMemberDepth parts, a result longer than kMaxMemberPathLength, or
// nothing left at all.
std::optional<std::string> SafeMemberPath(std::string_view name, bool keepFolders);
std::optional<std::u16string> SafeMemberPath(std::u16string_view name, bool keepFolders);

// True when the part (without separators) names a device of the system,
// whatever its extension or letter case: "con", "NUL.txt", "com1", "LPT9.log",
// and COM and LPT with the superscript digits 1, 2 and 3.
bool IsDeviceName(std::string_view part);
bool IsDeviceName(std::u16string_view part);

// The stand-in for a member whose name cannot be used: "member" and the
// member's position in the archive, with the extension ".bin".
std::string GeneratedMemberName(size_t index);

}  // namespace veltrane::archive
