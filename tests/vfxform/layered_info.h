// What a program that shows a skinned window tells tools/screenshot
// --layered once its state is reached: one line in the file named by
// VELTRANE_LAYERED_INFO (a Unix path)
//   <backdrop X window> <left> <top> <content X window> <left> <top> <content alpha>
// the backdrop's layer pixels beside it (".layer"), and for every window
// that lies below the skinned pair (a dimmed owner, the dimming overlay) a
// line "under <left> <top> <alpha>" with its own pixels in ".under<N>", N
// from 0 in the order they are drawn. Xvfb neither composites layered
// windows nor keeps the image of an overlapped window, so the windows' own
// pixels are written here and the picture is composed by the script.
#pragma once

#include "libs/vfxform/vfx_form.h"

#include <windows.h>

#include <cstdint>
#include <vector>

namespace veltrane::testing {

// A window below the skinned pair: premultiplied 0xAARRGGBB pixels, top row
// first, at a screen place, drawn with a constant alpha.
struct UnderImage {
    LONG left = 0, top = 0;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    BYTE alpha = 255;
};

// A plain window's own image (WM_PRINTCLIENT), opaque.
UnderImage UnderOfWindow(HWND window, BYTE alpha = 255);
// A skinned window below: its backdrop's layer at the alpha it was pushed
// with, and its content as the X server holds it (taken while nothing lies
// over it); empty pixels when xwd cannot run.
UnderImage UnderOfBackdrop(vfx::VFXForm& host);
UnderImage UnderOfXCapture(HWND window);

// Nothing happens without VELTRANE_LAYERED_INFO.
void AnnounceLayered(vfx::VFXForm& host, forms::Form& content, const std::vector<UnderImage>& under = {});

// Holds the picture: nothing changes any more until the program is ended.
[[noreturn]] void HoldPicture();

}  // namespace veltrane::testing
