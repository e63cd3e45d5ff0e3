#include "engine/main/detection_notice.h"

#include "libs/win32/test_hooks.h"

#include <mmsystem.h>

namespace veltrane::engine {
namespace {

// A test in another process reads the flash from outside: in a test build
// whose test names the hook, the flash stops at its peak until its window is
// closed, so the peak and what opens beside it are there to be seen however
// busy the machine is. In other builds the hook names nothing.
windows::FrmVDX::StepObserver HeldAtItsPeakForTests() {
    if (win32::TestHookValue(win32::TestHook::FlashHeld).empty()) return {};
    return [](windows::FrmVDX& flash, int32_t alpha) {
        if (alpha >= windows::FrmVDX::kFade.shown && !flash.FadingOut()) flash.Hold();
    };
}

}  // namespace

void PlayDetectionSound(const EngineState& state) {
    if (!state.Settings.Sounds || state.Mode == EngineMode::OnDemand) return;
    const std::wstring sound = state.InstallFolder + L"\\Media\\Sounds\\__detected.wav";
    sndPlaySoundW(sound.c_str(), SND_ASYNC | SND_NODEFAULT | SND_NOWAIT | SND_FILENAME);
}

void ShowDetectionFlash(const EngineState& state, windows::FrmVDX& flash, const std::function<bool()>& cutShort) {
    PlayDetectionSound(state);
    if (!state.Settings.Effects || windows::FlashOpen()) return;
    // A flash that cannot be made is only a missing effect.
    if (state.Mode == EngineMode::RealTime) static_cast<void>(flash.Show(HeldAtItsPeakForTests()));
    else static_cast<void>(flash.ShowFlash(HeldAtItsPeakForTests(), cutShort));
}

}  // namespace veltrane::engine
