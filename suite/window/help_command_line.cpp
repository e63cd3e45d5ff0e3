/*
 * Builds one string in which only the program path is quoted; a blank in helpFolder stays bare.
 */
#include "suite/window/help_command_line.h"

#include "suite/window/quoted_program.h"

namespace veltrane::app {

std::wstring HelpCommandLine(const std::wstring& programFolder, int32_t topic, const std::wstring& helpFolder) {
    return QuotedProgram(programFolder + L"\\Quenlit.dll") + L" " + std::to_wstring(topic) + L"|" + helpFolder;
}

}  // namespace veltrane::app
