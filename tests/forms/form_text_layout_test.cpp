// Where a window's text goes: the rectangle rules and the bottom estimate.
#include "libs/forms/form_text_layout.h"

#include <gtest/gtest.h>

namespace forms {
namespace {

TextMeasures Measures(int32_t textWidth, int32_t textHeight, double targetWidth, double formWidth) {
    TextMeasures m;
    m.textWidth = textWidth;
    m.textHeight = textHeight;
    m.targetWidth = targetWidth;
    m.formWidth = formWidth;
    return m;
}

struct RectCase {
    const char* what;
    TextRectRule rule;
    int32_t flags, anchor, top, x;
    TextMeasures measures;
    TextRect expected;
};

class FormTextRect : public ::testing::TestWithParam<RectCase> {};

TEST_P(FormTextRect, LaysOutTheRectangleAndBottom) {
    const RectCase& c = GetParam();
    const TextRect r = LayOutFormText(c.rule, c.flags, c.anchor, c.top, c.x, c.measures);
    EXPECT_EQ(r.left, c.expected.left) << c.what;
    EXPECT_EQ(r.top, c.expected.top) << c.what;
    EXPECT_EQ(r.right, c.expected.right) << c.what;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.what;
}

constexpr auto kMain = TextRectRule::MainWindow;
constexpr auto kDialog = TextRectRule::Dialog;
constexpr auto kPageHeader = TextRectRule::PageHeader;
constexpr auto kPageSections = TextRectRule::PageSections;

TextMeasures PageMeasures(int32_t textWidth, int32_t textHeight, double pageWidth, double viewportWidth) {
    TextMeasures m = Measures(textWidth, textHeight, pageWidth, 900);
    m.viewportWidth = viewportWidth;
    return m;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, FormTextRect,
    ::testing::Values(
        // Centred titles: the margin is the anchor + 10 on the form's width,
        // also when the text goes on the content box; top is top + x.
        RectCase{"centred, anchor 0", kMain, 0x40025, 0, 30, 10, Measures(100, 20, 600, 600), {10, 40, 580, 60}},
        RectCase{"centred, anchor 40", kMain, 0x40025, 40, 30, 10, Measures(100, 20, 600, 600), {50, 40, 500, 60}},
        RectCase{"centred on the box uses the form's width", kMain, 0x40025, 0, 0, 0, Measures(100, 20, 300, 806),
                 {10, 0, 786, 20}},
        // Left-anchored: from x to 10 before the target's right edge, or
        // with DT_RIGHT from 10 to x.
        RectCase{"left-anchored", kMain, 0x40024, 1, 100, 30, Measures(100, 20, 798, 806), {30, 100, 788, 120}},
        RectCase{"left-anchored, DT_RIGHT ends at x", kMain, 0x40026, 1, 100, 300, Measures(100, 20, 798, 806),
                 {10, 100, 300, 120}},
        RectCase{"anchor 5 is left-anchored too", kMain, 0x40024, 5, 7, 40, Measures(100, 20, 500, 806),
                 {40, 7, 490, 27}},
        // Any other anchor centres the text on x, halves to even.
        RectCase{"centred on x, 74.5 to 74", kMain, 0x24, 0, 5, 100, Measures(51, 20, 600, 600), {74, 5, 125, 25}},
        RectCase{"centred on x, 73.5 to 74", kMain, 0x24, 2, 5, 100, Measures(53, 20, 600, 600), {74, 5, 127, 25}},
        // Wrapped texts take whole lines.
        RectCase{"2.5 times the width: three lines", kMain, 0x40014, 1, 10, 10, Measures(500, 20, 220, 220),
                 {10, 10, 210, 70}},
        RectCase{"a text that fits: one line", kMain, 0x40014, 1, 10, 10, Measures(150, 20, 220, 220),
                 {10, 10, 210, 30}},
        RectCase{"without DT_WORDBREAK: one line", kMain, 0x40024, 1, 10, 10, Measures(500, 20, 220, 220),
                 {10, 10, 210, 30}},
        // A rectangle without a positive width gives one line (no division).
        RectCase{"zero width", kMain, 0x40014, 1, 10, 210, Measures(500, 20, 220, 220), {210, 10, 210, 30}},
        RectCase{"negative width", kMain, 0x40015, 400, 0, 0, Measures(500, 20, 600, 600), {410, 0, -220, 20}},
        RectCase{"DT_RIGHT before the left edge", kMain, 0x16, 1, 0, 5, Measures(50, 16, 600, 600), {10, 0, 5, 16}},
        // The dialogs' rule: the centred rectangle whatever the flags.
        RectCase{"dialog, no flags", kDialog, 0x24, 20, 5, 7, Measures(100, 20, 400, 400), {30, 12, 340, 32}},
        RectCase{"dialog, wrapped", kDialog, 0x14, 0, 0, 0, Measures(900, 18, 400, 400), {10, 0, 380, 54}},
        // A scrolled page: centred on the page's width (not the form's).
        RectCase{"page, centred", kPageSections, 0x40015, 0, 300, 10, Measures(900, 18, 530, 900), {10, 310, 510, 346}},
        // The header before the sections: from x, as wide as the text.
        RectCase{"page header", kPageHeader, 0x40024, 5, 10, 90, Measures(120, 30, 530, 900), {90, 10, 210, 40}},
        RectCase{"page header, DT_RIGHT", kPageHeader, 0x40026, 5, 10, 300, Measures(120, 30, 530, 900),
                 {180, 10, 300, 40}},
        RectCase{"page sections, anchor 1: to the viewport", kPageSections, 0x40024, 1, 10, 20,
                 PageMeasures(120, 30, 530, 500), {20, 10, 500, 40}},
        RectCase{"page, other anchor centres on x", kPageHeader, 0x24, 3, 4, 100, Measures(51, 20, 530, 900),
                 {74, 4, 125, 24}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(FormTextRect, NearestEvenRoundsHalvesToEven) {
    EXPECT_EQ(NearestEven(10.5), 10);
    EXPECT_EQ(NearestEven(11.5), 12);
    EXPECT_EQ(NearestEven(-0.5), 0);
    EXPECT_EQ(NearestEven(-1.5), -2);
    EXPECT_EQ(NearestEven(2.4999), 2);
    EXPECT_EQ(NearestEven(2.5001), 3);
}

}  // namespace
}  // namespace forms
