// What the dialog tests share: the component libraries registered for the
// test program, a plain owner window standing in for the main window, and
// real clicks on a control's window.
#pragma once

#include "libs/forms/form.h"
#include "tests/common/com_test_support.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace veltrane::testing {

// A plain window in place of the main window: a popup at a fixed place.
class OwnerWindow final : public forms::Form {
public:
    bool Open(int left, int top, int width, int height);

protected:
    const wchar_t* ClassName() const override { return L"VeltraneDialogTestOwner"; }
};

// A left click (press and release at (x, y)) sent to the window.
void ClickWindow(HWND window, int x = 5, int y = 5);
// The visible child window of a control's window (the caption box's close
// button when only that one shows).
HWND FirstVisibleChild(HWND window);

// The colours of a WindowPixels pixel (tests/controls/button_form.h).
inline int Red(uint32_t pixel) { return static_cast<int>((pixel >> 16) & 0xFF); }
inline int Green(uint32_t pixel) { return static_cast<int>((pixel >> 8) & 0xFF); }
inline int Blue(uint32_t pixel) { return static_cast<int>(pixel & 0xFF); }

// The window's rectangle in its parent's client coordinates.
RECT PlaceInParent(HWND window);

}  // namespace veltrane::testing
