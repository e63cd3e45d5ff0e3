/*
 * Wraps a canvas that works by handles in two scoped objects. CanvasPaint attaches the device
 * context and draws through the handle it gets; CanvasPen creates a pen whose handle Line passes
 * on. Drawing goes ahead only while the paint's result is a success. Both hold the canvas as a
 * bare pointer, so it must outlive them.
 */
#include "libs/controls/canvas_paint.h"

namespace veltrane::controls {

// pen_ is declared before result_, so it is zeroed before CreatePen writes the handle into it;
// swapping the two fields would wipe the handle.
CanvasPen::CanvasPen(_PaintCanvas* canvas, BYTE red, BYTE green, BYTE blue, BYTE alpha, float width)
    : canvas_(canvas), result_(canvas ? canvas->CreatePen(red, green, blue, alpha, width, &pen_) : E_POINTER) {}

CanvasPen::~CanvasPen() {
    LONG ignored = 0;
    if (canvas_ && SUCCEEDED(result_)) canvas_->DeletePen(pen_, &ignored);
}

HRESULT CanvasPen::SetColour(BYTE red, BYTE green, BYTE blue, BYTE alpha) {
    LONG ignored = 0;
    // A null canvas left E_POINTER here, so this test also guards the pointer. A failed recolour
    // is returned but not stored.
    if (FAILED(result_)) return result_;
    return canvas_->SetPenColor(pen_, red, green, blue, alpha, &ignored);
}

CanvasPaint::CanvasPaint(_PaintCanvas* canvas, HDC dc)
    : canvas_(canvas), dc_(dc), result_(canvas && dc ? canvas->AttachDC(DcValue(), &handle_) : E_POINTER) {}

CanvasPaint::~CanvasPaint() {
    LONG ignored = 0;
    // Tests the handle, not result_: a drawing failure kept there must not prevent the detach.
    if (canvas_ && handle_) canvas_->DetachDC(handle_, &ignored);
}

LONG CanvasPaint::DcValue() const { return static_cast<LONG>(reinterpret_cast<LONG_PTR>(dc_)); }

void CanvasPaint::Fill(BYTE red, BYTE green, BYTE blue, BYTE alpha, LONG x, LONG y, LONG width, LONG height) {
    LONG ignored = 0;
    if (SUCCEEDED(result_)) Keep(canvas_->FillRectAlpha(handle_, red, green, blue, alpha, x, y, width, height, &ignored));
}

void CanvasPaint::SoftShadow(LONG top, LONG width) {
    constexpr BYTE kAlphas[] = {40, 20, 5};
    for (LONG line = 0; line < 3; ++line) Fill(0, 0, 0, kAlphas[line], 0, top + line, width, 1);
}

void CanvasPaint::Line(const CanvasPen& pen, LONG x1, LONG y1, LONG x2, LONG y2) {
    LONG ignored = 0;
    // A pen that was not created puts its error into the paint, which stops later drawing too.
    Keep(pen.Result());
    if (SUCCEEDED(result_)) Keep(canvas_->DrawRectangle(handle_, pen.Handle(), x1, y1, x2, y2, &ignored));
}

void CanvasPaint::Outline(const CanvasPen& pen, LONG left, LONG top, LONG right, LONG bottom) {
    Line(pen, left, top, right, top);
    Line(pen, left, bottom, right, bottom);
    // With top 0 and bottom 26 the sides run from 1 to 25, leaving the corner rows to the
    // horizontal lines.
    Line(pen, left, top + 1, left, bottom - 1);
    Line(pen, right, top + 1, right, bottom - 1);
}

void CanvasPaint::Picture(IUnknown* picture, LONG x, LONG y, LONG width, LONG height, BYTE alpha) {
    LONG ignored = 0;
    if (SUCCEEDED(result_)) Keep(canvas_->DrawPicture(picture, DcValue(), x, y, width, height, alpha, 0, &ignored));
}

}  // namespace veltrane::controls
