// Where the updater works and how long it pauses: the program folder (the
// folder of Update.exe), the work folder "Temp\__qo_system_tmpuse_c" of the
// Windows folder, and the fixed pauses that keep each install step on record
// for the processes that poll the status. In test builds the test hook
// TestHook::UpdateWaitScale (a decimal factor, 1 by default, 0 for none)
// shortens the pauses.
#pragma once

#include <windows.h>

#include <string>

namespace veltrane::updater {

std::wstring WorkFolder();     // without a trailing "\"

// Sleeps the scaled time while letting this thread's messages run.
void PausedWait(DWORD milliseconds);

}  // namespace veltrane::updater
