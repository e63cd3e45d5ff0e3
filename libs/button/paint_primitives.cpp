/*
 * Turns coordinates and colours into GDI calls on the caller's device context and keeps no state
 * between calls. Lines, frames and fills each wrap one GDI drawing call in a temporary pen or
 * brush. Gradients and grey pictures are computed in memory first, as top-down DIBs described by
 * TopDownInfo, and reach the context through StretchDIBits.
 */
#include "libs/button/paint_primitives.h"

#include "libs/button/colour_math.h"
#include "libs/win32/scoped_handles.h"

#include <cstdint>
#include <vector>

namespace orbrin {
namespace {

using veltrane::win32::ScopedGdiObject;
using veltrane::win32::ScopedMemoryDc;
using veltrane::win32::ScopedSelection;

// COLORREF keeps red in the low byte while a 32-bit DIB pixel keeps blue there, so red and blue
// trade places: 0xFFE7CE becomes 0xCEE7FF.
uint32_t ToDibPixel(COLORREF colour) {
    return (static_cast<uint32_t>(GetRValue(colour)) << 16) | (static_cast<uint32_t>(GetGValue(colour)) << 8) |
           GetBValue(colour);
}

BITMAPINFO TopDownInfo(int width, int height, WORD bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes row 0 of the buffer the top row; with a positive one every image
    // here would come out upside down.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bits;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// The gradient's colour table.
std::vector<uint32_t> GradientTable(COLORREF first, COLORREF second, int n) {
    // Leaving here also keeps the loop below from dividing by zero.
    if (n == 0) return {ToDibPixel(MixHalf(first, second))};
    std::vector<uint32_t> table(static_cast<size_t>(n) + 1);
    const int r1 = GetRValue(first), g1 = GetGValue(first), b1 = GetBValue(first);
    const int r2 = GetRValue(second), g2 = GetGValue(second), b2 = GetBValue(second);
    for (int i = 0; i <= n; ++i) {
        // The channels are signed ints, so a falling channel works too, and multiplying before
        // dividing keeps the end exact: from 200 to 100 with n = 3 gives 200, 167, 134, 100.
        table[i] = ToDibPixel(RGB(r1 + i * (r2 - r1) / n, g1 + i * (g2 - g1) / n, b1 + i * (b2 - b1) / n));
    }
    return table;
}

// The image's grey pixels as a 24-bit top-down DIB, rows padded to 4 bytes.
struct GreyPixels {
    BITMAPINFO info{};
    std::vector<BYTE> bytes;
};

// The rows below `skipped` (the colour half of a monochrome icon's mask).
bool ReadGrey(HBITMAP bitmap, int width, int height, int skipped, GreyPixels& grey) {
    // The whole bitmap is read, and the skipped rows are then erased from the front of the buffer,
    // where the top-down order puts them.
    const int rows = height + skipped;
    grey.info = TopDownInfo(width, rows, 24);
    // Rounds the row up to a multiple of 4 bytes: 5 pixels take 15 bytes and get a stride of 16.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
    grey.bytes.assign(stride * rows, 0);
    ScopedMemoryDc screen(CreateCompatibleDC(nullptr));
    if (!screen || GetDIBits(screen.get(), bitmap, 0, rows, grey.bytes.data(), &grey.info, DIB_RGB_COLORS) == 0) {
        return false;
    }
    grey.bytes.erase(grey.bytes.begin(), grey.bytes.begin() + stride * skipped);
    // The header must match the shortened buffer, or StretchDIBits would look for rows that were
    // erased.
    grey.info = TopDownInfo(width, height, 24);
    for (int row = 0; row < height; ++row) {
        BYTE* pixel = grey.bytes.data() + stride * row;
        for (int column = 0; column < width; ++column, pixel += 3) {
            // The sum is an int, so three bytes cannot overflow it; 10, 20 and 60 give 30.
            const BYTE mean = static_cast<BYTE>((pixel[0] + pixel[1] + pixel[2]) / 3);
            pixel[0] = pixel[1] = pixel[2] = mean;
        }
    }
    return true;
}

}  // namespace

void PaintLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour) {
    ScopedGdiObject pen(CreatePen(PS_SOLID, 1, colour));
    // Declared after the pen and so destroyed before it, which lets the pen leave the context
    // before it is deleted.
    ScopedSelection selected(dc, pen.get());
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

void PaintFrame(HDC dc, int x, int y, int width, int height, COLORREF colour) {
    ScopedGdiObject brush(CreateSolidBrush(colour));
    // FrameRect keeps inside the right and bottom bounds, so the last column drawn is x + width -
    // 1.
    const RECT rect{x, y, x + width, y + height};
    FrameRect(dc, &rect, static_cast<HBRUSH>(brush.get()));
}

void PaintFill(HDC dc, COLORREF colour, const RECT& rect) {
    ScopedGdiObject brush(CreateSolidBrush(colour));
    FillRect(dc, &rect, static_cast<HBRUSH>(brush.get()));
}

void PaintRegionFill(HDC dc, HRGN region, COLORREF colour) {
    ScopedGdiObject brush(CreateSolidBrush(colour));
    FillRgn(dc, region, static_cast<HBRUSH>(brush.get()));
}

void PaintCornerDots(HDC dc, int width, int height, COLORREF colour) {
    SetPixel(dc, 1, 1, colour);
    SetPixel(dc, 1, height - 2, colour);
    SetPixel(dc, width - 2, 1, colour);
    SetPixel(dc, width - 2, height - 2, colour);
}

void PaintGradient(HDC dc, int x, int y, int width, int height, COLORREF first, COLORREF second,
                   GradientDirection direction) {
    if (width <= 0 || height <= 0) return;
    // n is the highest table index that a pixel can ask for. On a diagonal that is (width - 1) +
    // (height - 1), so a 3 x 2 area has n = 3 and four colours.
    int n = 0;
    switch (direction) {
    case gdHorizontal: n = width - 1; break;
    case gdVertical: n = height - 1; break;
    default: n = width + height - 2; break;
    }
    const std::vector<uint32_t> table = GradientTable(first, second, n);
    // Rows of 32-bit pixels are already multiples of 4 bytes, so the image needs no padding.
    std::vector<uint32_t> image(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            int entry = 0;
            switch (direction) {
            case gdHorizontal: entry = column; break;
            case gdVertical: entry = row; break;
            case gdDownwardDiagonal: entry = column + row; break;
            // Counting rows from the bottom puts the first colour in the lower left corner and the
            // second in the upper right.
            default: entry = column + (height - 1 - row); break;
            }
            image[static_cast<size_t>(row) * width + column] = table[entry];
        }
    }
    const BITMAPINFO info = TopDownInfo(width, height, 32);
    StretchDIBits(dc, x, y, width, height, 0, 0, width, height, image.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

void PaintGreyImage(HDC dc, HANDLE image, int x, int y, int width, int height) {
    if (!image) return;
    // A bitmap is a GDI object; anything else is taken for an icon.
    const bool isIcon = GetObjectType(image) == 0;
    ScopedGdiObject iconColour, iconMask;
    HBITMAP colour = nullptr;
    if (isIcon) {
        ICONINFO info{};
        if (!GetIconInfo(static_cast<HICON>(image), &info)) return;
        // GetIconInfo creates both bitmaps for the caller to delete, so they go into owners before
        // any of the later returns.
        iconColour.Reset(info.hbmColor);
        iconMask.Reset(info.hbmMask);
        // A monochrome icon keeps its mask and its colours in one bitmap of
        // twice the height: the mask on top, the colours below.
        colour = info.hbmColor ? info.hbmColor : info.hbmMask;
    } else {
        colour = static_cast<HBITMAP>(image);
    }
    BITMAP size{};
    if (!colour || !GetObjectW(colour, sizeof(size), &size)) return;
    const bool monochromeIcon = isIcon && !iconColour;
    const int imageWidth = size.bmWidth;
    // A 32 x 32 monochrome icon has a 32 x 64 bitmap; halving gives 32, which is also the number
    // of mask rows ReadGrey skips.
    const int imageHeight = monochromeIcon ? size.bmHeight / 2 : size.bmHeight;
    if (width == -1) width = imageWidth;
    if (height == -1) height = imageHeight;
    GreyPixels grey;
    if (!ReadGrey(colour, imageWidth, imageHeight, monochromeIcon ? imageHeight : 0, grey)) return;
    DWORD greyOperation = SRCCOPY;
    if (isIcon && iconMask) {
        ScopedMemoryDc maskDc(CreateCompatibleDC(dc));
        ScopedSelection maskSelected(maskDc.get(), iconMask.get());
        // ANDing the mask blackens the opaque pixels and leaves the background where the mask is
        // white. The grey image is then ORed in, which keeps that background as long as the image
        // is black there.
        StretchBlt(dc, x, y, width, height, maskDc.get(), 0, 0, imageWidth, imageHeight, SRCAND);
        greyOperation = SRCPAINT;
    }
    StretchDIBits(dc, x, y, width, height, 0, 0, imageWidth, imageHeight, grey.bytes.data(), &grey.info,
                  DIB_RGB_COLORS, greyOperation);
}

}  // namespace orbrin
