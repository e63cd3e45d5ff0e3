// Splits a command line into the program and the rest, the way the system
// reads it: a program name in double quotes may hold blanks, else the program
// ends at the first blank. Portable, so it is tested under the sanitizers too.
#pragma once

#include <string>
#include <utility>

namespace veltrane::app {

struct ProgramAndArguments {
    std::wstring program;
    std::wstring arguments;
};

ProgramAndArguments SplitCommandLine(const std::wstring& commandLine);

// True when the text holds nothing but blanks.
bool IsBlank(const std::wstring& text);

}  // namespace veltrane::app
