// Shows the fatal start-up error box (critical-stop icon, one OK button,
// title "Veltrane"). It does not end the program: the caller returns False
// and the start-up chain ends through the normal shut-down.
#pragma once

#include "app/core/shared/fatal_error_text.h"

namespace veltrane::app {

void ShowFatalError(int32_t code);

}  // namespace veltrane::app
