// What the dialog tests share: the component libraries registered for the
// test program, a plain owner window standing in for the main window, real
// clicks on a control's window, and the form's own surface read back.
#pragma once

#include "libs/forms/form.h"
#include "tests/common/com_test_support.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace veltrane::testing {

// Common.dll (the hosts' timer), Graph.dll (drawing), Mirrask.dll
// (pictures), Pallisk.dll (caption box) and Orbrin.dll (buttons).
class DialogLibraries {
public:
    DialogLibraries();
    HRESULT Registration() const;

private:
    std::vector<std::unique_ptr<RegisteredLibrary>> libraries_;
};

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

// The window's own image (WM_PRINTCLIENT into a 32-bit surface), top-down,
// 0x00RRGGBB per pixel.
struct Surface {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
};
Surface ReadSurface(HWND window);

inline int Red(uint32_t pixel) { return static_cast<int>((pixel >> 16) & 0xFF); }
inline int Green(uint32_t pixel) { return static_cast<int>((pixel >> 8) & 0xFF); }
inline int Blue(uint32_t pixel) { return static_cast<int>(pixel & 0xFF); }
inline uint32_t Rgb(int r, int g, int b) { return static_cast<uint32_t>((r << 16) | (g << 8) | b); }

// The window's rectangle in its parent's client coordinates.
RECT PlaceInParent(HWND window);

}  // namespace veltrane::testing
