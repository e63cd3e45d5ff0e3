// The help viewer's command line. Portable, so it is tested natively too.
#pragma once

#include <cstdint>
#include <string>

namespace veltrane::app {

// programFolder & "\Quenlit.dll " & topic & "|" & helpFolder; the program
// path is quoted when it holds a blank so the system starts the right file.
std::wstring HelpCommandLine(const std::wstring& programFolder, int32_t topic, const std::wstring& helpFolder);

}  // namespace veltrane::app
