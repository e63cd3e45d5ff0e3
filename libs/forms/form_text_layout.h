// Where one text of a form goes: the rectangle and the bottom edge that the
// text routine (form_text.h) draws into and reports. Plain numbers, so the
// arithmetic builds and is tested anywhere.
#pragma once

#include <cstdint>

namespace forms {

// The flag bits the rules look at (the platform's DrawText values), and the
// suite's own bit that sends a main-window text to its content box.
inline constexpr int32_t kTextCenter = 0x1;     // DT_CENTER
inline constexpr int32_t kTextRight = 0x2;      // DT_RIGHT
inline constexpr int32_t kTextWordBreak = 0x10; // DT_WORDBREAK
inline constexpr int32_t kTextOnContentBox = 0x80;

// Anchors of the main window's left-anchored texts: 1 sets the target's
// font first, 5 keeps the font the caller has set (a bold title). Any other
// anchor is a centred text's margin (a slide offset) or centres on x.
inline constexpr int32_t kAnchorLeft = 1;
inline constexpr int32_t kAnchorLeftKeepFont = 5;

enum class TextRectRule {
    // Centred (DT_CENTER): margin `anchor` + 10 each side of the form, top + x.
    // Left-anchored (anchor 1 or 5): from x to the target's width - 10, or
    // with DT_RIGHT from 10 to x. Otherwise centred on x.
    MainWindow,
    // The dialogs: always the centred rectangle, whatever the flags.
    Dialog,
    // A scrolled page (the about page): centred texts on the page's width;
    // other texts from x on (anchor 1 or 5 of PageSections to the viewport's
    // width, DT_RIGHT ending at x), as wide as they are, or centred on x for
    // any other anchor. PageHeader is the page before its sections start.
    PageHeader,
    PageSections,
};

struct TextMeasures {
    int32_t textWidth = 0;    // the text's width on the target, in pixels
    int32_t textHeight = 0;   // one line's height
    double targetWidth = 0;   // the target's inner width (the form or its content box)
    double formWidth = 0;     // the form's inner width
    double viewportWidth = 0; // a scrolled page's viewport (the page rules)
};

struct TextRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;  // where the text ends: the next text's top
};

// The rectangle, and the bottom: one line, or with DT_WORDBREAK and a text
// wider than the rectangle, whole lines (width / rectangle width + 1). A
// rectangle without a positive width cannot be divided into lines: the text
// is given one line there.
[[nodiscard]] TextRect LayOutFormText(TextRectRule rule, int32_t flags, int32_t anchor, int32_t top, int32_t x,
                                      const TextMeasures& measures);

// Nearest whole number, halves to even (10.5 -> 10, 11.5 -> 12).
[[nodiscard]] int32_t NearestEven(double value);

}  // namespace forms
