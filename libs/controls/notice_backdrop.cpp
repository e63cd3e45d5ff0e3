/*
 * Draws the lines first and the two pictures after them, gathering results in one CanvasPaint so
 * that a failed step does not stop the later ones; only a null picture store ends the work early,
 * once the lines are down.
 */
#include "libs/controls/notice_backdrop.h"

#include "libs/comkit/com_ptr.h"
#include "libs/controls/canvas_paint.h"

#include <tuple>

namespace veltrane::controls {
namespace {

constexpr BYTE kEdgeAlphas[] = {40, 20, 5};
constexpr LONG kHeaderPicture = 58;  // ELEMENT_HEADER
constexpr int kBottomBand = 50;

}  // namespace

HRESULT PaintNoticeBackdrop(_PaintCanvas* canvas, _ResourceBag* pictures, HDC dc, int width, int height,
                            LONG sidePicture) {
    CanvasPaint paint(canvas, dc);
    for (int line = 0; line < 3; ++line) {
        const CanvasPen pen(canvas, 0, 0, 0, kEdgeAlphas[line]);
        const LONG y = height - kBottomBand + 1 + line;
        paint.Line(pen, 0, y, width, y);
    }
    if (!pictures) {
        paint.Keep(E_POINTER);
        return paint.Result();
    }
    // At height 200 the side picture's y is (200 - 80 - 50) / 2 + 10 = 45, ten pixels below the
    // centre of the area above the band.
    for (const auto& [id, x, y, w, h] :
         {std::tuple<LONG, LONG, LONG, LONG, LONG>{kHeaderPicture, 4, 4, 100, 26},
          {sidePicture, 10, (height - 80 - kBottomBand) / 2 + 10, 80, 80}}) {
        LONG pictureId = id;
        comkit::ComPtr<IUnknown> picture;
        paint.Keep(pictures->GetResource(&pictureId, picture.Put()));
        paint.Picture(picture.Get(), x, y, w, h, 255);
    }
    return paint.Result();
}

}  // namespace veltrane::controls
