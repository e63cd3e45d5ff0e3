// Drawing on a 32-bit surface of premultiplied blue, green, red, alpha
// pixels (the layout of a top-down 32-bit DIB and of layered windows).
// Plain portable C++: the COM class copies a device context's pixels in,
// draws here and copies them back, so every blend rule is tested natively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace veltrane::paint {

struct PixelSurface {
    uint32_t* pixels = nullptr;  // row after row, top row first
    int width = 0;
    int height = 0;
    int stride = 0;  // pixels per row

    uint32_t& At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * stride + x]; }
};

// A picture decoded to premultiplied pixels, owned.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

struct Rgba {
    uint8_t red = 0, green = 0, blue = 0, alpha = 255;
};

// Premultiplied pixel of a colour at an opacity.
uint32_t Premultiply(Rgba colour);
// Source over destination, both premultiplied.
uint32_t BlendOver(uint32_t source, uint32_t destination);

// Blends a solid rectangle over the surface with opacity alpha/255;
// the part outside the surface is skipped.
void FillRectAlpha(const PixelSurface& surface, Rgba colour, int x, int y, int width, int height);

// Draws the picture scaled into the rectangle, its own transparency kept and
// its opacity multiplied by alpha/255, turned clockwise by angleDegrees about
// the rectangle's centre.
void DrawPicture(const PixelSurface& surface, const Picture& picture, int x, int y, int width, int height,
                 uint8_t alpha, int angleDegrees);

// Strokes a straight line between two inclusive end points, `width` pixels
// wide (at least one).
void DrawLine(const PixelSurface& surface, Rgba colour, float width, int x1, int y1, int x2, int y2);

}  // namespace veltrane::paint
