// The drawing primitives of the button's looks. Each draws on one device
// context with GDI objects it creates and deletes itself, leaving the
// context's own selections as they were.
#pragma once

#include <windows.h>

namespace orbrin {

enum GradientDirection : LONG { gdHorizontal = 0, gdVertical = 1, gdDownwardDiagonal = 2, gdUpwardDiagonal = 3 };

// A solid one-pixel line from (x1, y1) to (x2, y2), the end point excluded.
void PaintLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour);
// A one-pixel frame around (x, y, x + width, y + height).
void PaintFrame(HDC dc, int x, int y, int width, int height, COLORREF colour);
void PaintFill(HDC dc, COLORREF colour, const RECT& rect);
void PaintRegionFill(HDC dc, HRGN region, COLORREF colour);
// Single pixels one in from each corner of a width x height surface.
void PaintCornerDots(HDC dc, int width, int height, COLORREF colour);

// A gradient built as one 32-bit image and copied once to (x, y). Entry i
// of the n + 1 colours is c1 + i x (c2 - c1) / n per channel (integer
// division); with n = 0 the one colour is the mean of the two. Nothing for
// a non-positive width or height.
void PaintGradient(HDC dc, int x, int y, int width, int height, COLORREF first, COLORREF second,
                   GradientDirection direction);

// The picture of a disabled control: every pixel's channels replaced by
// their integer mean. An icon keeps its transparent parts (its mask is laid
// first); a bitmap is drawn opaque. A width or height of -1 means the
// image's own.
void PaintGreyImage(HDC dc, HANDLE image, int x, int y, int width, int height);

}  // namespace orbrin
