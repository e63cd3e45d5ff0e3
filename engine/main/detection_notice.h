// What a detection shows and plays outside the main program's window: the
// detection sound, the flash window and the threat toast.
#pragma once

#include "engine/main/engine_state.h"
#include "engine/windows/frm_vdx.h"

#include <functional>

namespace veltrane::engine {

// The sound (when sounds are on and no main window plays its own), then the
// flash when effects are on and none is open, in every run mode. Real-time
// protection goes on scanning while it fades (a detection meanwhile is
// covered by the open flash); a scan waits for it, since only its running
// loop would move the fade on.
// cutShort: asked while a scan waits for its flash; true ends the flash.
void ShowDetectionFlash(const EngineState& state, windows::FrmVDX& flash,
                        const std::function<bool()>& cutShort = {});
void PlayDetectionSound(const EngineState& state);

}  // namespace veltrane::engine
