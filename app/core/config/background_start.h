// Starts the background protection process at every start-up, hidden,
// without waiting for it or watching it (it keeps a single instance itself).
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace veltrane::app {

// Starts one program from a writable command line; false with the system's
// error left in GetLastError when the start failed.
using ProgramStarter = std::function<bool(std::wstring& commandLine)>;

// The starter the program uses: a hidden window, nothing inherited.
[[nodiscard]] bool StartHidden(std::wstring& commandLine);

// How often a start that failed is tried, and the pause between two tries.
inline constexpr int kBackgroundStartTries = 3;
inline constexpr DWORD kBackgroundStartPauseMs = 100;

// programFolder & "\Drovask.exe -Embedding"; false when it cannot be started
// (for one, when it is missing from the program folder).
[[nodiscard]] bool StartBackgroundProcess(const std::wstring& programFolder,
                                          const ProgramStarter& start = StartHidden);

}  // namespace veltrane::app
