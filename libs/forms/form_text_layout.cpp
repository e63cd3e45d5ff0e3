/*
 * Turns a text's measured size, its anchor and its position into the rectangle it is drawn in. The
 * rule and flags first choose the horizontal edges and the top; WithBottom then estimates the line
 * count from the finished width, so left and right must be set before it runs. No state is kept
 * between calls.
 */
#include "libs/forms/form_text_layout.h"

#include <cmath>

namespace forms {

int32_t NearestEven(double value) {
    const double whole = std::floor(value);
    const double fraction = value - whole;
    // Flooring keeps the fraction non-negative below zero too: -2.5 gives -3 and 0.5, and fmod(-3,
    // 2) is -1, hence the test against 0 rather than 1.
    double rounded = whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0)) rounded = whole + 1;
    return static_cast<int32_t>(rounded);
}

namespace {

TextRect Centred(int32_t anchor, int32_t top, int32_t x, double formWidth) {
    TextRect rect;
    rect.left = anchor + 10;
    rect.right = NearestEven(formWidth - 2.0 * rect.left);
    rect.top = top + x;
    return rect;
}

TextRect OnPage(TextRectRule rule, int32_t flags, int32_t anchor, int32_t top, int32_t x,
                const TextMeasures& measures) {
    if (flags & kTextCenter) return Centred(anchor, top, x, measures.targetWidth);
    TextRect rect;
    rect.top = top;
    const bool leftAnchor = anchor == kAnchorLeft || anchor == kAnchorLeftKeepFont;
    if (!leftAnchor) {
        // The right edge builds on the rounded left, so the width stays exact: x 100 and width 25
        // give 87.5, so 88 to 113.
        rect.left = NearestEven(x - measures.textWidth / 2.0);
        rect.right = rect.left + measures.textWidth;
    } else if (rule == TextRectRule::PageSections) {
        rect.left = x;
        rect.right = NearestEven(measures.viewportWidth);
    } else if (flags & kTextRight) {
        rect.right = x;
        rect.left = x - measures.textWidth;
    } else {
        rect.left = x;
        rect.right = x + measures.textWidth;
    }
    return rect;
}

TextRect WithBottom(TextRect rect, int32_t flags, const TextMeasures& measures) {
    const int64_t width = static_cast<int64_t>(rect.right) - rect.left;
    int64_t lines = 1;
    // Width 100 and text 250 give 3 lines; text 200 also gives 3, while text 100 stays at one.
    if ((flags & kTextWordBreak) && width > 0 && measures.textWidth > width) lines = measures.textWidth / width + 1;
    rect.bottom = static_cast<int32_t>(rect.top + lines * measures.textHeight);
    return rect;
}

}  // namespace

TextRect LayOutFormText(TextRectRule rule, int32_t flags, int32_t anchor, int32_t top, int32_t x,
                        const TextMeasures& measures) {
    if (rule == TextRectRule::PageHeader || rule == TextRectRule::PageSections)
        return WithBottom(OnPage(rule, flags, anchor, top, x, measures), flags, measures);
    TextRect rect;
    if (rule == TextRectRule::Dialog || (flags & kTextCenter)) {
        // Uses the form's width even when the target is the content box.
        rect = Centred(anchor, top, x, measures.formWidth);
    } else if (anchor == kAnchorLeft || anchor == kAnchorLeftKeepFont) {
        if (flags & kTextRight) {
            rect.left = 10;
            rect.right = x;
        } else {
            rect.left = x;
            rect.right = NearestEven(measures.targetWidth) - 10;
        }
        rect.top = top;
    } else {
        rect.left = NearestEven(x - measures.textWidth / 2.0);
        rect.right = rect.left + measures.textWidth;
        rect.top = top;
    }
    return WithBottom(rect, flags, measures);
}

}  // namespace forms
