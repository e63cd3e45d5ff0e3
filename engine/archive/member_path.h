// Names of archive members: they come from untrusted archives, so before a
// member touches the disk its name is reduced to a relative path that cannot
// leave the folder it is unpacked into. Also the composed names under which
// the engine reports a member ("archive^^^member").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrane::archive {

// Reduces a member name (either separator) to a relative path with "\"
// between its parts, or nothing when the name must not be used as it is:
// absolute or drive paths, "..", ":" anywhere (drives, alternate data
// streams), device names (CON, NUL, COM1, ...), parts that vanish when the
// system trims trailing dots and blanks, more than kMaxMemberDepth parts or a
// result longer than kMaxMemberPathLength. Characters that are not allowed in
// file names become "_". "." parts and doubled separators are dropped. With
// keepFolders false only the last part is kept (the whole name is still
// checked). A name that is empty after the reduction gives nothing too.
std::optional<std::string> SafeMemberPath(std::string_view name, bool keepFolders);

inline constexpr size_t kMaxMemberDepth = 32;
inline constexpr size_t kMaxMemberPathLength = 180;

// True when the part (without separators) names a device of the system,
// whatever its extension or letter case: "con", "NUL.txt", "com1", "LPT9.log".
bool IsDeviceName(std::string_view part);

// The stand-in for a member whose name cannot be used: "member" and the
// member's position in the archive, with the extension ".bin".
std::string GeneratedMemberName(size_t index);

// archive path & "^^^" & member name: how a member is named in messages,
// detection rows and reports.
std::wstring ComposeMemberName(std::wstring_view archivePath, std::wstring_view memberName);

// The member's name as the engine reports it, from the path of the file the
// unzip library has just written: the characters after the first "/" when
// that "/" is neither the first character nor the last; otherwise "NO NAME".
// A path of at most one character gives a single NUL character.
std::wstring MemberNameFromWrittenPath(std::wstring_view writtenPath);

}  // namespace veltrane::archive
