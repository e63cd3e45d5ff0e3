// FrmMsg: the main program's own message box. A title, a message and up to
// three buttons from the parameters the caller set (SetMsgBoxParams); the
// answer goes to MsgAnswer: the button's number 1 to 3, or 4 when it was
// closed with the caption box. Shown through the dimming overlay (any
// PendingDialog that names no other dialog) or, from inside another dialog,
// directly through its host (ShowMessageBox).
#pragma once

#include "app/dialogs/dialog_form.h"

#include <windows.h>

#include <cstdint>

namespace veltrane::app::dialogs {

class FrmMsg final : public DialogForm {
public:
    FrmMsg();

    // Where a button stands before the layout places it (pixels from the
    // right and bottom edges, and its width): a hidden button keeps this
    // place, and the next visible one lines up 8 pixels left of it.
    static constexpr int kDesignWidth = 100;
    static constexpr int kDesignHeight = 32;

    forms::HostedControl* Button(int index) const { return Control(L"CmdMain", index); }

protected:
    const wchar_t* ClassName() const override { return L"VeltraneFrmMsg"; }
    void DialogLoad() override;
    void DialogResize() override;
    void PaintDialog(controls::CanvasPaint& paint, LONG xOffset) override;
    void CaptionBoxClose() override;

private:
    void AddButtons();
};

// Shows the message box modally over `owner` through its host (the road of
// code running inside another dialog) and returns MsgAnswer. 0 when the box
// could not be shown.
int32_t ShowMessageBox(HWND owner);

}  // namespace veltrane::app::dialogs
