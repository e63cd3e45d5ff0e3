/*
 * Draws the backdrop's shadow and frame into a bitmap and shows that bitmap as a layered window.
 * DrawLayeredWindow replaces the caller's bitmap and ends in UpdateLayer; a fade can then call
 * UpdateLayer alone, which pushes the same pixels with another constant alpha. What must last
 * between the calls is in the caller's LayerBitmap, so a push needs an earlier draw.
 * SetWindowAlpha needs no bitmap: it gives a whole window one alpha.
 */
#include "libs/vfxform/mod_vfx.h"

#include "libs/vfxform/layer_geometry.h"
#include "libs/forms/transparency.h"

#include <algorithm>

namespace veltrane::vfx {
namespace {

// PaintCanvas takes device contexts as 32-bit values; GDI handles fit.
LONG HandleValue(HDC dc) { return static_cast<LONG>(reinterpret_cast<LONG_PTR>(dc)); }

void AddExtendedStyle(HWND window, LONG_PTR bits) {
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_EXSTYLE);
    // Written back only when a bit is missing, so repeated redraws leave the style alone.
    if ((style & bits) != bits) SetWindowLongPtrW(window, GWL_EXSTYLE, style | bits);
}

}  // namespace

void ReleaseLayerBitmap(LayerBitmap& layer) {
    if (layer.Empty()) return;
    // The order matters: GDI does not delete a bitmap that is still selected into a device
    // context.
    layer.selection.Restore();
    layer.bitmap.Close();
    layer.dc.Close();
}

void DrawLayeredWindow(forms::Form* form, _PaintCanvas* canvas, ShadowColour colour, LONG& alpha, LayerBitmap& layer,
                       BLENDFUNCTION& blend) {
    if (!form || !form->Loaded() || !canvas) return;
    ReleaseLayerBitmap(layer);
    const LONG W = form->ScaleWidth();
    const LONG H = form->ScaleHeight();
    {
        // The window's context serves just as the model for the memory context, so it is given
        // back at the end of this block.
        win32::ScopedWindowDc windowDc(form->Window());
        layer.dc.Reset(CreateCompatibleDC(windowDc.get()));
    }
    if (!layer.dc) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = W;
    info.bmiHeader.biHeight = H;  // bottom-up rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Rows of 32-bit pixels need no padding: 100 x 50 pixels take 20000 bytes.
    info.bmiHeader.biSizeImage = static_cast<DWORD>(W * H * 4);
    layer.bitmap.Reset(CreateDIBSection(layer.dc.get(), &info, DIB_RGB_COLORS, nullptr, nullptr, 0));
    if (!layer.bitmap) return;
    layer.selection = win32::ScopedSelection(layer.dc.get(), layer.bitmap.get());

    LONG handle = 0;
    if (SUCCEEDED(canvas->AttachDC(HandleValue(layer.dc.get()), &handle)) && handle) {
        LONG drawn = 0;
        for (const ShadowRect& r : ShadowRects(W, H))
            (void)canvas->FillRectAlpha(handle, colour.red, colour.green, colour.blue, r.alpha, r.x, r.y, r.width,
                                        r.height, &drawn);
        LONG pen = 0;
        if (SUCCEEDED(canvas->CreatePen(colour.red, colour.green, colour.blue, 255, 1.0f, &pen)) && pen) {
            for (const FrameLine& line : FrameLines(W, H))
                (void)canvas->DrawLine(handle, pen, line.x1, line.y1, line.x2, line.y2, &drawn);
        }
        // Input passes through the backdrop to what lies below.
        AddExtendedStyle(form->Window(), WS_EX_LAYERED | WS_EX_TRANSPARENT);
        // The pen and the attached context are given back before the push, so the drawing object
        // no longer holds the bitmap's context by then.
        if (pen) (void)canvas->DeletePen(pen, &drawn);
        (void)canvas->DetachDC(handle, &drawn);
    }
    (void)UpdateLayer(form, alpha, layer, blend);
}

void SetWindowAlpha(forms::Form* form, LONG alpha) {
    if (!form || !form->Loaded()) return;
    (void)forms::SetTransparent(form->Window(), alpha);  // a refused alpha leaves the window as it was
}

bool UpdateLayer(forms::Form* form, LONG& alpha, const LayerBitmap& layer, BLENDFUNCTION& blend) {
    if (layer.Empty() || !form || !form->Loaded()) return false;
    alpha = std::clamp<LONG>(alpha, 0, 255);
    POINT source{0, 0};
    SIZE size{form->ScaleWidth(), form->ScaleHeight()};
    blend.BlendOp = AC_SRC_OVER;
    blend.BlendFlags = 0;
    // Multiplies with each pixel's own alpha: a shadow pixel of 60 pushed at 128 shows at about
    // 30.
    blend.SourceConstantAlpha = static_cast<BYTE>(alpha);
    blend.AlphaFormat = AC_SRC_ALPHA;
    win32::ScopedWindowDc windowDc(form->Window());
    // The null position keeps the window where it is; moving it is left to the form.
    return UpdateLayeredWindow(form->Window(), windowDc.get(), nullptr, &size, layer.dc.get(), &source, 0, &blend,
                               ULW_ALPHA) != FALSE;
}

}  // namespace veltrane::vfx
