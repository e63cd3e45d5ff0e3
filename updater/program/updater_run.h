// One run of the updater, from the first Status to the end of the exchange.
#pragma once

#include <string>

namespace veltrane::updater {

void RunUpdater(const std::wstring& commandLine);

}  // namespace veltrane::updater
