/*
 * Gathers the pixels and screen places of a skinned window pair, and of the windows below it, and
 * writes them to files for a script that composes the picture. A caller takes images of the lower
 * windows with the three capture functions, then hands them to AnnounceLayered, which captures the
 * pair's backdrop itself. The images share one form, 32-bit pixels with the top row first, so one
 * writer serves them all. The text file is put in place last, because its appearance tells the
 * reader that the pixel files are there. HoldPicture then keeps the process alive.
 */
#include "tests/vfxform/layered_info.h"

#include "libs/win32/scoped_handles.h"
#include "tests/vfxform/x_capture.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace veltrane::testing {
namespace {

// Turns the Unix path from the environment into one the Windows file calls accept, through the Z:
// drive that Wine maps to the Unix root: "/tmp/shot" becomes "Z:\tmp\shot". An unset variable
// gives an empty path, which AnnounceLayered takes as the sign to do nothing.
std::wstring InfoPath() {
    const wchar_t* info = _wgetenv(L"VELTRANE_LAYERED_INFO");
    if (!info) return {};
    std::wstring path = std::wstring(L"Z:") + info;
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

BITMAPINFO TopDown32(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // The negative height asks GDI for rows from the top down. At 32 bits a row needs no padding,
    // so pixel (x, y) is at y * width + x. The zeroed compression field means plain BI_RGB.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    return info;
}

// Width, height, then the premultiplied 0xAARRGGBB pixels, top row first.
void WritePixels(const std::wstring& path, int width, int height, const std::vector<uint32_t>& pixels) {
    FILE* raw = _wfopen(path.c_str(), L"wb");
    if (!raw) return;
    const int32_t size[2] = {width, height};
    // The two 32-bit sizes make a header of 8 bytes, so a 310 by 210 image gives a file of 8 + 310
    // * 210 * 4 = 260408 bytes.
    fwrite(size, sizeof size, 1, raw);
    fwrite(pixels.data(), sizeof(uint32_t), pixels.size(), raw);
    fclose(raw);
}

}  // namespace

// The place comes from the window rectangle and the size from the client area, so the two agree
// for a window without a border or title bar.
UnderImage UnderOfWindow(HWND window, BYTE alpha) {
    UnderImage image;
    RECT place{}, client{};
    GetWindowRect(window, &place);
    GetClientRect(window, &client);
    image.left = place.left;
    image.top = place.top;
    image.width = client.right;
    image.height = client.bottom;
    image.alpha = alpha;
    // Filled before any GDI object is made, so the early return below still yields an image of the
    // right size, fully transparent.
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    BITMAPINFO info = TopDown32(image.width, image.height);
    void* bits = nullptr;
    win32::ScopedWindowDc screen(nullptr);
    win32::ScopedMemoryDc dc(CreateCompatibleDC(screen.get()));
    win32::ScopedGdiObject bitmap(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dc || !bitmap || !bits) return image;
    {
        // The bitmap is selected just for the printing and leaves the DC at the end of this block.
        win32::ScopedSelection selection(dc.get(), bitmap.get());
        SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.get()), PRF_CLIENT);
        // GDI may batch its drawing. The flush completes it before the bitmap's memory is read
        // directly below.
        GdiFlush();
    }
    const auto* source = static_cast<const uint32_t*>(bits);
    // GDI drawing does not maintain the alpha byte, so it is forced to opaque: 0x00DEDEDE becomes
    // 0xFFDEDEDE.
    for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = source[i] | 0xFF000000u;
    return image;
}

UnderImage UnderOfBackdrop(vfx::VFXForm& host) {
    // The backdrop's own pixels: its layer bitmap (premultiplied) at the
    // constant alpha it was last pushed with. (Xvfb keeps no separate image
    // of overlapped windows, so an X capture of the backdrop would hold the
    // content's pixels where they overlap.)
    UnderImage image;
    RECT back{};
    GetWindowRect(host.BGForm()->Window(), &back);
    image.left = back.left;
    image.top = back.top;
    image.width = back.right - back.left;
    image.height = back.bottom - back.top;
    const vfx::LayerBitmap& layer = host.Layer();
    BITMAPINFO bitmapInfo = TopDown32(image.width, image.height);
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    GetDIBits(layer.dc.get(), static_cast<HBITMAP>(layer.bitmap.get()), 0, image.height, image.pixels.data(),
              &bitmapInfo, DIB_RGB_COLORS);
    const uint32_t constant = host.Blend().SourceConstantAlpha;
    for (uint32_t& pixel : image.pixels) {
        uint32_t scaled = 0;
        // All four bytes are scaled, alpha included, which keeps the pixel premultiplied. At a
        // constant of 120, 0xFF042044 becomes 0x78010F20: 255 gives 120, 4 gives 1, 32 gives 15
        // and 68 gives 32, each rounded down.
        for (int shift = 0; shift < 32; shift += 8) scaled |= (((pixel >> shift) & 0xFF) * constant / 255) << shift;
        pixel = scaled;
    }
    return image;
}

UnderImage UnderOfXCapture(HWND window) {
    UnderImage image;
    RECT place{};
    GetWindowRect(window, &place);
    image.left = place.left;
    image.top = place.top;
    // The size follows the capture and not the window rectangle. Without a capture the place is
    // still set, while width and height stay 0.
    if (std::optional<XImage> captured = CaptureXWindow(XWindowOf(window))) {
        image.width = captured->width;
        image.height = captured->height;
        image.pixels = std::move(captured->pixels);
        for (uint32_t& pixel : image.pixels) pixel |= 0xFF000000u;
    }
    return image;
}

// Call it once the windows stand as they should be pictured, since places, alpha and layer are
// read at this moment.
void AnnounceLayered(vfx::VFXForm& host, forms::Form& content, const std::vector<UnderImage>& under) {
    const std::wstring path = InfoPath();
    if (path.empty()) return;
    const UnderImage back = UnderOfBackdrop(host);
    RECT front{};
    GetWindowRect(content.Window(), &front);
    // Starts opaque, so a content window without layered attributes is announced with 255.
    BYTE alpha = 255;
    GetLayeredWindowAttributes(content.Window(), nullptr, &alpha, nullptr);
    WritePixels(path + L".layer", back.width, back.height, back.pixels);
    char line[160];
    snprintf(line, sizeof line, "%lu %ld %ld %lu %ld %ld %u\n", XWindowOf(host.BGForm()->Window()), back.left,
             back.top, XWindowOf(content.Window()), front.left, front.top, static_cast<unsigned>(alpha));
    std::string text = line;
    // The index ties each "under" line to its pixel file: the first line belongs to ".under0", the
    // next to ".under1".
    for (size_t i = 0; i < under.size(); ++i) {
        WritePixels(path + L".under" + std::to_wstring(i), under[i].width, under[i].height, under[i].pixels);
        snprintf(line, sizeof line, "under %ld %ld %u\n", under[i].left, under[i].top,
                 static_cast<unsigned>(under[i].alpha));
        text += line;
    }
    // The script starts as soon as the file has content: it appears whole,
    // after every pixel file, by one rename.
    const std::wstring partial = path + L".partial";
    FILE* file = _wfopen(partial.c_str(), L"w");
    if (!file) return;
    fputs(text.c_str(), file);
    fclose(file);
    // Replacing is allowed so that a file left by an earlier announcement does not make the rename
    // fail.
    MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

void HoldPicture() {
    // Sleeps without dispatching messages, so windows of the calling thread get no more timer
    // ticks or paints.
    for (;;) Sleep(1000);
}

}  // namespace veltrane::testing
