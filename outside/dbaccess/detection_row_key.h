// The key of a detection row (MALQUEUE, AVSCAN): its path and its kind. A
// plain file named "a.zip^^^m.com" and the member "m.com" of "a.zip" share
// the path text, so a row is found by MALPATH and MALARCH together. MALARCH
// is read as a number ("1" a member, anything else a plain file), as the
// programs that list the rows read it.
//
// A file's path is compared as Windows and the database compare it, without
// regard to ASCII case (MALPATH is COLLATE NOCASE). A member's name inside
// its archive keeps its case, as the archive does: "m.com" and "M.COM" are
// two members of one archive, and two rows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veltrane::db {

// Where a member's own name begins in a stored member path: behind the first
// "^^^" that follows the archive's full path. npos when there is none.
size_t MemberNameStart(std::wstring_view storedPath);

std::wstring DetectionRowCondition(std::wstring_view storedPath, bool inArchive);

// One text for every path the condition takes as the same row.
std::wstring DetectionRowIdentity(std::wstring_view storedPath, bool inArchive);

}  // namespace veltrane::db
