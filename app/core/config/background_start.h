// Starts the background protection process at every start-up, hidden,
// without waiting for it or watching it (it keeps a single instance itself).
#pragma once

#include <functional>
#include <string>

namespace veltrane::app {

// Starts one program from a writable command line; false when it failed.
using ProgramStarter = std::function<bool(std::wstring& commandLine)>;

// The starter the program uses: a hidden window, nothing inherited.
[[nodiscard]] bool StartHidden(std::wstring& commandLine);

// How often a start is tried before the start-up gives up.
inline constexpr int kBackgroundStartTries = 3;

// programFolder & "\Drovask.exe -Embedding"; false when it cannot be started
// (for one, when it is missing from the program folder).
[[nodiscard]] bool StartBackgroundProcess(const std::wstring& programFolder,
                                          const ProgramStarter& start = StartHidden);

}  // namespace veltrane::app
