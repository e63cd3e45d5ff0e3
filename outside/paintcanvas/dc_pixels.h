// A rectangle of a device context's pixels as a 32-bit premultiplied
// surface: copied in on creation, copied back by Commit. Works for every
// kind of DC; a 32-bit DIB target keeps its alpha byte, which layered
// windows need.
#pragma once

#include "outside/paintcanvas/pixel_surface.h"

#include <windows.h>

namespace veltrane::paint {

class DcPixels {
public:
    // The area asked for is clipped to what the DC can show; Valid() is
    // false when nothing of it is left.
    DcPixels(HDC target, RECT area);
    ~DcPixels();
    DcPixels(const DcPixels&) = delete;
    DcPixels& operator=(const DcPixels&) = delete;

    bool Valid() const { return surface_.pixels != nullptr; }
    // Surface coordinates are those of the DC shifted by Origin().
    const PixelSurface& Surface() const { return surface_; }
    POINT Origin() const { return origin_; }
    bool Commit();

private:
    HDC target_;
    POINT origin_{};
    HDC memory_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    PixelSurface surface_;
};

}  // namespace veltrane::paint
