// A hidden BUTTON whose handle another process is given (the engine's
// `CmdInterProc`): the engine's messages reach the receiver that hooks the
// button's procedure (app/core/interproc, HookWindow). It never shows. A
// click handler, when given, hears BM_CLICK on the owner's thread whether or
// not the platform would click a hidden button itself.
#pragma once

#include "libs/comkit/window_subclass.h"
#include "libs/win32/scoped_handles.h"

#include <windows.h>

#include <functional>
#include <string>

namespace forms {

class HiddenButton {
public:
    HiddenButton() = default;
    HiddenButton(const HiddenButton&) = delete;
    HiddenButton& operator=(const HiddenButton&) = delete;
    ~HiddenButton() { hook_.Detach(); }

    // The caption names the button among the form's children.
    bool Create(HWND parent, const std::wstring& caption, std::function<void()> onClick = nullptr);
    HWND Window() const { return button_.get(); }

private:
    veltrane::win32::ScopedWindow button_;
    comkit::WindowSubclass hook_;
    std::function<void()> onClick_;
};

}  // namespace forms
