#pragma once

#include <string>
#include <string_view>

namespace veltrane::langstore {

// A language table carries "@LOCK=<salt>:<digest>", the salted SHA-256 of the
// store password, so that only a caller that knows the password opens it.
// The salt is 16 hex digits, the digest 64 lower-case hex digits.
std::string MakeTableLock(std::wstring_view password, std::string_view saltHex);

// True when the lock text is well formed and was made from this password.
bool TableLockMatches(std::string_view lock, std::wstring_view password);

}  // namespace veltrane::langstore
