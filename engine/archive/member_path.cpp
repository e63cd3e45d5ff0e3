/*
 * Turns a member name from an archive into a relative path and builds the names used in reports.
 * SafeMemberPath first refuses names that are bad as a whole, then splits the rest at either
 * separator, cleans each part and joins what is left. A single refused part refuses the whole
 * name.
 */
#include "engine/archive/member_path.h"

#include <array>
#include <cctype>
#include <vector>

namespace veltrane::archive {
namespace {

// tolower is undefined for negative values other than EOF, so a char above 0x7F has to become
// unsigned first.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Characters the system refuses in a file name; control characters too.
bool IsForbiddenInName(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return true;
    switch (c) {
    case '<': case '>': case '"': case '|': case '?': case '*':
        return true;
    default:
        return false;
    }
}

std::vector<std::string_view> SplitParts(std::string_view name) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    // Runs one step past the last character so that the final part is pushed too: "a/b" gives "a"
    // and "b", "a/" gives "a" and an empty part.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || IsSeparator(name[i])) {
            parts.push_back(name.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// One part made safe, or nothing when it must not be used.
std::optional<std::string> SafePart(std::string_view part) {
    if (part == "..") return std::nullopt;
    std::string clean;
    clean.reserve(part.size());
    for (char c : part) clean.push_back(IsForbiddenInName(c) ? '_' : c);
    // The system drops trailing dots and blanks: "a.exe." would be a.exe and
    // "..." would be nothing at all, so the trimmed form is what we write.
    while (!clean.empty() && (clean.back() == '.' || clean.back() == ' ')) clean.pop_back();
    // Replacing by "_" never shortens a part, so only one made of nothing but dots and blanks,
    // such as ". .", is empty here; it refuses the whole name.
    if (clean.empty() || IsDeviceName(clean)) return std::nullopt;
    return clean;
}

}  // namespace

bool IsDeviceName(std::string_view part) {
    // The device is named by what comes before the first dot, blanks trimmed.
    std::string_view base = part.substr(0, part.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    static constexpr std::array<std::string_view, 7> kPlain = {"CON", "PRN", "AUX", "NUL",
                                                               "CONIN$", "CONOUT$", "CLOCK$"};
    for (auto device : kPlain)
        if (EqualsIgnoringCase(base, device)) return true;
    // The length test keeps "COM" and "COM10" from counting as devices and makes base[3] valid to
    // read.
    if (base.size() == 4 && (EqualsIgnoringCase(base.substr(0, 3), "COM") ||
                             EqualsIgnoringCase(base.substr(0, 3), "LPT"))) {
        const auto digit = static_cast<unsigned char>(base[3]);
        // 1-9, and the superscript digits 1, 2 and 3 of the ANSI code page.
        return (digit >= '0' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
    }
    return false;
}

std::optional<std::string> SafeMemberPath(std::string_view name, bool keepFolders) {
    if (name.empty() || IsSeparator(name.front())) return std::nullopt;
    if (name.find(':') != std::string_view::npos) return std::nullopt;
    if (name.find('\0') != std::string_view::npos) return std::nullopt;

    std::vector<std::string> kept;
    for (auto part : SplitParts(name)) {
        if (part.empty() || part == ".") continue;
        auto safe = SafePart(part);
        if (!safe) return std::nullopt;
        kept.push_back(std::move(*safe));
    }
    // The depth counts kept parts, so "." and doubled separators do not use it up, and the limit
    // applies even when keepFolders is false.
    if (kept.empty() || kept.size() > kMaxMemberDepth) return std::nullopt;

    std::string result;
    if (keepFolders) {
        for (const auto& part : kept) {
            if (!result.empty()) result.push_back('\\');
            result += part;
        }
    } else {
        result = kept.back();
    }
    // Measured on the joined result with its separators; with keepFolders false only the last part
    // counts toward the limit.
    if (result.size() > kMaxMemberPathLength) return std::nullopt;
    return result;
}

std::string GeneratedMemberName(size_t index) { return "member" + std::to_string(index) + ".bin"; }

std::wstring ComposeMemberName(std::wstring_view archivePath, std::wstring_view memberName) {
    std::wstring composed(archivePath);
    composed += L"^^^";
    composed += memberName;
    return composed;
}

std::wstring MemberNameFromWrittenPath(std::wstring_view writtenPath) {
    const size_t end = writtenPath.find(L'\0');
    if (end != std::wstring_view::npos) writtenPath = writtenPath.substr(0, end);
    if (writtenPath.size() <= 1) return std::wstring(1, L'\0');
    const size_t slash = writtenPath.find(L'/');
    // "out/a/b.txt" gives "a/b.txt", while "/a.txt", "out/" and "a.txt" give "NO NAME". Only "/"
    // is looked for, so a path with "\" alone has no member name either.
    if (slash == std::wstring_view::npos || slash == 0 || slash + 1 >= writtenPath.size()) return L"NO NAME";
    return std::wstring(writtenPath.substr(slash + 1));
}

}  // namespace veltrane::archive
