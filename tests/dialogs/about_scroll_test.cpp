// The about page's scroll rules: the first range, the wheel step and its
// clamping, and the share of the range kept over a new layout (a page no
// taller than its viewport included).
#include "app/dialogs/about_scroll.h"

#include <gtest/gtest.h>

namespace {

using namespace veltrane::app::dialogs;

TEST(AboutScroll, FirstRangeIsThePartBelowTheViewportAndNeverNegative) {
    const struct {
        int32_t page, viewport, max;
    } cases[] = {{2000, 480, 1520}, {480, 480, 0}, {300, 480, 0}, {0, 0, 0}};
    for (const auto& c : cases) {
        const ScrollRange r = FirstRange(c.page, c.viewport);
        EXPECT_EQ(r.min, 0);
        EXPECT_EQ(r.max, c.max) << c.page << " in " << c.viewport;
        EXPECT_EQ(r.value, 0);
    }
}

TEST(AboutScroll, AWheelStepMovesThirtyTwoAndStopsAtTheEnds) {
    const struct {
        int32_t value, max, key, expected;
    } cases[] = {
        {0, 1520, -1, 32},       // toward the user: down the page
        {64, 1520, 1, 32},       // away: up
        {1510, 1520, -1, 1520},  // clamped at Max
        {1520, 1520, -120, 1520},
        {0, 1520, 1, 0},         // clamped at 0
        {0, 0, -1, 0},           // nothing to scroll
    };
    for (const auto& c : cases) {
        const ScrollRange r{0, c.max, c.value};
        EXPECT_EQ(WheelValue(r, c.key), c.expected) << c.value << " key " << c.key;
    }
}

TEST(AboutScroll, RelayoutKeepsTheShareOfTheRangeAndAShortPageKeepsZero) {
    const ScrollRange half{0, 1520, 760};
    const ScrollRange r = Relayout(half, 1400, 480);
    EXPECT_EQ(r.max, 920);
    EXPECT_EQ(r.value, 460);
    const ScrollRange end = Relayout({0, 1520, 1520}, 1400, 480);
    EXPECT_EQ(end.value, end.max);
    // No range before: no share to keep (no division by zero).
    const ScrollRange fromNothing = Relayout({0, 0, 0}, 1400, 480);
    EXPECT_EQ(fromNothing.max, 920);
    EXPECT_EQ(fromNothing.value, 0);
    // A page that now fits: range and value 0.
    const ScrollRange fits = Relayout(half, 400, 480);
    EXPECT_EQ(fits.max, 0);
    EXPECT_EQ(fits.value, 0);
}

}  // namespace
