/*
 * Cuts names, extensions and folders out of UTF-16 paths by searching from the end, and decodes a
 * name from raw bytes. The functions share no state and return copies, so results outlive the
 * views passed in.
 */
#include "libs/common/path_text.h"

namespace veltrane::common {

std::u16string FileNamePart(std::u16string_view path) {
    size_t slash = path.rfind(u'\\');
    if (slash == std::u16string_view::npos) return {};
    return std::u16string(path.substr(slash));
}

std::u16string LastDotPart(std::u16string_view file) {
    size_t dot = file.rfind(u'.');
    if (dot == std::u16string_view::npos) return {};
    return std::u16string(file.substr(dot));
}

std::optional<std::u16string> NameBeforeTerminator(std::span<const std::uint8_t> bytes) {
    const size_t characters = bytes.size() / 2;
    for (size_t i = 0; i < characters; ++i) {
        // Joins the low byte first, so neither alignment nor host byte order matters: 41 00 42 00
        // 00 00 gives "AB".
        const auto unit = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        if (unit != u'\0') continue;
        if (i == 0) return std::nullopt;
        std::u16string name(i, u'\0');
        for (size_t k = 0; k < i; ++k) name[k] = static_cast<char16_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8));
        return name;
    }
    return std::nullopt;
}

ProgramPathParts SplitProgramPath(std::u16string_view fullPath) {
    if (fullPath.size() < 3) return {};
    size_t slash = fullPath.rfind(u'\\');
    // A backslash at one of the first two characters (or none) leaves no
    // usable folder: both parts are empty.
    if (slash == std::u16string_view::npos || slash + 1 <= 2) return {u"", u""};
    // "C:\a\b.exe" has its last backslash at 4, giving "C:\a\" and "b.exe". A trailing backslash
    // gives a present but empty name.
    return {std::u16string(fullPath.substr(0, slash + 1)), std::u16string(fullPath.substr(slash + 1))};
}

}  // namespace veltrane::common
