#include "engine/main/detection_notice.h"

#include "engine/windows/frm_vdx.h"

#include <mmsystem.h>

namespace veltrane::engine {

void PlayDetectionSound(const EngineState& state) {
    if (!state.Settings.Sounds || state.Mode == EngineMode::OnDemand) return;
    const std::wstring sound = state.InstallFolder + L"\\Media\\Sounds\\__detected.wav";
    sndPlaySoundW(sound.c_str(), SND_ASYNC | SND_NODEFAULT | SND_NOWAIT | SND_FILENAME);
}

void ShowDetectionFlash(EngineState& state) {
    PlayDetectionSound(state);
    if (!state.Settings.Effects || windows::FlashOpen()) return;
    windows::FrmVDX flash;
    // A flash that cannot be made is only a missing effect.
    static_cast<void>(flash.ShowFlash());
}

}  // namespace veltrane::engine
