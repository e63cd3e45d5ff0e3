// A hidden window with a real BUTTON child, the kind of control whose
// window procedure the receiver replaces.
#pragma once

#include <windows.h>

namespace veltrane::testing {

class HiddenButton {
public:
    HiddenButton() {
        parent_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        button_ = CreateWindowExW(0, L"BUTTON", L"CmdInterProc", WS_CHILD | BS_PUSHBUTTON, 0, 0, 50, 20, parent_,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~HiddenButton() {
        if (parent_) DestroyWindow(parent_);
    }
    HiddenButton(const HiddenButton&) = delete;
    HiddenButton& operator=(const HiddenButton&) = delete;
    HWND handle() const { return button_; }

private:
    HWND parent_ = nullptr;
    HWND button_ = nullptr;
};

}  // namespace veltrane::testing
