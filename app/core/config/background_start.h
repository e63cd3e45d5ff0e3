// Starts the background protection process at every start-up, hidden,
// without waiting for it or watching it (it keeps a single instance itself).
#pragma once

#include <string>

namespace veltrane::app {

// programFolder & "\Drovask.exe -Embedding"; false when it cannot be started
// (for one, when it is missing from the program folder).
bool StartBackgroundProcess(const std::wstring& programFolder);

}  // namespace veltrane::app
