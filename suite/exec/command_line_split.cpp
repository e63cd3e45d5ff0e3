/*
 * Cuts a command line into program and arguments by position; only the space counts as a blank,
 * not the tab.
 */
#include "suite/exec/command_line_split.h"

namespace veltrane::app {

ProgramAndArguments SplitCommandLine(const std::wstring& commandLine) {
    ProgramAndArguments result;
    size_t at = commandLine.find_first_not_of(L' ');
    if (at == std::wstring::npos) return result;
    size_t end;
    if (commandLine[at] == L'"') {
        const size_t close = commandLine.find(L'"', at + 1);
        // Without a closing quote the whole rest is the program and the arguments stay empty.
        end = close == std::wstring::npos ? commandLine.size() : close;
        result.program = commandLine.substr(at + 1, end - at - 1);
        // Steps past the closing quote, so "C:\a b.exe" /x gives /x as its arguments.
        if (close != std::wstring::npos) ++end;
    } else {
        end = commandLine.find(L' ', at);
        if (end == std::wstring::npos) end = commandLine.size();
        result.program = commandLine.substr(at, end - at);
    }
    const size_t rest = commandLine.find_first_not_of(L' ', end);
    if (rest != std::wstring::npos) result.arguments = commandLine.substr(rest);
    return result;
}

bool IsBlank(const std::wstring& text) { return text.find_first_not_of(L' ') == std::wstring::npos; }

}  // namespace veltrane::app
