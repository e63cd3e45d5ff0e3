// A plain pop-up window of a test class of its own, destroyed with the
// object: something real for the form helpers to work on.
#pragma once

#include <windows.h>

namespace veltrane::testing {

class TestPopup {
public:
    // place: left, top, width, height in screen pixels.
    explicit TestPopup(DWORD exStyle, RECT place = {10, 10, 80, 60}) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"VeltraneTestPopup";
        RegisterClassW(&windowClass);  // already registered by an earlier case is fine
        window_ = CreateWindowExW(exStyle, windowClass.lpszClassName, L"", WS_POPUP, place.left, place.top, place.right,
                                  place.bottom, nullptr, nullptr, windowClass.hInstance, nullptr);
    }
    ~TestPopup() {
        if (window_) DestroyWindow(window_);
    }
    TestPopup(const TestPopup&) = delete;
    TestPopup& operator=(const TestPopup&) = delete;
    HWND get() const { return window_; }

private:
    HWND window_ = nullptr;
};

}  // namespace veltrane::testing
