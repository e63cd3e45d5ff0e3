// FrmCG: the dimming overlay. A black window laid exactly over the window it
// dims (the main window) fades in through its constant alpha, shows the
// dialog that PendingDialog names modally through that dialog's host with
// itself as owner, then fades out and unloads. The dimmed window takes no
// input while the overlay is up.
//
//   SetMsgBoxParams(...);  PendingDialog() = kDialogMessageBox;
//   ShowDialogOverlay(mainWindow);
//   const int32_t answer = CurrentMessageBox().answer;
#pragma once

#include "app/core/startup/form_host_table.h"
#include "libs/forms/form.h"
#include "libs/forms/form_timer.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace veltrane::app::dialogs {

// The host that shows the dialog of a PendingDialog id; every id the table
// does not name is the message box.
FormHost HostOfDialog(int32_t dialogId);

class FrmCG final : public forms::Form {
public:
    // The fade: 20 per 30 ms tick, up to 150 (fully dimmed), down to 5.
    static constexpr int32_t kFadeStep = 20;
    static constexpr int32_t kDimmed = 150;
    static constexpr int32_t kFadedOut = 5;
    static constexpr UINT kTickMs = 30;

    // Shows the dialog of an id over the overlay and returns when it has
    // closed; the program's hosts by default (tests put their own here).
    using DialogShower = std::function<void(int32_t dialogId, HWND overlay)>;

    explicit FrmCG(DialogShower showDialog = {});

    // Loads the overlay over `cover`, shows it modally and returns once it
    // has unloaded itself. False when the window could not be made.
    bool Run(HWND cover);

    int32_t OverlayAlpha() const { return overlayAlpha_; }
    bool FadingOut() const { return fadingOut_; }
    // Hears every alpha the window is given (the constant alpha sequence).
    void SetAlphaObserver(std::function<void(int32_t alpha)> observer) { alphaObserver_ = std::move(observer); }

protected:
    const wchar_t* ClassName() const override { return L"VeltraneFrmCG"; }
    void OnLoad() override;

private:
    void Timer1Tick();

    DialogShower showDialog_;
    HWND cover_ = nullptr;
    int32_t overlayAlpha_ = 0;
    bool fadingOut_ = false;
    std::unique_ptr<forms::FormTimer> timer1_;
    std::function<void(int32_t)> alphaObserver_;
};

// The road of every dialog the main window opens: PendingDialog and the
// dialog's inputs are set; the overlay dims `cover`, shows the dialog, and
// is gone when this returns. The caller then reads the answer.
bool ShowDialogOverlay(HWND cover);

}  // namespace veltrane::app::dialogs
