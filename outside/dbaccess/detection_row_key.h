// The key of a detection row (MALQUEUE, AVSCAN): its path and its kind. A
// plain file named "a.zip^^^m.com" and the member "m.com" of "a.zip" share
// the path text, so a row is found by MALPATH and MALARCH together. MALARCH
// is read as a number ("1" a member, anything else a plain file), as the
// programs that list the rows read it.
#pragma once

#include <string>
#include <string_view>

namespace veltrane::db {

std::wstring DetectionRowCondition(std::wstring_view storedPath, bool inArchive);

// One text for every path the condition takes as the same row: MALPATH
// compares without regard to ASCII case (COLLATE NOCASE), and so does this.
std::wstring DetectionRowIdentity(std::wstring_view storedPath, bool inArchive);

}  // namespace veltrane::db
