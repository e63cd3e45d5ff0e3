#include "engine/main/detection_notice.h"

#include <mmsystem.h>

namespace veltrane::engine {

void PlayDetectionSound(const EngineState& state) {
    if (!state.Settings.Sounds || state.Mode == EngineMode::OnDemand) return;
    const std::wstring sound = state.InstallFolder + L"\\Media\\Sounds\\__detected.wav";
    sndPlaySoundW(sound.c_str(), SND_ASYNC | SND_NODEFAULT | SND_NOWAIT | SND_FILENAME);
}

void ShowDetectionFlash(const EngineState& state, windows::FrmVDX& flash) {
    PlayDetectionSound(state);
    if (!state.Settings.Effects || windows::FlashOpen()) return;
    // A flash that cannot be made is only a missing effect.
    if (state.Mode == EngineMode::RealTime) static_cast<void>(flash.Show());
    else static_cast<void>(flash.ShowFlash());
}

}  // namespace veltrane::engine
