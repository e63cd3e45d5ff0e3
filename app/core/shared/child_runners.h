// The runners of the children the main program starts: the scanning engine,
// the updater and the help page viewer. A new start on a runner ends its
// previous child; shut-down ends all three.
#pragma once

#include "suite/exec/class_exec.h"

namespace veltrane::app {

ClassExec& EngineProc();
ClassExec& UpdateProc();
ClassExec& HelpProc();

}  // namespace veltrane::app
