/*
 * Finds where the program name ends, by closing quote, known path or first blank, and returns the
 * rest as a view into the caller's text, which must outlive it.
 */
#include "suite/exec/program_arguments.h"

namespace veltrane::suite {

namespace {

// Folds A to Z only; other letters in the path must match exactly.
wchar_t FoldCase(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool StartsWithIgnoringCase(std::wstring_view text, std::wstring_view prefix) {
    if (prefix.empty() || text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (FoldCase(text[i]) != FoldCase(prefix[i])) return false;
    return true;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

std::wstring_view ArgumentsAfterProgram(std::wstring_view commandLine, std::wstring_view programPath) {
    while (!commandLine.empty() && IsBlank(commandLine.front())) commandLine.remove_prefix(1);
    size_t end = 0;
    if (!commandLine.empty() && commandLine.front() == L'"') {
        const size_t close = commandLine.find(L'"', 1);
        end = close == std::wstring_view::npos ? commandLine.size() : close + 1;
    } else if (StartsWithIgnoringCase(commandLine, programPath) &&
               (commandLine.size() == programPath.size() || IsBlank(commandLine[programPath.size()]))) {
        end = programPath.size();
    } else {
        while (end < commandLine.size() && !IsBlank(commandLine[end])) ++end;
    }
    // The blank after the program name is kept: Update.exe 0/0 gives " 0/0", so callers must
    // expect a leading blank.
    return commandLine.substr(end);
}

}  // namespace veltrane::suite
