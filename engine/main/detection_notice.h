// What a detection shows and plays outside the main program's window: the
// detection sound, the flash window and the threat toast.
#pragma once

#include "engine/main/engine_state.h"

namespace veltrane::engine {

class ThreatQueue;

// The sound (when sounds are on and no main window plays its own), then the
// flash window when effects are on and none is open.
void ShowDetectionNotice(EngineState& state);
void PlayDetectionSound(const EngineState& state);
// The threat toast of real-time protection, when none is open.
void ShowThreatToast(EngineState& state, ThreatQueue& queue);

}  // namespace veltrane::engine
