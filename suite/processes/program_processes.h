// Ending the suite's own processes: every process whose program file lies
// directly in the program folder and whose file name begins with a prefix
// ("Engine.dll", "Drovask.exe"). Matching the folder as well as the name
// spares programs of the same name elsewhere; matching the prefix catches
// the names an image may carry. Shared by the background process, the
// updater and the uninstaller.
#pragma once

#include "suite/processes/process_control.h"

#include <windows.h>

#include <string>
#include <vector>

namespace veltrane::app {

// Ids of the running processes that match, without the calling process.
std::vector<DWORD> FindProgramProcesses(const std::wstring& programFolder, const std::wstring& namePrefix);

// Terminates the matches (exit code 0), each through the handle its image
// was read with, and waits up to waitMs for them to be gone, so the caller
// can touch their files afterwards.
EndProcessesResult EndProgramProcesses(const std::wstring& programFolder, const std::wstring& namePrefix,
                                       DWORD waitMs);

}  // namespace veltrane::app
