// Reads back what the X server holds for one Wine window: the window's own
// pixels through `xwd -id` (run as a Unix program from the Windows side),
// with the alpha byte of a 32-bit visual. A root capture would show a
// layered window blended onto black; the window's own capture keeps its
// premultiplied per-pixel alpha.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::testing {

struct XImage {
    int width = 0;
    int height = 0;
    int depth = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, top row first
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The X window behind a top-level Wine window; 0 when there is none.
unsigned long XWindowOf(HWND window);

// Captures the X window; nothing when xwd cannot run or its output does not
// parse (the reason goes to `why`).
std::optional<XImage> CaptureXWindow(unsigned long xWindow, std::string* why = nullptr);

// Captures the top-level window's X window until the image shows what
// `shows` looks for: the X server shows what Wine sent it a moment later,
// later still on a busy machine. This thread's messages run between tries.
// The last capture (or nothing) when the bound passes first; the bound only
// ends the wait for an image that never comes.
std::optional<XImage> CaptureXWindowWhen(HWND window, const std::function<bool(const XImage&)>& shows,
                                         std::string* why = nullptr, DWORD boundMs = 30000);

// Parses an XWD dump (ZPixmap, 24 or 32 bits per pixel).
std::optional<XImage> ParseXwd(const std::vector<uint8_t>& bytes, std::string* why = nullptr);

}  // namespace veltrane::testing
