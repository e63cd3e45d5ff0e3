// FrmVDX, the engine's detection flash: a red window over the whole screen
// that fades in to alpha 200 and out again in steps of 20 every 20 ms (about
// 0.4 s) and unloads itself. Real-time protection shows it without waiting,
// in its running loop; a scan, whose loop runs no timers, waits for it.
#pragma once

#include "libs/forms/fade_step.h"
#include "libs/forms/form.h"

#include <cstdint>
#include <functional>

namespace veltrane::engine::windows {

class FrmVDX final : public forms::Form {
public:
    static constexpr UINT kFadeIntervalMs = 20;
    static constexpr forms::FadeLimits kFade{20, 200, 5};
    static constexpr COLORREF kBackColour = RGB(255, 0, 0);

    // Each alpha the flash applies, as it applies it (tests read the window
    // back at each step).
    using StepObserver = std::function<void(FrmVDX&, int32_t alpha)>;

    FrmVDX() = default;
    ~FrmVDX() override;

    // Loads the flash and starts its fade, which runs in this thread's
    // message loop; returns at once. False when the window could not be
    // made or a flash of this object is still on the screen.
    [[nodiscard]] bool Show(StepObserver observer = {});
    // Show, then runs the thread's messages until the flash has unloaded,
    // or until cutShort (asked between the fade's steps) answers true: the
    // flash then goes at once.
    [[nodiscard]] bool ShowFlash(StepObserver observer = {}, const std::function<bool()>& cutShort = {});

    // Stops the fade where it is; the flash stays until it is unloaded (a
    // picture of the flash at its peak).
    void Hold();

    int32_t Alpha() const { return alpha_; }
    bool FadingOut() const { return fadingOut_; }

protected:
    const wchar_t* ClassName() const override { return L"Veltrane.Engine.FrmVDX"; }
    void OnUnload() override;

private:
    void FadeTick();

    StepObserver observer_;
    int32_t alpha_ = 0;
    bool fadingOut_ = false;
};

// Whether a flash is on the screen in this process (FlashOpen).
bool FlashOpen();

}  // namespace veltrane::engine::windows
