/*
 * Reduces an archive member's name to a relative path in two ways built from the same steps: split
 * at the separators, clean each part, join with a backslash. Sanitised drops what it cannot keep
 * and always returns a string, while Safe gives up on the whole name as soon as one part is
 * unacceptable. The work is done in templates, so single-byte and UTF-16 names follow the same
 * rules.
 */
#include "outside/archivenames/member_path.h"

#include <array>
#include <vector>

namespace veltrane::archive {
namespace {

// Changes ASCII letters only, so the outcome does not depend on the locale.
template <class Char>
Char Upper(Char c) {
    return c >= Char('a') && c <= Char('z') ? Char(c - 'a' + 'A') : c;
}

template <class Char>
bool EqualsIgnoringCase(std::basic_string_view<Char> a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Char(Upper(b[i]))) return false;
    return true;
}

template <class Char>
bool IsSeparator(Char c) {
    return c == Char('/') || c == Char('\\');
}

// The code unit as a number, whatever the character type's signedness.
template <class Char>
unsigned Unit(Char c) {
    // Where char is signed, a direct cast would turn the byte 0xB9 into 0xFFFFFFB9, and the
    // superscript test in IsDeviceNameOf would miss it.
    if constexpr (sizeof(Char) == 1) return static_cast<unsigned char>(c);
    else return static_cast<unsigned>(c);
}

// Characters the system refuses in a file name (':' among them), control characters too.
template <class Char>
bool IsForbiddenInName(Char c) {
    const unsigned u = Unit(c);
    if (u < 0x20 || u == 0x7F) return true;
    switch (u) {
    case '<': case '>': case '"': case '|': case '?': case '*': case ':':
        return true;
    default:
        return false;
    }
}

template <class Char>
bool IsTrimmed(Char c) {
    return c == Char('.') || c == Char(' ');
}

// "." or "..".
template <class Char>
bool IsDotPart(std::basic_string_view<Char> part) {
    // The size test comes first because part[0] and back() need a part that is not empty. "..."
    // does not match here; CleanPart trims it to nothing.
    return (part.size() == 1 || part.size() == 2) && part[0] == Char('.') && part.back() == Char('.');
}

template <class Char>
using Parts = std::vector<std::basic_string_view<Char>>;

template <class Char>
Parts<Char> SplitParts(std::basic_string_view<Char> name) {
    Parts<Char> parts;
    size_t start = 0;
    // Runs one step past the end so that the last part is stored too: "a//b" gives "a", "" and
    // "b", and an empty name gives one empty part. The parts are views into the name, which must
    // outlive them.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || IsSeparator(name[i])) {
            parts.push_back(name.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// One part as it may be written: forbidden characters replaced, trailing dots and blanks trimmed.
template <class Char>
std::basic_string<Char> CleanPart(std::basic_string_view<Char> part) {
    std::basic_string<Char> clean;
    clean.reserve(part.size());
    // Replacing comes before trimming, and "_" is not trimmed: "a?. " becomes "a_", while "a.?"
    // becomes "a._".
    for (Char c : part) clean.push_back(IsForbiddenInName(c) ? Char('_') : c);
    while (!clean.empty() && IsTrimmed(clean.back())) clean.pop_back();
    return clean;
}

template <class Char>
std::basic_string<Char> Join(const std::vector<std::basic_string<Char>>& parts) {
    std::basic_string<Char> result;
    for (const auto& part : parts) {
        if (!result.empty()) result.push_back(Char('\\'));
        result += part;
    }
    return result;
}

template <class Char>
bool IsDeviceNameOf(std::basic_string_view<Char> part) {
    // The device is named by what comes before the first dot, blanks trimmed.
    std::basic_string_view<Char> base = part.substr(0, part.find(Char('.')));
    while (!base.empty() && base.back() == Char(' ')) base.remove_suffix(1);
    static constexpr std::array<std::string_view, 7> kPlain = {"CON", "PRN", "AUX", "NUL",
                                                               "CONIN$", "CONOUT$", "CLOCK$"};
    for (auto device : kPlain)
        if (EqualsIgnoringCase(base, device)) return true;
    if (base.size() == 4 && (EqualsIgnoringCase(base.substr(0, 3), "COM") ||
                             EqualsIgnoringCase(base.substr(0, 3), "LPT"))) {
        const unsigned digit = Unit(base[3]);
        // 0-9, and the superscript digits 1, 2 and 3 (the same values in the
        // ANSI code page and in UTF-16).
        return (digit >= '0' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
    }
    return false;
}

template <class Char>
std::basic_string<Char> Sanitised(std::basic_string_view<Char> name) {
    std::vector<std::basic_string<Char>> kept;
    for (auto part : SplitParts(name)) {
        // A ".." is left out, not resolved against the part before it: "a/../b:c. " becomes
        // "a\b_c".
        if (part.empty() || IsDotPart(part)) continue;
        auto clean = CleanPart(part);
        if (!clean.empty()) kept.push_back(std::move(clean));
    }
    return Join(kept);
}

template <class Char>
std::optional<std::basic_string<Char>> Safe(std::basic_string_view<Char> name, bool keepFolders) {
    if (name.empty() || IsSeparator(name.front())) return std::nullopt;
    // This must look at the raw name, since CleanPart would turn both characters into "_" and hide
    // them.
    for (Char c : name)
        if (c == Char(':') || c == Char(0)) return std::nullopt;
    std::vector<std::basic_string<Char>> kept;
    for (auto part : SplitParts(name)) {
        if (part.empty() || (part.size() == 1 && part[0] == Char('.'))) continue;
        if (IsDotPart(part)) return std::nullopt;  // ".." would climb out of the folder
        auto clean = CleanPart(part);
        // A part such as "..." that trims to nothing refuses the whole name here, whereas
        // Sanitised just skips it.
        if (clean.empty() || IsDeviceNameOf(std::basic_string_view<Char>(clean))) return std::nullopt;
        kept.push_back(std::move(clean));
    }
    // Depth counts the kept parts even when only the last one is returned, and the loop has by
    // then judged each folder part too, so "../x" is refused whatever keepFolders says.
    if (kept.empty() || kept.size() > kMaxMemberDepth) return std::nullopt;
    std::basic_string<Char> result = keepFolders ? Join(kept) : kept.back();
    // The limit applies to what is returned, in code units: a 200-character folder before "a.txt"
    // is refused with keepFolders, but passes without it as 5 characters.
    if (result.size() > kMaxMemberPathLength) return std::nullopt;
    return result;
}

}  // namespace

std::string SanitisedMemberPath(std::string_view name) { return Sanitised(name); }
std::u16string SanitisedMemberPath(std::u16string_view name) { return Sanitised(name); }

std::optional<std::string> SafeMemberPath(std::string_view name, bool keepFolders) { return Safe(name, keepFolders); }
std::optional<std::u16string> SafeMemberPath(std::u16string_view name, bool keepFolders) {
    return Safe(name, keepFolders);
}

bool IsDeviceName(std::string_view part) { return IsDeviceNameOf(part); }
bool IsDeviceName(std::u16string_view part) { return IsDeviceNameOf(part); }

// Built from fixed letters and digits, so it needs no cleaning: index 7 gives "member7.bin".
std::string GeneratedMemberName(size_t index) { return "member" + std::to_string(index) + ".bin"; }

}  // namespace veltrane::archive
