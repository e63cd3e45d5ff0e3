// The one text routine of the suite's skinned windows: one text in a given
// font, size and colour, drawn with DrawTextW into a rectangle computed from
// the window (form_text_layout.h), reporting where the text ends so that
// painters stack texts one below the other.
//
// The main window draws on itself or, with the flag 0x80, on its content
// box (the bit is cleared in the caller's flags); the dialogs draw on
// themselves with their own rectangle rule.
//
//   LONG flags = 0x40014;
//   LONG bottom = forms::PaintFormText({*this, &picHead_}, forms::TextRectRule::MainWindow,
//                                      {text, L"Segoe UI", 14, 0x101010, 1, top, 30}, flags);
#pragma once

#include "libs/forms/form.h"
#include "libs/forms/form_text_layout.h"
#include "libs/forms/picture_box.h"

#include <windows.h>

#include <string>
#include <utility>

namespace forms {

// Where the texts of one window go: the window itself and, for 0x80, its
// content box (none: 0x80 texts go on the window too).
struct TextSurfaces {
    Form& form;
    PictureBox* contentBox = nullptr;
};

// One text: font size in whole points, colour 0x00BBGGRR; anchor, top and x
// as the rule reads them (form_text_layout.h).
struct FormText {
    std::wstring text;
    std::wstring fontName;
    LONG fontSize = 0;
    COLORREF colour = 0;
    LONG anchor = kAnchorLeft;
    LONG top = 0;
    LONG x = 0;
};

// A scrolled page's surface that is neither a form nor a picture box (a
// container page's device context): the text routine keeps the font and
// colour it sets here, measures and draws on the page's DC.
class TextPage {
public:
    TextPage(HDC dc, int width, int viewportWidth) : dc_(dc), width_(width), viewportWidth_(viewportWidth) {}
    HDC Dc() const { return dc_; }
    int ScaleWidth() const { return width_; }
    int ViewportWidth() const { return viewportWidth_; }
    IFontDisp* Font() const { return font_.Get(); }
    void SetFont(comkit::ComPtr<IFontDisp> font) { font_ = std::move(font); }
    void SetForeColor(COLORREF colour) { foreColour_ = colour; }
    void Refresh() {}  // the page shows its own image

private:
    HDC dc_;
    int width_;
    int viewportWidth_;
    comkit::ComPtr<IFontDisp> font_;
    COLORREF foreColour_ = 0;
};

// The same routine aimed at a page (TextRectRule::PageHeader or
// PageSections); the form gives nothing but its width.
LONG PaintFormText(TextPage& page, const Form& form, TextRectRule rule, const FormText& text, LONG flags);

// Draws the text and returns its bottom. The target's font takes the name
// and size (its weight stays; anchor 5 keeps the target's font as it is),
// its fore colour the colour; then the text is measured there and drawn
// with `flags` less 0x80.
LONG PaintFormText(const TextSurfaces& surfaces, TextRectRule rule, const FormText& text, LONG& flags);

}  // namespace forms
