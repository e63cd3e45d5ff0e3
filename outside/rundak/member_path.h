// Turns a member name from an archive into a relative path that stays inside
// the folder it is unpacked to: no drive, no root, no "..", no characters or
// device names that Windows treats specially.
#pragma once

#include <optional>
#include <string>

namespace rundak {

// "\"-separated relative path, or nothing when no usable name remains or the
// name climbs out of its folder.
std::optional<std::u16string> SafeRelativePath(const std::u16string& memberName);

}  // namespace rundak
