/*
 * Builds the viewer's command line and runs it on the runner the caller supplies, passing the
 * runner's result back. The shorter overload only fills in the program's own folder.
 */
#include "app/core/shared/help_page.h"

#include "suite/exec/class_exec.h"
#include "libs/win32/program_paths.h"

namespace veltrane::app {

bool OpenHelpPage(ClassExec& helpProc, int32_t topic, const std::wstring& helpFolder) {
    return OpenHelpPage(helpProc, win32::ProgramFolder(), topic, helpFolder);
}

bool OpenHelpPage(ClassExec& helpProc, const std::wstring& programFolder, int32_t topic,
                  const std::wstring& helpFolder) {
    return helpProc.Execute(HelpCommandLine(programFolder, topic, helpFolder), 0);
}

}  // namespace veltrane::app
