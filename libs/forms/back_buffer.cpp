/*
 * Keeps a 32-bit DIB section selected into a memory DC, so the same pixels are drawn by GDI
 * through dc_ and reached directly through bits_. Resize must come first; before it, clearing and
 * painting do nothing. GDI may batch its drawing, so GdiFlush precedes direct access to the
 * pixels.
 */
#include "libs/forms/back_buffer.h"

#include <algorithm>

namespace forms {

BackBuffer::~BackBuffer() {
    // A bitmap cannot be deleted while selected into a DC, so the DC's original one goes back
    // first.
    if (dc_ && previous_) SelectObject(dc_, previous_);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
}

bool BackBuffer::Resize(int width, int height) {
    // CreateDIBSection refuses a zero size, so the image is at least 1 by 1.
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (dc_ && width == width_ && height == height_) return true;
    if (!dc_) {
        dc_ = CreateCompatibleDC(nullptr);
        if (!dc_) return false;
        SetBkMode(dc_, TRANSPARENT);
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // Negative height stores the top row first, so pixel (x, y) is at y * width_ + x.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP fresh = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!fresh) return false;
    HDC copy = CreateCompatibleDC(dc_);
    HGDIOBJ copyPrevious = SelectObject(copy, fresh);
    PatBlt(copy, 0, 0, width, height, WHITENESS);
    if (bitmap_) BitBlt(copy, 0, 0, std::min(width, width_), std::min(height, height_), dc_, 0, 0, SRCCOPY);
    SelectObject(copy, copyPrevious);
    DeleteDC(copy);
    HGDIOBJ old = SelectObject(dc_, fresh);
    // Only the first swap yields the DC's own bitmap, which the destructor needs; later swaps
    // yield ours.
    if (!previous_) previous_ = old;
    if (bitmap_) DeleteObject(bitmap_);
    bitmap_ = fresh;
    bits_ = static_cast<uint32_t*>(bits);
    width_ = width;
    height_ = height;
    return true;
}

void BackBuffer::Clear(COLORREF colour) {
    if (!dc_) return;
    // Opaque pixels: alpha 255, so translucent drawing on top of the clear
    // colour blends as over any solid background.
    GdiFlush();
    // COLORREF keeps red in the low byte, the bitmap blue: RGB(1, 2, 3) is 0x00030201 and becomes
    // 0xFF010203.
    const uint32_t pixel = 0xFF000000u | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    std::fill(bits_, bits_ + static_cast<size_t>(width_) * height_, pixel);
}

void BackBuffer::PaintTo(HDC target, const RECT& area) const {
    if (!dc_) return;
    GdiFlush();
    BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top, dc_, area.left, area.top,
           SRCCOPY);
}

uint32_t BackBuffer::PixelAt(int x, int y) const {
    if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    GdiFlush();
    return bits_[static_cast<size_t>(y) * width_ + x] & 0x00FFFFFFu;
}

}  // namespace forms
