// The images the button's looks must produce, computed straight from the
// drawing rules on a plain pixel array, and the comparison with what was
// drawn into a 32-bit test surface.
#pragma once

#include "tests/images/registered_libraries.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace veltrane::testing {

class ExpectedImage {
public:
    ExpectedImage(int width, int height, COLORREF fill) : width_(width), height_(height), pixels_(width * height, fill) {}

    int width() const { return width_; }
    int height() const { return height_; }
    COLORREF At(int x, int y) const { return pixels_[y * width_ + x]; }

    void Dot(int x, int y, COLORREF c) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[y * width_ + x] = c;
    }
    // The half-open rectangle (left, top, right, bottom).
    void Fill(int left, int top, int right, int bottom, COLORREF c) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) Dot(x, y, c);
    }
    // A horizontal line from x1 up to (not including) x2.
    void Row(int y, int x1, int x2, COLORREF c) { Fill(x1, y, x2, y + 1, c); }
    // A vertical line from y1 up to (not including) y2.
    void Column(int x, int y1, int y2, COLORREF c) { Fill(x, y1, x + 1, y2, c); }
    // The one-pixel border of (x, y, x + w, y + h).
    void Frame(int x, int y, int w, int h, COLORREF c) {
        Row(y, x, x + w, c);
        Row(y + h - 1, x, x + w, c);
        Column(x, y, y + h, c);
        Column(x + w - 1, y, y + h, c);
    }
    void CornerDots(COLORREF c) {
        Dot(1, 1, c);
        Dot(1, height_ - 2, c);
        Dot(width_ - 2, 1, c);
        Dot(width_ - 2, height_ - 2, c);
    }
    // Top to bottom: row i of the n + 1 (n = h - 1) takes c1 + i (c2 - c1) / n.
    void VerticalGradient(int x, int y, int w, int h, COLORREF c1, COLORREF c2) {
        const int n = h - 1;
        for (int i = 0; i < h; ++i) {
            auto channel = [&](int shift) {
                const int a = (c1 >> shift) & 0xFF, b = (c2 >> shift) & 0xFF;
                return n == 0 ? (a + b + ((a + b) % 4 == 3 ? 1 : 0)) / 2 : a + i * (b - a) / n;
            };
            Fill(x, y + i, x + w, y + i + 1, RGB(channel(0), channel(8), channel(16)));
        }
    }

private:
    int width_, height_;
    std::vector<COLORREF> pixels_;
};

inline COLORREF ColourOf(uint32_t dibPixel) {
    return RGB((dibPixel >> 16) & 0xFF, (dibPixel >> 8) & 0xFF, dibPixel & 0xFF);
}

// Every pixel, except those the mask leaves out; the first few differences
// are listed.
inline std::string Differences(const DibSurface& drawn, const ExpectedImage& expected,
                               const std::vector<POINT>& skipped = {}) {
    std::ostringstream out;
    int count = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (std::any_of(skipped.begin(), skipped.end(), [&](POINT p) { return p.x == x && p.y == y; })) continue;
            const COLORREF got = ColourOf(drawn.At(x, y));
            if (got != expected.At(x, y)) {
                if (count < 8) {
                    out << "(" << x << "," << y << ") drawn 0x" << std::hex << got << " expected 0x" << expected.At(x, y)
                        << std::dec << "; ";
                }
                ++count;
            }
        }
    }
    if (count) out << count << " pixels differ";
    return out.str();
}

}  // namespace veltrane::testing
