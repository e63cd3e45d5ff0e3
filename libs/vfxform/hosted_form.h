// What the skinned window host asks of the forms it shows. Every hosted
// content form is a HostedForm; the message-box kind of the host also needs
// MessageBoxContent of its content form.
#pragma once

#include "libs/forms/form.h"

#include <windows.h>

#include <string>

namespace veltrane::vfx {

// The record RefreshGraphics answers (four 32-bit values).
struct GraphicsRecord {
    LONG left = 0, top = 0, right = 0, bottom = 0;
};

class HostedForm : public forms::Form {
public:
    // 2 maximized, 3 restored (as the caption box last reported), 0 before
    // any report or without a caption box. At 2 the host neither drags nor
    // resizes a top-level window.
    virtual LONG ImMaximized() const = 0;
    // 1 after the caption box asked to minimize (the form then asks to close
    // itself, and the host fades it out into the minimized state), else 0.
    virtual LONG Minimized() const = 0;
    // Sets Minimized back to 0; the host calls it when the form is restored.
    virtual void ResetMinimized() = 0;
    // The form's own painter: draws its whole surface.
    virtual void ObjectPaintEx(LONG argument) = 0;

    // The main window answers these for its pages; every other form as here.
    virtual LONG GetActiveFrame() const { return 0; }
    virtual LONG GetActiveSubFrame() const { return 0; }
    virtual bool DrawBGEffects() const { return false; }
    virtual GraphicsRecord RefreshGraphics() { return {}; }
};

// The content of the host's message-box kind: its label "LabMsg", its
// buttons "Btns"(0..2) and its caption box "BtnClose".
class MessageBoxContent {
public:
    virtual void SetMessage(const std::wstring& text, LONG alignment) = 0;
    virtual void SetButton(int index, const std::wstring& caption, bool visible) = 0;
    virtual void SetCaptionButtons(bool minimize, bool maximize, bool close) = 0;
    // The number (1 to 3) of the button that closed the form; any other
    // value when it was closed otherwise.
    virtual LONG MsgBoxResult() const = 0;

protected:
    ~MessageBoxContent() = default;
};

}  // namespace veltrane::vfx
