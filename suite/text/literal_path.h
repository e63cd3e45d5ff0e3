// The spelling of a full path that the system takes exactly as written.
// Without the "\\?\" prefix Windows rewrites a path before it opens it: it
// strips dots and blanks at the end of each name and maps device names, so
// "evil.com." or "evil.com " opens "evil.com", a different file or none. A
// name the directory listing gave must be opened, acted on and watched in
// this form. Plain portable code.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane::text {

// "C:\a\b." gives "\\?\C:\a\b.", "\\server\share\x." gives
// "\\?\UNC\server\share\x.". A path already in a literal or device form is
// kept. A path the literal form would change the meaning of (relative, a
// drive without its backslash, forward slashes, "." or ".." components,
// doubled backslashes) is kept as written, so it still means what the
// system would make of it.
std::wstring LiteralPath(std::wstring_view path);

// The path without a "\\?\" or "\\?\UNC\" prefix, for texts shown and stored.
std::wstring WithoutLiteralPrefix(std::wstring_view path);

// A path a caller gave, taken as written when exists finds exactly that:
// blanks at the end belong to a name ("a.com " is not "a.com"). Else, for a
// caller that quoted loosely, the path without blanks around it when that is
// found; nothing when neither is. exists is asked of each path as it would
// be used (it takes it in the literal form to find exactly that name).
std::optional<std::wstring> ExistingGivenPath(std::wstring_view given,
                                              const std::function<bool(const std::wstring&)>& exists);

}  // namespace veltrane::text
