#include "engine/windows/frm_vdx.h"

#include "libs/forms/transparency.h"
#include "libs/win32/message_pump.h"
#include "suite/window/form_icon.h"
#include "suite/window/window_placement.h"

namespace veltrane::engine::windows {
namespace {

constexpr UINT kFadeTimer = 1;
constexpr DWORD kWaitBoundMs = 5000;
bool flashOpen = false;

}  // namespace

bool FlashOpen() { return flashOpen; }

FrmVDX::~FrmVDX() {
    if (Loaded()) static_cast<void>(Unload());
}

bool FrmVDX::Show(StepObserver observer) {
    if (Loaded()) return false;
    observer_ = std::move(observer);
    forms::FormOptions options;
    options.style = WS_POPUP;
    options.exStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    options.position = POINT{0, 0};
    if (!Load(L"Threat Detected", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), options))
        return false;
    // Invisible from its first moment; a refused alpha only shows the flash
    // opaque, which is no reason to leave it out.
    static_cast<void>(forms::SetTransparent(Window(), 0));
    flashOpen = true;
    app::SetFormIcon(Window(), L"APPICON");
    SetBackColor(kBackColour);
    Cls();
    Refresh();
    alpha_ = 0;
    fadingOut_ = false;
    ShowWindow(Window(), SW_SHOWNOACTIVATE);
    suite::SetTopMost(Window());
    SetTimer(kFadeTimer, kFadeIntervalMs, [this] { FadeTick(); });
    return true;
}

bool FrmVDX::ShowFlash(StepObserver observer, const std::function<bool()>& cutShort) {
    if (!Show(std::move(observer))) return false;
    // Twenty ticks of 20 ms. The bound only spares the caller a flash whose
    // fade stopped (the thread was told to quit): it goes at once then.
    static_cast<void>(
        win32::WaitUntil([this, &cutShort] { return !Loaded() || (cutShort && cutShort()); }, kWaitBoundMs));
    if (Loaded()) static_cast<void>(Unload());
    return true;
}

void FrmVDX::FadeTick() {
    const forms::AppliedFadeTick step = forms::FadeWindowStep(Window(), alpha_, !fadingOut_, kFade);
    alpha_ = step.tick.applied;
    suite::SetTopMost(Window());
    if (observer_) observer_(*this, alpha_);
    if (!step.tick.finished) return;
    if (!fadingOut_) {
        fadingOut_ = true;  // the timer runs on into the fade-out
        return;
    }
    KillTimer(kFadeTimer);
    static_cast<void>(Unload());
}

void FrmVDX::Hold() { KillTimer(kFadeTimer); }

void FrmVDX::OnUnload() {
    KillTimer(kFadeTimer);
    flashOpen = false;
}

}  // namespace veltrane::engine::windows
