/*
 * Grabs a window's client area from the screen, decides from fixed pixel regions what the scan
 * window shows, and can save the same image as a bitmap. The capture strips each pixel to
 * 0x00RRGGBB, which the exact colour tests in ReadRtpOutcome depend on. Pixels come from the
 * screen and not from the window itself, so whatever covers the window is captured too.
 */
#include "tests/rtp/rtp_screen.h"

#include "libs/win32/scoped_handles.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace veltrane::testing {
namespace {

int R(uint32_t p) { return (p >> 16) & 0xFF; }
int G(uint32_t p) { return (p >> 8) & 0xFF; }
int B(uint32_t p) { return p & 0xFF; }

}  // namespace

ScreenImage CaptureClientArea(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    ScreenImage image;
    image.width = client.right;
    image.height = client.bottom;
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    if (image.width <= 0 || image.height <= 0) return image;
    BITMAPINFO info{};
    // The negative height makes row 0 the top one, as At expects. At 32 bits a pixel, rows have no
    // padding, so the bits can be copied as one run.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), image.width, -image.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    win32::ScopedWindowDc screen(nullptr);
    win32::ScopedMemoryDc dc(CreateCompatibleDC(screen.get()));
    void* bits = nullptr;
    win32::ScopedGdiObject bitmap(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    // The image is already sized and black here, which ReadRtpOutcome reads as no outcome at all.
    if (!dc || !bitmap || !bits) return image;
    {
        win32::ScopedSelection selection(dc.get(), bitmap.get());
        BitBlt(dc.get(), 0, 0, image.width, image.height, screen.get(), origin.x, origin.y, SRCCOPY);
        // GDI may batch the BitBlt; without the flush the bits could be read before they are
        // drawn.
        GdiFlush();
    }
    const auto* source = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = source[i] & 0xFFFFFF;
    return image;
}

RtpScreenOutcome ReadRtpOutcome(const ScreenImage& image) {
    RtpScreenOutcome outcome;
    // At checks no bounds, and the picture loop below reads down to row 129.
    if (image.width < 130 || image.height < 130) return outcome;
    for (int y = 60; y < 84; ++y)
        for (int x = 110; x < image.width; ++x) {
            // One exact match anywhere in the region is enough; blended edge pixels of the text do
            // not count.
            outcome.statusRed |= image.At(x, y) == 0xFF1020;
            outcome.statusGreen |= image.At(x, y) == 0x23A31C;
            outcome.statusOrange |= image.At(x, y) == 0xFF8000;
        }
    // The bar: 9 pixels high at (110, 90).
    for (int x = 120; x < image.width - 30; ++x) {
        const uint32_t p = image.At(x, 94);
        // The margin keeps greys and white out: 255 > 255 + 60 fails, while 0xFF1020 passes with
        // 255 > 16 + 60.
        outcome.barRed |= R(p) > G(p) + 60;
        outcome.barGreen |= G(p) > R(p) + 60;
    }
    int best = 0;
    uint32_t strongest = 0;
    for (int y = 50; y < 130; ++y)
        for (int x = 10; x < 90; ++x) {
            const uint32_t p = image.At(x, y);
            // Greys have a spread of 0, so a picture without colour leaves best at 0 and both
            // flags false.
            const int spread = std::max({R(p), G(p), B(p)}) - std::min({R(p), G(p), B(p)});
            if (spread > best) best = spread, strongest = p;
        }
    outcome.amberPicture = best > 40 && R(strongest) > G(strongest) + 20 && G(strongest) > B(strongest) + 40;
    outcome.greenPicture = best > 40 && G(strongest) > R(strongest) + 40;
    return outcome;
}

bool WriteBitmap(const ScreenImage& image, const std::filesystem::path& file) {
    if (image.width <= 0 || image.height <= 0) return false;
    // BMP rows are padded to four bytes: a width of 5 gives 15 + 3 = 18, rounded down to 16.
    const int stride = (image.width * 3 + 3) & ~3;
    BITMAPFILEHEADER header{};
    BITMAPINFOHEADER info{sizeof(BITMAPINFOHEADER), image.width, -image.height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    header.bfType = 0x4D42;
    header.bfOffBits = sizeof header + sizeof info;
    header.bfSize = header.bfOffBits + static_cast<DWORD>(stride) * image.height;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    std::vector<char> row(static_cast<size_t>(stride), 0);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint32_t p = image.At(x, y);
            // BMP stores blue first; the padding after the last pixel stays zero from the row's
            // construction.
            row[static_cast<size_t>(x) * 3] = static_cast<char>(B(p));
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<char>(G(p));
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<char>(R(p));
        }
        out.write(row.data(), stride);
    }
    return static_cast<bool>(out);
}

}  // namespace veltrane::testing
