// A hidden BUTTON another process presses (BM_CLICK) to wake its owner: the
// engine's way to tell the main window that new results wait. It never shows;
// a press reaches the owner's handler on the owner's thread, whether or not
// the platform would click a hidden button itself.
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

    // The caption is how the other side finds the button among the form's
    // children.
    bool Create(HWND parent, const std::wstring& caption, std::function<void()> onClick);
    HWND Window() const { return button_.get(); }

private:
    veltrane::win32::ScopedWindow button_;
    comkit::WindowSubclass hook_;
    std::function<void()> onClick_;
};

}  // namespace forms
