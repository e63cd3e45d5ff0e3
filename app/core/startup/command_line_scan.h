// The main program's command line: the Explorer context-menu entry passes
// one path to scan. Portable: the text comes from outside the program.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace veltrane::app {

enum class PathKind { Missing, File, Folder };
using PathKindLookup = std::function<PathKind(const std::wstring& path)>;

// The arguments of a whole command line (the text after the program name,
// blanks before it dropped, the rest as it came).
std::wstring ArgumentsOf(const std::wstring& fullCommandLine);

// The object to scan for a command line, or nothing when it is refused: a
// text shorter than 4 characters once trimmed, or a path that does not
// exist. Every double quote is removed (wherever it stands); a folder gets
// "\*.*" appended ("*.*" when it already ends in "\").
std::optional<std::wstring> ScanLocationFor(const std::wstring& commandLine, const PathKindLookup& kindOf);

}  // namespace veltrane::app
