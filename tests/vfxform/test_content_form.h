// A content form for the window host's tests and screenshots: a white page
// with a title strip and, when asked for, the caption box (ControlBox "CBox"
// of Pallisk.dll) in its top-right corner, translated into the per-form
// values as every hosted form does; and the members of the message-box kind
// (a message and up to three buttons, drawn).
#pragma once

#include "libs/vfxform/hosted_form.h"

#include <optional>
#include <string>
#include <vector>

namespace veltrane::testing {

class TestContentForm final : public vfx::HostedForm, public vfx::MessageBoxContent {
public:
    LONG ImMaximized() const override { return imMaximized; }
    LONG Minimized() const override { return minimized; }
    void ResetMinimized() override {
        minimized = 0;
        ++resets;
    }
    void ObjectPaintEx(LONG argument) override;

    void SetMessage(const std::wstring& text, LONG alignment) override {
        message = text;
        messageAlignment = alignment;
    }
    void SetButton(int index, const std::wstring& caption, bool visible) override {
        buttons.at(static_cast<size_t>(index)) = {caption, visible};
    }
    void SetCaptionButtons(bool minimize, bool maximize, bool close) override;
    LONG MsgBoxResult() const override { return pressed; }

    // What the caption box would report: ask to minimize (the form then asks
    // to close itself, as the hosted forms do).
    void RequestMinimize() {
        minimized = 1;
        Unload(forms::UnloadMode::Code);
    }

    LONG imMaximized = 0;
    LONG minimized = 0;
    LONG pressed = 0;
    int resets = 0;
    int paints = 0;
    std::wstring title = L"Veltrane";
    std::wstring message;
    LONG messageAlignment = 0;
    struct Button {
        std::wstring caption;
        bool visible = false;
    };
    std::vector<Button> buttons = std::vector<Button>(3);
    bool captionButtons = true;
    // Where the form places itself at its load (pixels), as the help panel
    // does; unset: where the host puts it.
    std::optional<POINT> placeAt;
    // Load the caption box with the form (Pallisk.dll must be registered).
    bool withCaptionBox = false;
    forms::HostedControl* CaptionBox() const { return Control(L"CBox"); }

    // Posted by tests between two ticks of the host's timer (posted messages
    // come before the next WM_TIMER): a close request, and a minimize request.
    static constexpr UINT kCloseMessage = WM_APP + 1;
    static constexpr UINT kMinimizeMessage = WM_APP + 2;

protected:
    const wchar_t* ClassName() const override { return L"VeltraneTestContentForm"; }
    void OnLoad() override;
    void ControlEvent(forms::HostedControl& control, DISPID event, DISPPARAMS& arguments) override;
    std::optional<LRESULT> OnMessage(UINT message, WPARAM, LPARAM) override {
        if (message == kCloseMessage) Unload(forms::UnloadMode::Code);
        else if (message == kMinimizeMessage) RequestMinimize();
        else return std::nullopt;
        return 0;
    }
};

}  // namespace veltrane::testing
