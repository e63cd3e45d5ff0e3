/*
 * Adds the literal prefix to full drive and share paths, takes it off again, and picks which
 * spelling of a given path exists. A path is prefixed only after its components pass a check,
 * because Windows no longer resolves dots or forward slashes behind the prefix. Whatever does not
 * qualify comes back unchanged, so callers get no error signal.
 */
#include "suite/text/literal_path.h"

#include <algorithm>

namespace veltrane::text {

namespace {

constexpr std::wstring_view kLiteralPrefix = L"\\\\?\\";
constexpr std::wstring_view kLiteralUncPrefix = L"\\\\?\\UNC\\";
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";
constexpr std::wstring_view kNtPrefix = L"\\??\\";

bool IsLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// Components after the root: none may be "." or "..", none empty but a
// trailing one (a folder written with its backslash), and no "/".
bool ComponentsAreLiteral(std::wstring_view rest) {
    if (rest.find(L'/') != std::wstring_view::npos) return false;
    size_t start = 0;
    // The bound includes the end of the text so that the empty part after a final backslash is
    // visited too: "a\" yields "a" and then an empty part with end at the size, which is accepted,
    // while "a\\b" fails on its middle part.
    while (start <= rest.size()) {
        const size_t end = std::min(rest.find(L'\\', start), rest.size());
        const std::wstring_view part = rest.substr(start, end - start);
        if (part == L"." || part == L"..") return false;
        if (part.empty() && end != rest.size()) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

std::wstring LiteralPath(std::wstring_view path) {
    // This must come before the share branch: "\\?\C:\a" also starts with two backslashes and
    // would pass there as server "?" with share "C:".
    if (path.starts_with(kLiteralPrefix) || path.starts_with(kDevicePrefix) || path.starts_with(kNtPrefix))
        return std::wstring(path);
    if (path.size() >= 3 && IsLetter(path[0]) && path[1] == L':' && path[2] == L'\\') {
        if (!ComponentsAreLiteral(path.substr(3))) return std::wstring(path);
        return std::wstring(kLiteralPrefix) + std::wstring(path);
    }
    if (path.size() > 2 && path[0] == L'\\' && path[1] == L'\\') {
        const std::wstring_view rest = path.substr(2);
        // Server and share must both be there.
        const size_t server = rest.find(L'\\');
        // "\\server" and "\\server\" are returned as they are.
        if (server == 0 || server == std::wstring_view::npos || server + 1 >= rest.size()) return std::wstring(path);
        if (!ComponentsAreLiteral(rest)) return std::wstring(path);
        return std::wstring(kLiteralUncPrefix) + std::wstring(rest);
    }
    return std::wstring(path);
}

std::wstring WithoutLiteralPrefix(std::wstring_view path) {
    // The longer prefix is tested first because it begins with the shorter one; otherwise
    // "\\?\UNC\server\share" would come out as "UNC\server\share".
    if (path.starts_with(kLiteralUncPrefix)) return L"\\\\" + std::wstring(path.substr(kLiteralUncPrefix.size()));
    if (path.starts_with(kLiteralPrefix)) return std::wstring(path.substr(kLiteralPrefix.size()));
    return std::wstring(path);
}

std::optional<std::wstring> ExistingGivenPath(std::wstring_view given,
                                              const std::function<bool(const std::wstring&)>& exists) {
    std::wstring path(given);
    if (!path.empty() && exists(path)) return path;
    const size_t first = given.find_first_not_of(L' ');
    if (first == std::wstring_view::npos) return std::nullopt;
    const std::wstring trimmed(given.substr(first, given.find_last_not_of(L' ') - first + 1));
    // The comparison avoids asking about the same path twice when there was nothing to trim.
    if (trimmed != path && exists(trimmed)) return trimmed;
    return std::nullopt;
}

}  // namespace veltrane::text
