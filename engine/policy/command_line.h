// The engine's command line: which job this process does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace veltrane::engine {

enum class CommandKind {
    Invalid,   // ends the engine without a scan
    RealTime,  // "-Embedding" and a drive letter's character code (97..122)
    OnDemand,  // "-r" and the handle of the window that receives the messages
    Path,      // a path: parsed and validated, then the engine ends
};

struct ParsedCommand {
    CommandKind kind = CommandKind::Invalid;
    wchar_t driveLetter = 0;   // RealTime: the upper-case letter
    int32_t windowHandle = 0;  // OnDemand: never 0
    std::wstring path;         // Path: the text without its double quotes
};

// The argument text after the program name. Blanks at both ends are ignored
// and the switches are compared without regard to case. A path is returned as
// text only: whether it exists is for the caller to check.
ParsedCommand ClassifyCommandLine(std::wstring_view arguments);

// The argument text of a full process command line (what follows the program
// name, which may be quoted).
std::wstring_view ArgumentsOf(std::wstring_view commandLine);

std::wstring_view TrimBlanks(std::wstring_view text);

}  // namespace veltrane::engine
