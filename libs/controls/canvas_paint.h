// One paint through the drawing canvas: the canvas attached to a device
// context for the life of the object (detached at the end), and pens that
// are deleted when they go. The first failing canvas call is kept, so a
// paint reports why it failed without checking every step.
#pragma once

#include "Graph.h"

#include <windows.h>

namespace veltrane::controls {

class CanvasPen {
public:
    CanvasPen(_PaintCanvas* canvas, BYTE red, BYTE green, BYTE blue, BYTE alpha, float width = 1.0f);
    ~CanvasPen();
    CanvasPen(const CanvasPen&) = delete;
    CanvasPen& operator=(const CanvasPen&) = delete;

    LONG Handle() const { return pen_; }
    HRESULT Result() const { return result_; }
    HRESULT SetColour(BYTE red, BYTE green, BYTE blue, BYTE alpha);

private:
    _PaintCanvas* canvas_;
    LONG pen_ = 0;
    HRESULT result_;
};

class CanvasPaint {
public:
    CanvasPaint(_PaintCanvas* canvas, HDC dc);
    ~CanvasPaint();
    CanvasPaint(const CanvasPaint&) = delete;
    CanvasPaint& operator=(const CanvasPaint&) = delete;

    // S_OK, or the first failure of any call made through this paint.
    HRESULT Result() const { return result_; }
    LONG Handle() const { return handle_; }
    LONG DcValue() const;

    void Fill(BYTE red, BYTE green, BYTE blue, BYTE alpha, LONG x, LONG y, LONG width, LONG height);
    // One straight line (DrawRectangle with two end points).
    void Line(const CanvasPen& pen, LONG x1, LONG y1, LONG x2, LONG y2);
    // The frame of four lines the controls draw: top and bottom from left to
    // right, then the left and right sides between them.
    void Outline(const CanvasPen& pen, LONG left, LONG top, LONG right, LONG bottom);
    void Picture(IUnknown* picture, LONG x, LONG y, LONG width, LONG height, BYTE alpha);
    // The soft shadow the windows draw above their bottom button band: three
    // black lines one pixel high across `width`, from `top` down, at alpha
    // 40, 20 and 5.
    void SoftShadow(LONG top, LONG width);
    void Keep(HRESULT result) {
        if (SUCCEEDED(result_) && FAILED(result)) result_ = result;
    }

private:
    _PaintCanvas* canvas_;
    HDC dc_;
    LONG handle_ = 0;
    HRESULT result_;
};

}  // namespace veltrane::controls
