/*
 * Copies a clipped rectangle of a DC into a 32-bit memory bitmap whose pixels can be edited
 * directly, and copies it back on Commit. The constructor sets surface_ last, once each step has
 * worked, and Valid() tests exactly that. GDI may batch its work, so GdiFlush runs after the copy
 * in and again before the copy out.
 */
#include "outside/paintcanvas/dc_pixels.h"

namespace veltrane::paint {
namespace {

// The part of the DC that holds pixels: its bitmap for a memory DC, the
// visible clip box for a window DC.
RECT DrawableBounds(HDC dc) {
    RECT bounds{};
    BITMAP info{};
    if (HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
        bitmap && GetObjectW(bitmap, sizeof(info), &info) == sizeof(info) && info.bmWidth > 1) {
        bounds = {0, 0, info.bmWidth, info.bmHeight};
        return bounds;
    }
    GetClipBox(dc, &bounds);
    return bounds;
}

}  // namespace

DcPixels::DcPixels(HDC target, RECT area) : target_(target) {
    RECT bounds = DrawableBounds(target);
    RECT wanted{};
    if (!IntersectRect(&wanted, &area, &bounds)) return;
    const int width = wanted.right - wanted.left, height = wanted.bottom - wanted.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A positive height would store the bottom row first and turn the surface upside down.
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    memory_ = CreateCompatibleDC(target);
    if (!memory_) return;
    bitmap_ = CreateDIBSection(memory_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap_ || !bits) return;
    previous_ = SelectObject(memory_, bitmap_);
    if (!BitBlt(memory_, 0, 0, width, height, target, wanted.left, wanted.top, SRCCOPY)) return;
    GdiFlush();
    origin_ = {wanted.left, wanted.top};
    surface_ = {static_cast<uint32_t*>(bits), width, height, width};
}

bool DcPixels::Commit() {
    if (!Valid()) return false;
    GdiFlush();
    return BitBlt(target_, origin_.x, origin_.y, surface_.width, surface_.height, memory_, 0, 0, SRCCOPY) != FALSE;
}

DcPixels::~DcPixels() {
    // A bitmap cannot be deleted while it is selected into a DC, so the earlier one goes back
    // first.
    if (memory_ && previous_) SelectObject(memory_, previous_);
    if (bitmap_) DeleteObject(bitmap_);
    if (memory_) DeleteDC(memory_);
}

}  // namespace veltrane::paint
