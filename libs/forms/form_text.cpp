#include "libs/forms/form_text.h"

#include "libs/forms/font_object.h"
#include "libs/win32/scoped_handles.h"

#include <oleauto.h>

namespace forms {

namespace {

// The target's font takes the name and size in place, so a weight the
// painter set on it stays; a target without a font gets a new one.
template <class Target>
void SetFontNameAndSize(Target& target, const std::wstring& name, LONG points) {
    IFontDisp* current = target.Font();
    comkit::ComPtr<IFont> font;
    if (!current || FAILED(current->QueryInterface(IID_IFont, reinterpret_cast<void**>(font.Put())))) {
        target.SetFont(MakeFont(name, points));
        return;
    }
    if (BSTR bstr = SysAllocString(name.c_str())) {
        font->put_Name(bstr);
        SysFreeString(bstr);
    }
    CY size{};
    size.int64 = static_cast<LONGLONG>(points) * 10000;
    font->put_Size(size);
}

template <class Target>
double ViewportWidthOf(const Target& target) {
    return target.ScaleWidth();
}
double ViewportWidthOf(const TextPage& page) { return page.ViewportWidth(); }

template <class Target>
LONG Paint(Target& target, const Form& form, TextRectRule rule, const FormText& text, LONG flags) {
    // Anchor 5 keeps the font only on the main window: a dialog's anchor is
    // its xOffset, and its texts always set their font.
    const bool keepFont = rule == TextRectRule::MainWindow && text.anchor == kAnchorLeftKeepFont && target.Font();
    if (!keepFont) SetFontNameAndSize(target, text.fontName, text.fontSize);
    target.SetForeColor(text.colour);
    const SIZE size = MeasureText(target.Dc(), target.Font(), text.text);
    TextMeasures measures;
    measures.textWidth = size.cx;
    measures.textHeight = size.cy;
    measures.targetWidth = target.ScaleWidth();
    measures.formWidth = form.ScaleWidth();
    measures.viewportWidth = ViewportWidthOf(target);
    const TextRect laid = LayOutFormText(rule, flags, text.anchor, text.top, text.x, measures);
    if (HDC dc = target.Dc()) {
        RECT rect{laid.left, laid.top, laid.right, laid.bottom};
        veltrane::win32::ScopedSelection font(dc, GdiFontOf(target.Font()));
        if (flags & kTextWordBreak) {
            // The line estimate counts the text's width, not where the words
            // break, so wrapping can need a line more than it: the drawing
            // gets the height the text really takes (the reported bottom
            // stays the estimate), and no last line is cut off.
            RECT needed = rect;
            DrawTextW(dc, text.text.c_str(), static_cast<int>(text.text.size()), &needed,
                      static_cast<UINT>(flags) | DT_CALCRECT);
            if (needed.bottom > rect.bottom) rect.bottom = needed.bottom;
        }
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        const COLORREF oldColour = SetTextColor(dc, text.colour);
        DrawTextW(dc, text.text.c_str(), static_cast<int>(text.text.size()), &rect, static_cast<UINT>(flags));
        SetTextColor(dc, oldColour);
        SetBkMode(dc, oldMode);
        target.Refresh();
    }
    return laid.bottom;
}

}  // namespace

LONG PaintFormText(TextPage& page, const Form& form, TextRectRule rule, const FormText& text, LONG flags) {
    return Paint(page, form, rule, text, flags & ~kTextOnContentBox);
}

LONG PaintFormText(const TextSurfaces& surfaces, TextRectRule rule, const FormText& text, LONG& flags) {
    const bool onContentBox = (flags & kTextOnContentBox) != 0;
    flags &= ~kTextOnContentBox;
    if (onContentBox && surfaces.contentBox) return Paint(*surfaces.contentBox, surfaces.form, rule, text, flags);
    return Paint(surfaces.form, surfaces.form, rule, text, flags);
}

}  // namespace forms
