// The persistent image of a window (auto-redraw): a 32-bit memory bitmap
// that the owner draws into and the window shows on WM_PAINT, so a paint
// happens only when the owner asks for one.
#pragma once

#include <windows.h>

#include <cstdint>

namespace forms {

class BackBuffer {
public:
    BackBuffer() = default;
    ~BackBuffer();
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;

    // Keeps what was drawn where the old and new sizes overlap.
    bool Resize(int width, int height);
    void Clear(COLORREF colour);
    // Shows the image on a window's paint DC.
    void PaintTo(HDC target, const RECT& area) const;

    HDC Dc() const { return dc_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The pixel as 0x00RRGGBB (for tests and hit checks); 0 outside.
    uint32_t PixelAt(int x, int y) const;

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    uint32_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace forms
