#include "engine/main/detection_notice.h"

#include <mmsystem.h>

namespace veltrane::engine {

void PlayDetectionSound(const EngineState& state) {
    if (!state.Settings.Sounds || state.Mode == EngineMode::OnDemand) return;
    const std::wstring sound = state.InstallFolder + L"\\Media\\Sounds\\__detected.wav";
    sndPlaySoundW(sound.c_str(), SND_ASYNC | SND_NODEFAULT | SND_NOWAIT | SND_FILENAME);
}

void ShowDetectionNotice(EngineState& state) {
    PlayDetectionSound(state);
    // The flash window comes with the engine's detection windows.
}

}  // namespace veltrane::engine
