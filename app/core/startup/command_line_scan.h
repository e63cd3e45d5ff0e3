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
// exist. Every double quote is removed (wherever it stands); the path is
// taken as written when that exists (a name may end in a blank or dot),
// else without the blanks around it when that exists. A folder gets "\*.*"
// appended ("*.*" when it already ends in "\"). kindOf must find exactly
// the name it is given, not the one the system would rewrite it to.
std::optional<std::wstring> ScanLocationFor(const std::wstring& commandLine, const PathKindLookup& kindOf);

}  // namespace veltrane::app
