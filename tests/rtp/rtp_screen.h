// What the screen shows of a context-menu scan window of another process:
// its client area as the X server shows it, the outcome told by its pixels,
// and the picture written to a file. Used by the Explorer road's test and
// by tools/run-scan's driver.
#pragma once

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace veltrane::testing {

struct ScreenImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, top-down
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

ScreenImage CaptureClientArea(HWND window);

struct RtpScreenOutcome {
    bool statusRed = false, statusGreen = false;  // RGB(255, 16, 32) or RGB(35, 163, 28) in the status line
    bool statusOrange = false;  // RGB(255, 128, 0): nothing found, but not everything read
    bool barRed = false, barGreen = false;
    // The outcome picture's most coloured pixel: the threat shield is amber
    // (red above green above blue), the other shield green.
    bool amberPicture = false, greenPicture = false;
};

RtpScreenOutcome ReadRtpOutcome(const ScreenImage& image);

// A 24-bit BMP of the image; false when it cannot be written.
bool WriteBitmap(const ScreenImage& image, const std::filesystem::path& file);

}  // namespace veltrane::testing
