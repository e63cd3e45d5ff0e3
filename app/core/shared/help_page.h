// The help page viewer: at most one runs, started with a topic number and
// the help folder of the active language.
#pragma once

#include "suite/window/help_command_line.h"

#include <cstdint>
#include <string>

namespace veltrane::app {

class ClassExec;

// Starts the viewer on the runner; a running viewer of an earlier call is
// ended first. False when the viewer cannot be started.
bool OpenHelpPage(ClassExec& helpProc, int32_t topic, const std::wstring& helpFolder);
// The same with the viewer taken from the given folder.
bool OpenHelpPage(ClassExec& helpProc, const std::wstring& programFolder, int32_t topic,
                  const std::wstring& helpFolder);

}  // namespace veltrane::app
