/*
 * Blends rectangles, scaled or turned pictures and lines into a 32-bit surface in software. Pixels
 * are premultiplied and hold blue in the lowest byte, then green, red and alpha. Each drawing
 * function limits itself to the surface, obtains a source pixel, from Premultiply for a plain
 * colour or from Sample or Average for a picture, and merges it through BlendOver. Coordinates may
 * therefore lie outside the surface.
 */
#include "outside/paintcanvas/pixel_surface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace veltrane::paint {
namespace {

// x * a / 255 rounded, exact for all bytes.
inline uint32_t MulDiv255(uint32_t x, uint32_t a) {
    // Adding 128 rounds, and adding t >> 8 corrects dividing by 256 instead of 255. For 255 and
    // 255, t is 65153, plus 254 is 65407, and the shift gives 255.
    uint32_t t = x * a + 128;
    return (t + (t >> 8)) >> 8;
}

inline uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

// Nothing is masked, so a value above 255 would spill into the next channel. Callers must pass
// bytes.
inline uint32_t Pack(uint32_t b, uint32_t g, uint32_t r, uint32_t a) { return b | (g << 8) | (r << 16) | (a << 24); }

// Scales all four premultiplied channels by a/255.
inline uint32_t Fade(uint32_t pixel, uint32_t a) {
    return Pack(MulDiv255(Channel(pixel, 0), a), MulDiv255(Channel(pixel, 8), a), MulDiv255(Channel(pixel, 16), a),
                MulDiv255(Channel(pixel, 24), a));
}

struct Clip {
    int left, top, right, bottom;  // right and bottom exclusive
    bool Empty() const { return left >= right || top >= bottom; }
};

Clip ClipToSurface(const PixelSurface& surface, long long x, long long y, long long width, long long height) {
    // 64-bit sums: callers pass any Long, and x + width must not overflow.
    auto clamp = [](long long v, int hi) { return static_cast<int>(std::clamp<long long>(v, 0, hi)); };
    // Both edges are clamped separately. On a surface 100 wide, x = -20 with width 50 gives 0 to
    // 30, and x = 150 gives 100 to 100, which is empty.
    return {clamp(x, surface.width), clamp(y, surface.height), clamp(x + width, surface.width),
            clamp(y + height, surface.height)};
}

// Bilinear sample of the picture at (u, v) in picture pixels (centres at .5).
// An upright picture repeats its edge pixels (so an enlarged opaque picture
// fills its rectangle); a turned one is transparent outside, so its edges
// fade instead of smearing.
uint32_t Sample(const Picture& picture, float u, float v, bool clampEdges) {
    // Moves from pixel edges to pixel centres: u = 2.5 falls wholly on pixel 2, while u = 3.0
    // takes half each of pixels 2 and 3.
    float fx = u - 0.5f, fy = v - 0.5f;
    // Floor, not a plain cast: at the left edge fx can be -0.5, which a cast would turn into 0 and
    // so give a negative weight.
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float ax = fx - x0, ay = fy - y0;
    float sum[4] = {0, 0, 0, 0};
    for (int dy = 0; dy <= 1; ++dy) {
        for (int dx = 0; dx <= 1; ++dx) {
            int px = x0 + dx, py = y0 + dy;
            if (clampEdges) {
                px = std::clamp(px, 0, picture.width - 1);
                py = std::clamp(py, 0, picture.height - 1);
            }
            // A skipped neighbour adds neither colour nor alpha, and the sum is not scaled up
            // again. This produces the fading edge.
            if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) continue;
            float w = (dx ? ax : 1 - ax) * (dy ? ay : 1 - ay);
            uint32_t p = picture.pixels[static_cast<std::size_t>(py) * picture.width + px];
            for (int c = 0; c < 4; ++c) sum[c] += w * Channel(p, c * 8);
        }
    }
    auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
    return Pack(byte(sum[0]), byte(sum[1]), byte(sum[2]), byte(sum[3]));
}

// Box average of the picture over [u0, u1) x [v0, v1), for shrinking without
// the sparkle that point samples give.
uint32_t Average(const Picture& picture, float u0, float v0, float u1, float v1) {
    int x0 = std::max(0, static_cast<int>(std::floor(u0))), x1 = std::min(picture.width, static_cast<int>(std::ceil(u1)));
    int y0 = std::max(0, static_cast<int>(std::floor(v0))), y1 = std::min(picture.height, static_cast<int>(std::ceil(v1)));
    double sum[4] = {0, 0, 0, 0};
    double total = 0;
    for (int y = y0; y < y1; ++y) {
        // The part of this row that the box covers. A box from 1.5 to 3.5 takes half of row 1, all
        // of row 2 and half of row 3.
        double wy = std::min<double>(y + 1, v1) - std::max<double>(y, v0);
        for (int x = x0; x < x1; ++x) {
            double w = wy * (std::min<double>(x + 1, u1) - std::max<double>(x, u0));
            if (w <= 0) continue;
            uint32_t p = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
            for (int c = 0; c < 4; ++c) sum[c] += w * Channel(p, c * 8);
            total += w;
        }
    }
    if (total <= 0) return 0;
    // Divides by the weight actually gathered, so a box that sticks out past the picture's edge is
    // not darkened.
    auto byte = [&](double v) { return static_cast<uint32_t>(std::clamp<long>(std::lround(v / total), 0, 255)); };
    return Pack(byte(sum[0]), byte(sum[1]), byte(sum[2]), byte(sum[3]));
}

}  // namespace

uint32_t Premultiply(Rgba c) {
    return Pack(MulDiv255(c.blue, c.alpha), MulDiv255(c.green, c.alpha), MulDiv255(c.red, c.alpha), c.alpha);
}

uint32_t BlendOver(uint32_t source, uint32_t destination) {
    // The share of the destination that stays visible. Half-transparent red (alpha 128, red 128)
    // over opaque white keeps 127, giving red 255, green and blue 127 and alpha 255. No sum passes
    // 255 as long as the source's colours do not exceed its alpha.
    uint32_t keep = 255 - Channel(source, 24);
    if (keep == 255) return destination;
    if (keep == 0) return source;
    return Pack(Channel(source, 0) + MulDiv255(Channel(destination, 0), keep),
                Channel(source, 8) + MulDiv255(Channel(destination, 8), keep),
                Channel(source, 16) + MulDiv255(Channel(destination, 16), keep),
                Channel(source, 24) + MulDiv255(Channel(destination, 24), keep));
}

void FillRectAlpha(const PixelSurface& surface, Rgba colour, int x, int y, int width, int height) {
    if (width <= 0 || height <= 0 || colour.alpha == 0) return;
    const Clip clip = ClipToSurface(surface, x, y, width, height);
    const uint32_t source = Premultiply(colour);
    for (int row = clip.top; row < clip.bottom; ++row) {
        for (int col = clip.left; col < clip.right; ++col) surface.At(col, row) = BlendOver(source, surface.At(col, row));
    }
}

void DrawPicture(const PixelSurface& surface, const Picture& picture, int x, int y, int width, int height,
                 uint8_t alpha, int angleDegrees) {
    if (width <= 0 || height <= 0 || alpha == 0 || picture.width <= 0 || picture.height <= 0) return;
    // Picture pixels per destination pixel: 200 pixels drawn 50 wide give 4, and a value above 1
    // means shrinking.
    const float scaleX = static_cast<float>(picture.width) / width;
    const float scaleY = static_cast<float>(picture.height) / height;
    // C++ keeps the sign in %, so -90 needs the added 360 to become 270.
    const int turn = ((angleDegrees % 360) + 360) % 360;
    const double radians = turn * 3.14159265358979323846 / 180.0;
    const float cosA = static_cast<float>(std::cos(radians)), sinA = static_cast<float>(std::sin(radians));
    const float centreX = x + width / 2.0f, centreY = y + height / 2.0f;

    // A turned picture reaches beyond its rectangle: cover the circle around it.
    long long reach = 0;
    if (turn != 0) reach = static_cast<long long>(std::ceil(std::hypot(width, height) / 2.0)) + 1;
    const Clip clip = turn == 0 ? ClipToSurface(surface, x, y, width, height)
                                : ClipToSurface(surface, static_cast<long long>(centreX) - reach,
                                                static_cast<long long>(centreY) - reach, 2 * reach, 2 * reach);
    // One shrunken axis is enough to choose Average. Turned pictures use Sample at any scale.
    const bool shrinking = turn == 0 && (scaleX > 1.0f || scaleY > 1.0f);
    for (int row = clip.top; row < clip.bottom; ++row) {
        for (int col = clip.left; col < clip.right; ++col) {
            uint32_t source;
            if (turn == 0) {
                // The left and top edge of this pixel's footprint in the picture. Average takes
                // the whole footprint, Sample its middle.
                float u0 = (col - x) * scaleX, v0 = (row - y) * scaleY;
                source = shrinking ? Average(picture, u0, v0, u0 + scaleX, v0 + scaleY)
                                   : Sample(picture, u0 + scaleX / 2, v0 + scaleY / 2, true);
            } else {
                // The destination pixel's centre turned back into the upright picture.
                float dx = col + 0.5f - centreX, dy = row + 0.5f - centreY;
                // Rotates backwards, from surface to picture, so each destination pixel is visited
                // once and no holes appear. At 90 degrees a point 10 to the right of the centre
                // reads 10 above it, so the picture turns clockwise.
                float ux = dx * cosA + dy * sinA, uy = -dx * sinA + dy * cosA;
                float u = (ux + width / 2.0f) * scaleX, v = (uy + height / 2.0f) * scaleY;
                // The clip is a square around the circle, so many of its pixels miss the turned
                // picture and keep what they had.
                if (u < 0 || v < 0 || u > picture.width || v > picture.height) continue;
                source = Sample(picture, u, v, false);
            }
            if (alpha != 255) source = Fade(source, alpha);
            surface.At(col, row) = BlendOver(source, surface.At(col, row));
        }
    }
}

void DrawLine(const PixelSurface& surface, Rgba colour, float width, int x1, int y1, int x2, int y2) {
    if (colour.alpha == 0) return;
    const uint32_t source = Premultiply(colour);
    const int thickness = std::max(1, static_cast<int>(std::lround(width)));
    // Pixels placed ahead of the centre line. Thickness 3 covers -1 to 1; thickness 4 covers -1 to
    // 2, with the extra one on the far side.
    const int before = (thickness - 1) / 2;
    // Each pixel of the line is touched once, so a translucent line has one
    // even tone; a thick line widens across its main direction.
    long long dx = std::llabs(static_cast<long long>(x2) - x1), dy = -std::llabs(static_cast<long long>(y2) - y1);
    // dy is kept negative for the stepping below, hence the minus. A steep line widens sideways, a
    // flat one up and down.
    const bool steep = -dy > dx;
    auto plot = [&](long long px, long long py) {
        for (int k = 0; k < thickness; ++k) {
            long long qx = steep ? px - before + k : px, qy = steep ? py : py - before + k;
            // Clips pixel by pixel, so a line may start or end outside the surface and keep its
            // slope.
            if (qx < 0 || qy < 0 || qx >= surface.width || qy >= surface.height) continue;
            surface.At(static_cast<int>(qx), static_cast<int>(qy)) =
                BlendOver(source, surface.At(static_cast<int>(qx), static_cast<int>(qy)));
        }
    };
    // A line of more than a million steps comes from garbage coordinates;
    // walking it would hang the painter.
    if (dx > (1 << 20) || -dy > (1 << 20)) return;
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    // Bresenham's running error decides whether x, y or both advance. From (0, 0) to (3, 1) it
    // starts at 3 - 1 = 2 and visits (0,0), (1,0), (2,1) and (3,1).
    long long error = dx + dy;
    long long px = x1, py = y1;
    for (;;) {
        plot(px, py);
        // Tested after plotting, so both ends are painted and a line whose ends coincide still
        // leaves a dot.
        if (px == x2 && py == y2) break;
        long long doubled = 2 * error;
        if (doubled >= dy) { error += dy; px += sx; }
        if (doubled <= dx) { error += dx; py += sy; }
    }
}

}  // namespace veltrane::paint
