/*
 * Paints a fixed grey box with a faint frame, whatever the level is.
 */
#include "libs/controls/std_hscroll.h"

#include "libs/controls/canvas_paint.h"

namespace veltrane::controls {

HRESULT StdHScroll::Paint() {
    if (!Surface().Window() || !Surface().Dc()) return S_OK;
    const LONG width = Surface().ClientWidth(), height = Surface().ClientHeight();
    Surface().SetBackColor(AmbientBackColor());
    Surface().Clear();
    // Declared before the CanvasPaint, so the pen outlives the object that draws with it. A paint
    // error is reported ahead of a pen error.
    CanvasPen pen(Canvas(), 0, 0, 0, 10);
    CanvasPaint paint(Canvas(), Surface().Dc());
    paint.Fill(235, 235, 235, 255, 0, 0, width, height);
    paint.Outline(pen, 0, 0, width - 1, height - 1);
    Surface().Refresh();
    return FAILED(paint.Result()) ? paint.Result() : pen.Result();
}

}  // namespace veltrane::controls
