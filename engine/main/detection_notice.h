// What a detection shows and plays outside the main program's window: the
// detection sound, the flash window and the threat toast.
#pragma once

#include "engine/main/engine_state.h"

namespace veltrane::engine {

// The sound (when sounds are on and no main window plays its own), then the
// flash window when effects are on and none is open; returns once the flash
// has faded out (in every run mode).
void ShowDetectionFlash(EngineState& state);
void PlayDetectionSound(const EngineState& state);

}  // namespace veltrane::engine
