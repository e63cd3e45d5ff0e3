// A program path as the first word of a command line. Without quotes the
// system splits a path with blanks ("C:\Program Files (x86)\...") at the
// first blank and may start another program, so such a path is quoted.
#pragma once

#include <string>

namespace veltrane::app {

inline std::wstring QuotedProgram(const std::wstring& path) {
    if (path.find(L' ') == std::wstring::npos || (!path.empty() && path.front() == L'"')) return path;
    return L"\"" + path + L"\"";
}

}  // namespace veltrane::app
