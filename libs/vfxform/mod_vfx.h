// ModVFX: the images of the skinned window host's two layered windows. The
// backdrop is a per-pixel-alpha layered window showing the drop shadow and
// the one-pixel frame (drawn with PaintCanvas into a 32-bit DIB section of
// premultiplied pixels); the content has one constant alpha. The module
// keeps no state: the host owns the layer bitmap and the blend record.
#pragma once

#include "libs/forms/form.h"
#include "libs/win32/scoped_handles.h"

#include "Graph.h"

#include <windows.h>

namespace veltrane::vfx {

// The backdrop's layer bitmap: memory device context, DIB section, and the
// bitmap the context held before (selected back before the section is
// deleted). Empty when no layer bitmap exists.
struct LayerBitmap {
    win32::ScopedMemoryDc dc;
    win32::ScopedGdiObject bitmap;
    win32::ScopedSelection selection;
    bool Empty() const { return !dc; }
};

struct ShadowColour {
    BYTE red = 0, green = 0, blue = 0;
};

// Frees a layer bitmap; nothing happens when it is already empty.
void ReleaseLayerBitmap(LayerBitmap& layer);

// Builds a new layer bitmap for the form (the caller's previous one is freed
// first): the shadow and frame in the colour, the window made layered and
// mouse-transparent, then the bitmap pushed with UpdateLayer. Nothing
// happens without a loaded form or a drawing object.
void DrawLayeredWindow(forms::Form* form, _PaintCanvas* canvas, ShadowColour colour, LONG& alpha, LayerBitmap& layer,
                       BLENDFUNCTION& blend);

// Makes the form's window layered with one constant alpha (0 to 255).
void SetWindowAlpha(forms::Form* form, LONG alpha);

// Pushes the existing layer bitmap with the given constant alpha, clamped to
// 0..255 (the clamped value is written back). False when there is no layer
// bitmap or the push fails.
[[nodiscard]] bool UpdateLayer(forms::Form* form, LONG& alpha, const LayerBitmap& layer, BLENDFUNCTION& blend);

}  // namespace veltrane::vfx
