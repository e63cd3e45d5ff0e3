// The blend rules of the drawing canvas, checked pixel by pixel on small
// surfaces: translucent fills over opaque and transparent pixels, pictures
// scaled and faded with their own transparency, turned pictures, lines.
#include "outside/paintcanvas/pixel_surface.h"

#include <gtest/gtest.h>

#include <vector>

using namespace veltrane::paint;

namespace {

// Blue is in the lowest byte and alpha in the highest. The arguments run blue, green, red, while
// Rgba in the fills runs red, green, blue, so the same colour is written in opposite orders in the
// two.
constexpr uint32_t Bgra(uint32_t b, uint32_t g, uint32_t r, uint32_t a) { return b | (g << 8) | (r << 16) | (a << 24); }

// Owns the pixels and gives the drawing code a view of them. The view holds a pointer into the
// vector, so a copy of this struct would still draw into the first one's pixels. The last number
// of the view is the distance between rows in pixels, here equal to the width.
struct TestSurface {
    TestSurface(int width, int height, uint32_t fill) : pixels(static_cast<size_t>(width) * height, fill) {
        surface = {pixels.data(), width, height, width};
    }
    uint32_t At(int x, int y) const { return surface.At(x, y); }
    std::vector<uint32_t> pixels;
    PixelSurface surface;
};

// The colour bytes must already be multiplied by alpha: half-transparent white is 128 in all four
// bytes, not 255 with an alpha of 128.
Picture SolidPicture(int width, int height, uint32_t premultiplied) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<size_t>(width) * height, premultiplied);
    return picture;
}

// Shift 0 gives blue, 8 green, 16 red and 24 alpha.
int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

}  // namespace

TEST(PixelBlend, FillOverOpaqueBackgroundMixesByAlpha) {
    struct Case {
        // Unlike picture pixels, a fill colour is not premultiplied: red 255 at alpha 128 is
        // passed as it is, and the blend makes it 255 * 128 / 255 = 128.
        Rgba colour;
        uint32_t background;
        uint32_t expected;
    };
    const Case cases[] = {
        {{255, 255, 255, 255}, Bgra(0, 0, 0, 255), Bgra(255, 255, 255, 255)},   // opaque replaces
        {{0, 0, 0, 0}, Bgra(10, 20, 30, 255), Bgra(10, 20, 30, 255)},           // invisible keeps
        {{0, 0, 0, 40}, Bgra(200, 200, 200, 255), Bgra(169, 169, 169, 255)},    // black at 40: 200 * 215 / 255
        {{255, 0, 0, 128}, Bgra(0, 0, 0, 255), Bgra(0, 0, 128, 255)},           // half red over black
        {{35, 179, 28, 255}, Bgra(1, 2, 3, 255), Bgra(28, 179, 35, 255)},       // the colour bytes in RGB order
    };
    for (const Case& c : cases) {
        TestSurface target(3, 3, c.background);
        FillRectAlpha(target.surface, c.colour, 0, 0, 3, 3);
        EXPECT_EQ(target.At(1, 1), c.expected) << std::hex << c.background;
    }
}

TEST(PixelBlend, FillOnTransparentSurfaceGivesPremultipliedPixel) {
    // A layered window's surface starts transparent: the fill's own
    // opacity becomes the pixel's alpha.
    TestSurface target(2, 2, 0);
    FillRectAlpha(target.surface, {255, 255, 255, 51}, 0, 0, 2, 2);
    EXPECT_EQ(target.At(0, 0), Bgra(51, 51, 51, 51));
}

TEST(PixelBlend, FillTouchesExactlyItsRectangleAndClipsAtTheEdges) {
    TestSurface target(6, 5, Bgra(0, 0, 0, 255));
    FillRectAlpha(target.surface, {255, 255, 255, 255}, 4, 3, 10, 10);  // runs off the right and bottom
    FillRectAlpha(target.surface, {255, 255, 255, 255}, -5, -5, 6, 6);  // only (0, 0) inside
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            const bool inside = (x >= 4 && y >= 3) || (x == 0 && y == 0);
            EXPECT_EQ(target.At(x, y), inside ? Bgra(255, 255, 255, 255) : Bgra(0, 0, 0, 255)) << x << "," << y;
        }
    }
}

TEST(PixelBlend, FillWithHugeOrNegativeSizesDoesNothingOutsideTheSurface) {
    TestSurface target(4, 4, Bgra(9, 9, 9, 255));
    // In 32 bits, left plus width would wrap to -17 and put the right edge before the left one.
    // The rectangle begins far beyond the surface, so nothing may change.
    FillRectAlpha(target.surface, {255, 0, 0, 255}, 0x7FFFFFF0, 0x7FFFFFF0, 0x7FFFFFFF, 0x7FFFFFFF);
    // A negative width paints nothing; it is not taken as a rectangle reaching to the left.
    FillRectAlpha(target.surface, {255, 0, 0, 255}, 0, 0, -3, 4);
    for (uint32_t pixel : target.pixels) EXPECT_EQ(pixel, Bgra(9, 9, 9, 255));
}

TEST(PixelBlend, RepeatedTranslucentFillsDarkenStepByStep) {
    TestSurface target(1, 1, Bgra(255, 255, 255, 255));
    int previous = 255;
    for (int step = 0; step < 5; ++step) {
        // Black at 20 keeps 235 / 255 of what is there: 255 goes to 235, then to about 217. The
        // value has to fall at each step, so rounding must not stall it, while alpha stays at 255.
        FillRectAlpha(target.surface, {0, 0, 0, 20}, 0, 0, 1, 1);
        const int now = Channel(target.At(0, 0), 0);
        EXPECT_LT(now, previous);
        EXPECT_EQ(Channel(target.At(0, 0), 24), 255);
        previous = now;
    }
}

TEST(PixelPicture, OpaquePictureScalesIntoItsRectangleOnly) {
    TestSurface target(10, 10, Bgra(0, 0, 0, 255));
    // Stretches four columns to five, columns 2 to 6. The outermost pixels must be full green:
    // mixing in anything from beyond the picture's edge would darken them.
    DrawPicture(target.surface, SolidPicture(4, 4, Bgra(0, 255, 0, 255)), 2, 3, 5, 4, 255, 0);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 2 && x < 7 && y >= 3 && y < 7;
            EXPECT_EQ(target.At(x, y), inside ? Bgra(0, 255, 0, 255) : Bgra(0, 0, 0, 255)) << x << "," << y;
        }
    }
}

TEST(PixelPicture, PictureAlphaMultipliesItsOwnTransparency) {
    struct Case {
        uint32_t picturePixel;  // premultiplied
        uint8_t alpha;
        uint32_t expected;      // over opaque black
    };
    // Black adds no colour of its own, so the expected bytes are the picture's bytes times alpha /
    // 255: 128 * 128 / 255 = 64.25, so 64. The surface stays opaque, since what the picture leaves
    // uncovered is filled by the opaque background.
    const Case cases[] = {
        {Bgra(255, 255, 255, 255), 255, Bgra(255, 255, 255, 255)},
        {Bgra(255, 255, 255, 255), 0, Bgra(0, 0, 0, 255)},
        {Bgra(255, 255, 255, 255), 102, Bgra(102, 102, 102, 255)},  // 40 % opaque
        {Bgra(128, 128, 128, 128), 255, Bgra(128, 128, 128, 255)},  // half-transparent white
        {Bgra(128, 128, 128, 128), 128, Bgra(64, 64, 64, 255)},     // both halves
        {Bgra(0, 0, 0, 0), 255, Bgra(0, 0, 0, 255)},                // transparent pixel keeps
    };
    for (const Case& c : cases) {
        TestSurface target(4, 4, Bgra(0, 0, 0, 255));
        DrawPicture(target.surface, SolidPicture(8, 8, c.picturePixel), 0, 0, 4, 4, c.alpha, 0);
        EXPECT_EQ(target.At(2, 2), c.expected) << std::hex << c.picturePixel << " alpha " << std::dec << int(c.alpha);
    }
}

TEST(PixelPicture, ShrinkingAveragesTheCoveredPixels) {
    // A 2 x 1 picture, white and black, drawn into one pixel: grey.
    Picture picture;
    picture.width = 2;
    picture.height = 1;
    picture.pixels = {Bgra(255, 255, 255, 255), Bgra(0, 0, 0, 255)};
    TestSurface target(1, 1, Bgra(0, 0, 255, 255));
    DrawPicture(target.surface, picture, 0, 0, 1, 1, 255, 0);
    // The exact mean is 127.5, so both 127 and 128 are accepted. The target started with blue 0
    // and red 255; finding the same grey in both shows that the old red is gone.
    EXPECT_NEAR(Channel(target.At(0, 0), 0), 128, 1);
    EXPECT_NEAR(Channel(target.At(0, 0), 16), 128, 1);
}

TEST(PixelPicture, HalfTurnPutsTheLeftHalfOnTheRight) {
    // Left half red, right half blue; turned by 180 degrees about the centre.
    Picture picture;
    picture.width = 8;
    picture.height = 8;
    for (int y = 0; y < 8; ++y) {
        // Pixels are appended row by row from the top, the order in which the picture is read.
        for (int x = 0; x < 8; ++x) picture.pixels.push_back(x < 4 ? Bgra(0, 0, 255, 255) : Bgra(255, 0, 0, 255));
    }
    TestSurface upright(8, 8, Bgra(0, 0, 0, 255)), turned(8, 8, Bgra(0, 0, 0, 255));
    DrawPicture(upright.surface, picture, 0, 0, 8, 8, 255, 0);
    DrawPicture(turned.surface, picture, 0, 0, 8, 8, 255, 180);
    EXPECT_EQ(upright.At(1, 4), Bgra(0, 0, 255, 255));
    // A half turn takes column 1 to column 6 of 8. Both checked columns lie away from the border
    // between 3 and 4, where the two colours could mix.
    EXPECT_EQ(turned.At(1, 4), Bgra(255, 0, 0, 255));
    EXPECT_EQ(turned.At(6, 4), Bgra(0, 0, 255, 255));
}

TEST(PixelPicture, QuarterTurnReachesOutsideTheRectangleOfAWidePicture) {
    TestSurface target(20, 20, Bgra(0, 0, 0, 255));
    // Upright, the picture covers columns 5 to 14 and rows 9 and 10, with its centre at (10, 10).
    // Turned, it covers columns 9 and 10 and rows 5 to 14, which takes in (10, 6) and gives up (6,
    // 10).
    DrawPicture(target.surface, SolidPicture(10, 2, Bgra(255, 255, 255, 255)), 5, 9, 10, 2, 255, 90);
    EXPECT_EQ(target.At(10, 6), Bgra(255, 255, 255, 255));  // above the upright rectangle
    EXPECT_EQ(target.At(6, 10), Bgra(0, 0, 0, 255));        // left end of the upright picture, now empty
}

TEST(PixelPicture, HugeOrFarAwayRectanglesAreClippedWithoutOverflow) {
    TestSurface target(4, 4, Bgra(1, 2, 3, 255));
    const Picture picture = SolidPicture(2, 2, Bgra(255, 255, 255, 255));
    // Left plus width does not fit in an int, and the 45 degree turn spreads the corners further
    // still.
    DrawPicture(target.surface, picture, 0x7FFFFFF0, 0x7FFFFFF0, 0x7FFFFFFF, 0x7FFFFFFF, 255, 45);
    // This one ends exactly at 0. The right edge is not part of the rectangle, so column 0 stays
    // as it was.
    DrawPicture(target.surface, picture, -0x7FFFFFFF, 0, 0x7FFFFFFF, 0x7FFFFFFF, 255, 0);
    EXPECT_EQ(target.At(0, 0), Bgra(1, 2, 3, 255));
}

TEST(PixelPicture, EmptyPictureOrRectangleDrawsNothing) {
    TestSurface target(4, 4, Bgra(1, 2, 3, 255));
    // A picture without pixels has nothing to sample, and a rectangle of width 0 has nothing to
    // paint.
    DrawPicture(target.surface, Picture{}, 0, 0, 4, 4, 255, 0);
    DrawPicture(target.surface, SolidPicture(2, 2, Bgra(255, 255, 255, 255)), 0, 0, 0, 4, 255, 0);
    for (uint32_t pixel : target.pixels) EXPECT_EQ(pixel, Bgra(1, 2, 3, 255));
}

TEST(PixelLine, StraightLinesCoverBothEndsInclusive) {
    TestSurface target(8, 8, Bgra(0, 0, 0, 255));
    // Columns 1 to 6 make six pixels: the end point is painted too, unlike with GDI's LineTo. The
    // second line runs from the larger row to the smaller, so the order of the ends must not
    // matter.
    DrawLine(target.surface, {255, 255, 255, 255}, 1.0f, 1, 2, 6, 2);  // horizontal
    DrawLine(target.surface, {255, 255, 255, 255}, 1.0f, 7, 7, 7, 4);  // vertical, upwards
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool on = (y == 2 && x >= 1 && x <= 6) || (x == 7 && y >= 4);
            EXPECT_EQ(target.At(x, y), on ? Bgra(255, 255, 255, 255) : Bgra(0, 0, 0, 255)) << x << "," << y;
        }
    }
}

TEST(PixelLine, TranslucentLineHasOneEvenTone) {
    TestSurface target(10, 10, Bgra(0, 0, 0, 255));
    DrawLine(target.surface, {255, 255, 255, 100}, 1.0f, 0, 0, 9, 9);
    // A pixel blended twice would show 100 + 100 * 155 / 255, about 161, so the line has to touch
    // each one once. The black pixel at (1, 0) shows that the edges are not smoothed.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(target.At(i, i), Bgra(100, 100, 100, 255)) << i;
    EXPECT_EQ(target.At(1, 0), Bgra(0, 0, 0, 255));
}

TEST(PixelLine, WideLineAndLinesOffTheSurface) {
    TestSurface target(6, 6, Bgra(0, 0, 0, 255));
    // A width of 3 is centred on row 3 and covers rows 2 to 4.
    DrawLine(target.surface, {255, 255, 255, 255}, 3.0f, 0, 3, 5, 3);
    EXPECT_EQ(target.At(2, 2), Bgra(255, 255, 255, 255));
    EXPECT_EQ(target.At(2, 4), Bgra(255, 255, 255, 255));
    EXPECT_EQ(target.At(2, 0), Bgra(0, 0, 0, 255));
    // Far outside, and absurdly long: nothing drawn, and it returns.
    DrawLine(target.surface, {255, 0, 0, 255}, 1.0f, -100, -100, -50, -50);
    // The ends are 4000000000 apart, more than an int holds, and walking that far pixel by pixel
    // would take very long. It runs along row 0, so the check below looks at row 5.
    DrawLine(target.surface, {255, 0, 0, 255}, 1.0f, -2000000000, 0, 2000000000, 0);
    DrawLine(target.surface, {255, 0, 0, 255}, 64.0f, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF - 3, 0x7FFFFFFF);
    EXPECT_EQ(target.At(0, 5), Bgra(0, 0, 0, 255));
}
