// The standard font object (IFontDisp) that forms and controls share, and
// the GDI font it stands for.
#pragma once

#include "libs/comkit/com_ptr.h"

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <string>

namespace forms {

// A new font object; size in points.
comkit::ComPtr<IFontDisp> MakeFont(const std::wstring& name, double points, bool bold = false);
// An independent copy (changing one never changes the other).
comkit::ComPtr<IFontDisp> CloneFont(IFontDisp* font);
// The GDI font of a font object; it belongs to the object and lives as long
// as the object does.
HFONT GdiFontOf(IFontDisp* font);
// The size of a text drawn on `dc` in the font object's current font; an
// empty text has width 0 and the font's height.
SIZE MeasureText(HDC dc, IFontDisp* font, const std::wstring& text);
// The same face, size, weight and style.
bool SameFont(IFontDisp* a, IFontDisp* b);

}  // namespace forms
