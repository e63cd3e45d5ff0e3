// The plain rules of the skinned window host: the shadow and frame geometry
// (and the image they compose to), the hit test, the tracking of drags and
// resizes with their minimum-size guards, the fade steps and slides, and the
// message-box tables.
#include "libs/vfxform/fade_rules.h"
#include "libs/vfxform/layer_geometry.h"
#include "libs/vfxform/mouse_tracking.h"
#include "outside/paintcanvas/pixel_surface.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace veltrane::vfx;

// The arrays are compared whole, so the order of the rectangles counts as well as their values:
// the corners of all four alphas come first, then the edges.
TEST(LayerGeometry, ShadowRectanglesFollowTheTableFor110By60) {
    const int W = 110, H = 60;
    // A row is alpha, x, y, width, height. Corners and edges of one alpha do not overlap: at alpha
    // 5 the left corners cover rows 0 to 3 and 56 to 59, and the left edge the 52 rows between. On
    // the far sides the origin stays at W - 4 or H - 4 and the size shrinks, so the layers pile up
    // next to the frame.
    const std::array<ShadowRect, 32> expected{{
        {5, 0, 0, 4, 4}, {5, 0, H - 4, 4, 4}, {5, W - 4, 0, 4, 4}, {5, W - 4, H - 4, 4, 4},
        {25, 1, 1, 3, 3}, {25, 1, H - 4, 3, 3}, {25, W - 4, 1, 3, 3}, {25, W - 4, H - 4, 3, 3},
        {40, 2, 2, 2, 2}, {40, 2, H - 4, 2, 2}, {40, W - 4, 2, 2, 2}, {40, W - 4, H - 4, 2, 2},
        {60, 3, 3, 1, 1}, {60, 3, H - 4, 1, 1}, {60, W - 4, 3, 1, 1}, {60, W - 4, H - 4, 1, 1},
        {5, 0, 4, 4, H - 8}, {5, W - 4, 4, 4, H - 8}, {5, 4, 0, W - 8, 4}, {5, 4, H - 4, W - 8, 4},
        {25, 1, 4, 3, H - 8}, {25, W - 4, 4, 3, H - 8}, {25, 4, 1, W - 8, 3}, {25, 4, H - 4, W - 8, 3},
        {40, 2, 4, 2, H - 8}, {40, W - 4, 4, 2, H - 8}, {40, 4, 2, W - 8, 2}, {40, 4, H - 4, W - 8, 2},
        {60, 3, 4, 1, H - 8}, {60, W - 4, 4, 1, H - 8}, {60, 4, 3, W - 8, 1}, {60, 4, H - 4, W - 8, 1},
    }};
    EXPECT_EQ(ShadowRects(W, H), expected);
    // End points are inclusive: 105 is W - 5 and 55 is H - 5. The vertical lines run from 5 to 54,
    // leaving the corner pixels to the horizontal ones.
    const std::array<FrameLine, 4> frame{{{4, 4, 105, 4}, {4, 55, 105, 55}, {4, 5, 4, 54}, {105, 5, 105, 54}}};
    EXPECT_EQ(FrameLines(W, H), frame);
}

// The image the drawing object makes of the geometry (premultiplied).
std::vector<uint32_t> Compose(int W, int H) {
    // The buffer starts fully transparent, so a pixel that nothing draws on stays exactly 0. The
    // cast comes before the product so that it is computed in size_t.
    std::vector<uint32_t> pixels(static_cast<size_t>(W) * H, 0);
    // The surface points into the vector, which must not be resized while it is drawn on.
    veltrane::paint::PixelSurface surface{pixels.data(), W, H, W};
    const veltrane::paint::Rgba colour{68, 32, 4, 255};
    // Rectangles of different alpha overlap on purpose: pixel (0, 0) lies in the alpha 5 corner
    // alone, while (3, 3) lies in all four.
    for (const ShadowRect& r : ShadowRects(W, H))
        veltrane::paint::FillRectAlpha(surface, {colour.red, colour.green, colour.blue, r.alpha}, r.x, r.y, r.width,
                                       r.height);
    // The frame uses the colour's own alpha of 255 and touches no shadow pixel: its left column is
    // 4, where the shadow ends at 3.
    for (const FrameLine& l : FrameLines(W, H)) veltrane::paint::DrawLine(surface, colour, 1.0f, l.x1, l.y1, l.x2, l.y2);
    return pixels;
}

TEST(LayerGeometry, ComposedImageDarkensTowardsTheContentAndLeavesTheInsideClear) {
    const int W = 110, H = 60;
    const std::vector<uint32_t> pixels = Compose(W, H);
    // Alpha is the top byte of a pixel, and rows follow one another without padding.
    auto alphaAt = [&](int x, int y) { return static_cast<int>(pixels[static_cast<size_t>(y) * W + x] >> 24); };
    // Each ring of the top-left corner is one more layer than the ring outside.
    EXPECT_EQ(alphaAt(0, 0), 5);
    // From here inwards just the order is checked, not the blended sums; the outermost pixel above
    // has a single layer and so an exact value.
    EXPECT_LT(alphaAt(0, 0), alphaAt(1, 1));
    EXPECT_LT(alphaAt(1, 1), alphaAt(2, 2));
    EXPECT_LT(alphaAt(2, 2), alphaAt(3, 3));
    // The four corners are alike; so are the edges on every side.
    for (int k = 0; k < 4; ++k) {
        // This compares the top-left corner with the bottom-right one along the diagonal: for k =
        // 1, (1, 1) with (108, 58).
        EXPECT_EQ(alphaAt(k, k), alphaAt(W - 1 - k, H - 1 - k)) << k;
        // Row 30 and column 50 are well clear of the corners, so these two checks see the edge
        // rectangles alone.
        EXPECT_EQ(alphaAt(k, 30), alphaAt(W - 1 - k, 30)) << k;
        EXPECT_EQ(alphaAt(50, k), alphaAt(50, H - 1 - k)) << k;
    }
    // The loop bounds include the corners of the frame, so a gap where two lines meet would fail.
    for (int x = 4; x <= 105; ++x) {
        EXPECT_EQ(alphaAt(x, 4), 255) << x;
        EXPECT_EQ(alphaAt(x, 55), 255) << x;
    }
    for (int y = 4; y <= 55; ++y) {
        EXPECT_EQ(alphaAt(4, y), 255) << y;
        EXPECT_EQ(alphaAt(105, y), 255) << y;
    }
    // The whole pixel must be 0, not just its alpha. ASSERT stops at the first bad one, which
    // avoids up to 5000 messages.
    for (int y = 5; y <= 54; ++y)
        for (int x = 5; x <= 104; ++x) ASSERT_EQ(pixels[static_cast<size_t>(y) * W + x], 0u) << x << "," << y;
}

// One press in content pixels with the tracking mode it should start and the pointer it should
// show.
struct HitCase {
    float x, y;
    bool fixed;
    TrackingMode mode;
    Pointer pointer;
};

// Borders win over the caption zone: (100, 3) lies in both and gives Top. The corner reaches at
// least 6 pixels in but not 10, so (6, 6) resizes and (10, 10) drags. The caption zone ends before
// its height: y = 59 drags and y = 60 does not.
TEST(MouseTracking, HitTestOfAPressFollowsTheTableInOrder) {
    // Content 200 x 100 pixels, caption zone 60 pixels high.
    const HitCase cases[] = {
        {3, 50, false, TrackingMode::Left, Pointer::SizeWE},
        {197, 50, false, TrackingMode::Right, Pointer::SizeWE},
        {100, 3, false, TrackingMode::Top, Pointer::SizeNS},
        {100, 97, false, TrackingMode::Bottom, Pointer::SizeNS},
        {3, 3, false, TrackingMode::TopLeft, Pointer::SizeNWSE},
        {6, 6, false, TrackingMode::TopLeft, Pointer::SizeNWSE},
        {194, 94, false, TrackingMode::BottomRight, Pointer::SizeNWSE},
        {197, 2, false, TrackingMode::TopRight, Pointer::SizeNESW},
        {2, 98, false, TrackingMode::BottomLeft, Pointer::SizeNESW},
        {10, 10, false, TrackingMode::Drag, Pointer::Default},
        {100, 59, false, TrackingMode::Drag, Pointer::Default},
        {100, 60, false, TrackingMode::None, Pointer::Default},  // below the caption zone
        {100, 80, false, TrackingMode::None, Pointer::Default},
        // Fixed size: only the caption zone drags; elsewhere the pointer stays.
        {10, 10, true, TrackingMode::Drag, Pointer::Default},
        {3, 3, true, TrackingMode::None, Pointer::Unchanged},
        {3, 50, true, TrackingMode::None, Pointer::Unchanged},
        {100, 80, true, TrackingMode::None, Pointer::Unchanged},
    };
    for (const HitCase& c : cases) {
        // With a fixed size the border strip is still cut out of the caption zone: (3, 3) gives
        // None, not Drag.
        const Press press = HitTest(c.x, c.y, 200, 100, 60, c.fixed);
        EXPECT_EQ(press.mode, c.mode) << c.x << "," << c.y << " fixed " << c.fixed;
        EXPECT_EQ(press.pointer, c.pointer) << c.x << "," << c.y << " fixed " << c.fixed;
    }
    // Without a caption zone a fixed window cannot be moved by the mouse.
    EXPECT_EQ(HitTest(10, 10, 200, 100, 0, true).mode, TrackingMode::None);
    EXPECT_EQ(HoverPointer(100, 30, 200, 100), Pointer::Default);
    // (199, 99) is the last pixel of a 200 by 100 content, so it belongs to the bottom-right
    // corner.
    EXPECT_EQ(HoverPointer(199, 99, 200, 100), Pointer::SizeNWSE);
}

// The pointer position is in pixels, while the expected placement is in twips.
struct TrackCase {
    TrackingMode mode;
    float x, y;
    Placement expected;
};

// One pixel is 15 twips here. Left at x = 20 adds 300 to the left and takes 300 from the width,
// giving 1800 and 2700. Near edges refuse a step that reaches the minimum, while far edges stop at
// it: Left at 50 would leave exactly 150 pixels and changes nothing, but Right at 100 gives 2250.
// A corner treats its two axes separately, so BottomLeft at (60, 120) refuses the left part and
// still sets the height to 1800.
TEST(MouseTracking, EveryEdgeAndCornerKeepsTheMinimumSize) {
    // Content at (1500, 1500) twips, 200 x 100 pixels (3000 x 1500 twips),
    // minimum 150 x 80 pixels (2250 x 1200 twips).
    TrackInput base;
    base.width = 200;
    base.height = 100;
    // The order is left, top, width, height, in twips; the minimum sizes below are in pixels.
    base.place = {1500, 1500, 3000, 1500};
    base.minWidth = 150;
    base.minHeight = 80;
    const TrackCase cases[] = {
        // Left edge: applied while the width stays above the minimum, else no change.
        {TrackingMode::Left, 20, 50, {1800, 1500, 2700, 1500}},
        {TrackingMode::Left, 50, 50, {1500, 1500, 3000, 1500}},
        {TrackingMode::Left, -10, 50, {1350, 1500, 3150, 1500}},
        // Right edge: follows the pointer, held at the minimum width.
        {TrackingMode::Right, 250, 50, {1500, 1500, 3750, 1500}},
        {TrackingMode::Right, 100, 50, {1500, 1500, 2250, 1500}},
        {TrackingMode::Right, -40, 50, {1500, 1500, 2250, 1500}},
        {TrackingMode::Top, 100, 10, {1500, 1650, 3000, 1350}},
        {TrackingMode::Top, 100, 30, {1500, 1500, 3000, 1500}},
        {TrackingMode::Bottom, 100, 150, {1500, 1500, 3000, 2250}},
        {TrackingMode::Bottom, 100, 5, {1500, 1500, 3000, 1200}},
        {TrackingMode::TopLeft, 10, 10, {1650, 1650, 2850, 1350}},
        {TrackingMode::TopLeft, 60, 30, {1500, 1500, 3000, 1500}},
        {TrackingMode::BottomRight, 300, 200, {1500, 1500, 4500, 3000}},
        {TrackingMode::BottomRight, 3, 3, {1500, 1500, 2250, 1200}},
        {TrackingMode::TopRight, 10, 10, {1500, 1650, 2250, 1350}},
        {TrackingMode::TopRight, 220, 30, {1500, 1500, 3300, 1500}},
        {TrackingMode::BottomLeft, 10, 10, {1650, 1500, 2850, 1200}},
        {TrackingMode::BottomLeft, 60, 120, {1500, 1500, 3000, 1800}},
        {TrackingMode::None, 10, 10, {1500, 1500, 3000, 1500}},
    };
    for (const TrackCase& c : cases) {
        // A fresh copy for each case keeps one case's mode and position out of the next.
        TrackInput input = base;
        input.mode = c.mode;
        input.x = c.x;
        input.y = c.y;
        const Placement got = TrackStep(input);
        EXPECT_EQ(got, c.expected) << "mode " << static_cast<int>(c.mode) << " at " << c.x << "," << c.y << ": "
                                   << got.left << " " << got.top << " " << got.width << " " << got.height;
    }
}

// The pointer goes from (10, 10) to (25, 4), which is +15 and -6 pixels or +225 and -90 twips, so
// 1500, 1500 becomes 1725, 1410. The size stays as it was.
TEST(MouseTracking, DragMovesByThePointerOffsetFromThePress) {
    TrackInput input;
    input.mode = TrackingMode::Drag;
    input.width = 200;
    input.height = 100;
    input.place = {1500, 1500, 3000, 1500};
    // The press point is kept in twips, unlike x and y; the second argument is the number of twips
    // per pixel.
    input.dragStartX = ToTwips(10, 15);
    input.dragStartY = ToTwips(10, 15);
    input.x = 25;
    input.y = 4;
    EXPECT_EQ(TrackStep(input), (Placement{1725, 1410, 3000, 1500}));
    // A minimum of zero still keeps one twip on the far edges.
    input.mode = TrackingMode::BottomRight;
    // The pointer is now beyond the top-left of the content, which would make the size negative.
    // The position is 1500, 1500 again because TrackStep works from input.place, which the drag
    // above did not change.
    input.minWidth = input.minHeight = 0;
    input.x = -5;
    input.y = -5;
    EXPECT_EQ(TrackStep(input), (Placement{1500, 1500, 1, 1}));
}

// The caller carries alpha from tick to tick, and applied is the value meant for the window. A
// step is 40; applied is capped at 255 going up and does not drop below 5 going down.
TEST(FadeRules, FadeInRunsSevenTicksToTwoEightyAndFadeOutBackToZero) {
    std::vector<int32_t> applied;
    int32_t alpha = 0;
    FadeTick tick{};
    // The loop tests at its end because finished has no meaning until a first tick has run.
    do {
        tick = FadeInTick(alpha);
        alpha = tick.alpha;
        applied.push_back(tick.applied);
    } while (!tick.finished);
    EXPECT_EQ(applied, (std::vector<int32_t>{40, 80, 120, 160, 200, 240, 255}));
    // The carried value is not capped, so the fade-out starts with 280 - 40 = 240 and also takes
    // seven ticks.
    EXPECT_EQ(alpha, 280);
    applied.clear();
    // Alpha is not reset between the loops: this one starts from the 280 that the fade-in left.
    do {
        tick = FadeOutTick(alpha);
        alpha = tick.alpha;
        applied.push_back(tick.applied);
    } while (!tick.finished);
    EXPECT_EQ(applied, (std::vector<int32_t>{240, 200, 160, 120, 80, 40, 5}));
    EXPECT_EQ(alpha, 0);
    // A fade-out from the middle of a fade-in goes back from where it was.
    EXPECT_EQ(FadeOutTick(120).applied, 80);
    // 45 - 40 leaves 5, and that already ends the fade; the carried value need not reach 0.
    EXPECT_TRUE(FadeOutTick(45).finished);
    EXPECT_EQ(FadeOutTick(45).applied, 5);
}

// The slide of a fade-out is the opposite of the fade-in's for the same direction, so the window
// goes back the way it came. A direction outside 0 to 3, such as 7, gives no movement.
TEST(FadeRules, SlidesMoveOnePixelPerTickInTheDirectionsOfTheTable) {
    struct Case {
        int32_t direction;
        Slide in, out;
    };
    const Case cases[] = {
        {0, {0, 1}, {0, -1}}, {1, {0, -1}, {0, 1}}, {2, {-1, 0}, {1, 0}}, {3, {1, 0}, {-1, 0}}, {7, {0, 0}, {0, 0}}};
    for (const Case& c : cases) {
        EXPECT_EQ(SlideOf(c.direction, true).dx, c.in.dx) << c.direction;
        EXPECT_EQ(SlideOf(c.direction, true).dy, c.in.dy) << c.direction;
        EXPECT_EQ(SlideOf(c.direction, false).dx, c.out.dx) << c.direction;
        EXPECT_EQ(SlideOf(c.direction, false).dy, c.out.dy) << c.direction;
    }
}

// A button that a style does not list answers 2: button 9 in style 1, for instance, or button 1 in
// style 2.
TEST(FadeRules, MessageBoxTables) {
    struct Answer {
        int32_t style, pressed, result;
    };
    const Answer answers[] = {
        {0, 1, 1}, {0, 2, 2}, {0, 0, 2},  {1, 1, 7}, {1, 2, 6}, {1, 3, 2}, {1, 9, 2},
        {2, 2, 7}, {2, 3, 6}, {2, 1, 2},  {3, 2, 4}, {3, 1, 2}, {3, 3, 2},
    };
    // The style is first turned into a layout, and the answer is looked up by that layout and the
    // button pressed.
    for (const Answer& a : answers)
        EXPECT_EQ(MessageBoxAnswer(MessageLayoutOf(a.style).layout, a.pressed), a.result)
            << "style " << a.style << " button " << a.pressed;
    // Styles 0, 1 and 2 show one more button each time; style 3 hides the third again.
    EXPECT_FALSE(MessageLayoutOf(0).button2Visible);
    EXPECT_FALSE(MessageLayoutOf(0).button3Visible);
    EXPECT_TRUE(MessageLayoutOf(1).button2Visible);
    EXPECT_FALSE(MessageLayoutOf(1).button3Visible);
    EXPECT_FALSE(MessageLayoutOf(1).captionButtons);
    EXPECT_TRUE(MessageLayoutOf(2).button3Visible);
    EXPECT_FALSE(MessageLayoutOf(3).button3Visible);
    // The count is the argument divided by 314, plus 1, rounded, so an argument of 0 still gives
    // one line.
    EXPECT_EQ(MessageLines(0), 1);
    EXPECT_EQ(MessageLines(313), 2);   // 313/314 + 1 rounds to 2
    EXPECT_EQ(MessageLines(157), 2);   // 1.5 rounds to even: 2
    // Rounding halves up would give 3 here, so this case pins down the rounding to even.
    EXPECT_EQ(MessageLines(471), 2);   // 2.5 rounds to even: 2
    // 156/314 + 1 is just under 1.5, the last whole argument that still gives one line.
    EXPECT_EQ(MessageLines(156), 1);
}

}  // namespace
