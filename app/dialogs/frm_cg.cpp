#include "app/dialogs/frm_cg.h"

#include "app/core/shared/pending_dialog.h"
#include "app/core/startup/form_hosts.h"
#include "libs/forms/transparency.h"
#include "suite/window/form_icon.h"

namespace veltrane::app::dialogs {
namespace {

struct DialogRoute {
    int32_t id;
    FormHost host;
};

// The dialogs the overlay shows. A dialog whose form is not part of the
// program yet has its host without a form: the host refuses to show, and
// the overlay fades out at once.
constexpr DialogRoute kDialogRoutes[] = {
    {kDialogPrioExec, FormHost::PrioExec}, {kDialogAdvScan, FormHost::AdvScan},
    {kDialogLang, FormHost::Lang},         {kDialogAbout, FormHost::About},
    {kDialogActionPop, FormHost::ActionPop}, {kDialogIntro, FormHost::Intro},
};

void ShowThroughHost(int32_t dialogId, HWND overlay) { (void)Hosts().ShowDialogHost(HostOfDialog(dialogId), overlay); }

}  // namespace

FormHost HostOfDialog(int32_t dialogId) {
    for (const DialogRoute& route : kDialogRoutes)
        if (route.id == dialogId) return route.host;
    return FormHost::Msg;
}

FrmCG::FrmCG(DialogShower showDialog) : showDialog_(showDialog ? std::move(showDialog) : ShowThroughHost) {}

bool FrmCG::Run(HWND cover) {
    cover_ = cover;
    RECT place{0, 0, 640, 480};
    if (cover) GetWindowRect(cover, &place);
    forms::FormOptions options;
    options.style = WS_POPUP;
    // Layered from its creation with alpha 0: invisible until the fade.
    options.exStyle = WS_EX_LAYERED | WS_EX_TOOLWINDOW;
    options.position = POINT{place.left, place.top};
    if (!Load(L"", place.right - place.left, place.bottom - place.top, options)) return false;
    ShowModal(cover);
    if (Loaded()) Unload(forms::UnloadMode::Code);
    return true;
}

void FrmCG::OnLoad() {
    // A window that refuses the alpha still fades on (the dialog must come).
    (void)forms::SetTransparent(Window(), 0);
    SetFormIcon(Window(), L"APPICON");
    SetBackColor(RGB(0, 0, 0));
    Cls();
    Refresh();
    // Exactly over the dimmed window (in case it moved since the load began).
    if (cover_) {
        RECT place{};
        GetWindowRect(cover_, &place);
        SetWindowPos(Window(), nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    overlayAlpha_ = 0;
    fadingOut_ = false;
    timer1_ = std::make_unique<forms::FormTimer>([this] { Timer1Tick(); }, kTickMs, true);
}

void FrmCG::Timer1Tick() {
    const forms::AppliedFadeTick step =
        forms::FadeWindowStep(Window(), overlayAlpha_, !fadingOut_, {kFadeStep, kDimmed, kFadedOut});
    // The overlay keeps the alpha held within 5..150, not the overshoot.
    overlayAlpha_ = step.tick.applied;
    if (alphaObserver_) alphaObserver_(overlayAlpha_);
    if (!step.tick.finished) return;
    timer1_->SetEnabled(false);
    if (!fadingOut_) {
        // Fully dimmed: the dialog, modal over the overlay; then fade out.
        showDialog_(PendingDialog(), Window());
        fadingOut_ = true;
        timer1_->SetEnabled(true);
    } else {
        Unload(forms::UnloadMode::Code);
    }
}

bool ShowDialogOverlay(HWND cover) {
    FrmCG overlay;
    return overlay.Run(cover);
}

}  // namespace veltrane::app::dialogs
