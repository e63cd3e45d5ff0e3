// The updater's command line: "--execdb", "--execupdb", "--execapp" (each a
// database update) or four "/"-separated numbers (" 0/0/0/0" a version
// check, 2/x/y/sel an update request, 3/tid/stype/x a feedback request).
#pragma once

#include "updater/core/run_values.h"

#include <string_view>

namespace veltrane::updater {

// Fills the request fields of values from the command line (blanks around
// it are ignored). False for an empty or unknown command line or a field out
// of range; values may then be partly filled and must not be used.
bool ParseCommandLine(std::string_view commandLine, RunValues& values);

}  // namespace veltrane::updater
