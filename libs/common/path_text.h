// The text rules of the Common class's path members, free of any platform
// call so they are tested natively as well. Callers build paths by plain
// concatenation with these results, so every separator is kept exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace veltrane::common {

// "C:\a\b.txt" gives "\b.txt"; empty without a backslash.
std::u16string FileNamePart(std::u16string_view path);

// From the last dot to the end, dot included, case kept ("a.TXT" -> ".TXT");
// empty without a dot. The dot may lie in a folder name: "C:\x.old\f" -> ".old\f".
std::u16string LastDotPart(std::u16string_view file);

// A name as raw UTF-16LE bytes ending in a zero character, as a file-search
// record holds it: the text before the first zero character. Nothing when
// there is no zero character or the name before it is empty. A trailing odd
// byte is no part of any character.
std::optional<std::u16string> NameBeforeTerminator(std::span<const std::uint8_t> bytes);

// A program's full path split into its folder (ending with the backslash) and
// its file name.
struct ProgramPathParts {
    std::u16string folder;
    // Nothing: the caller's variable stays as it was (path shorter than 3).
    std::optional<std::u16string> fileName;
};
ProgramPathParts SplitProgramPath(std::u16string_view fullPath);

}  // namespace veltrane::common
