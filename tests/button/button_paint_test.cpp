// The button's looks read back pixel by pixel: colour arithmetic, the
// gradient, the soft toolbar and vector looks in every state against images
// computed from their drawing rules, the window region, the standard
// family's edges and focus rectangle, and the picture and caption layout.
#include "libs/button/colour_math.h"
#include "libs/button/content_layout.h"
#include "libs/button/paint_primitives.h"
#include "libs/button/style_painters.h"
#include "libs/button/window_region.h"
#include "tests/button/expected_image.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace orbrin;
using veltrane::testing::ColourOf;
using veltrane::testing::DibSurface;
using veltrane::testing::Differences;
using veltrane::testing::ExpectedImage;

// An even height: the soft toolbar's one slanted line then has no tie.
constexpr int W = 80;
constexpr int H = 24;

TEST(ColourMathTest, LightenByRoundsTiesToEvenAndClamps) {
    struct Case {
        COLORREF colour;
        float amount;
        COLORREF expected;
    } cases[] = {
        // 0.1 x 255 = 25.5: 100 + 25.5 -> 126, 101 + 25.5 -> 126, 0 + 25.5 -> 26
        {RGB(100, 101, 0), 0.1f, RGB(126, 126, 26)},
        // -25.5: 100 -> 74 (74.5), 101 -> 76 (75.5), 30 -> 4 (4.5)
        {RGB(100, 101, 30), -0.1f, RGB(74, 76, 4)},
        // 0.3 x 255 = 76.5
        {RGB(0, 1, 2), 0.3f, RGB(76, 78, 78)},
        {RGB(250, 240, 200), 0.1f, RGB(255, 255, 226)},
        {RGB(10, 25, 26), -0.1f, RGB(0, 0, 0)},
        {RGB(12, 34, 56), 0.0f, RGB(12, 34, 56)},
    };
    for (const Case& c : cases) {
        // In a failure message the hexadecimal colour reads blue, green, red from left to right.
        EXPECT_EQ(LightenBy(c.colour, c.amount), c.expected) << std::hex << c.colour << " by " << c.amount;
    }
}

TEST(ColourMathTest, MixHalfRoundsTiesToEvenAndToRgbTranslatesSystemColours) {
    // The channel means are 1.5, 2.5 and 3.5, which round to 2, 2 and 4; plain rounding up would
    // give 3 in the middle.
    EXPECT_EQ(MixHalf(RGB(1, 2, 3), RGB(2, 3, 4)), RGB(2, 2, 4));
    EXPECT_EQ(MixHalf(RGB(255, 0, 100), RGB(255, 0, 101)), RGB(255, 0, 100));
    // The high bit marks a system colour and the low byte is its index, here 15, COLOR_BTNFACE. A
    // value without that bit passes through unchanged.
    EXPECT_EQ(ToRgb(0x8000000F), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(ToRgb(0x123456), 0x123456u);
    EXPECT_EQ(ToRgb(0x800000FF), static_cast<COLORREF>(-1));  // no such system colour
}

TEST(PaintGradientTest, EntriesAreIntegerStepsAndASingleLineIsTheMean) {
    // The arguments are position, then width and height, not a second corner. Four rows make n = 3
    // steps, and row i adds the truncated i / 3 of each channel's difference: green goes 0, 20 / 3
    // = 6, 40 / 3 = 13, 20, and blue falls 10, 7, 4, 0. The first and last rows therefore have the
    // exact end colours.
    DibSurface surface(8, 8, 0);
    PaintGradient(surface.dc(), 0, 0, 1, 4, RGB(0, 0, 10), RGB(10, 20, 0), gdVertical);
    const COLORREF column[] = {RGB(0, 0, 10), RGB(3, 6, 7), RGB(6, 13, 4), RGB(10, 20, 0)};
    for (int y = 0; y < 4; ++y) EXPECT_EQ(ColourOf(surface.At(0, y)), column[y]) << y;

    // n = 0: one row (vertical) or one column (horizontal) is the mean, ties to even.
    PaintGradient(surface.dc(), 2, 0, 3, 1, RGB(1, 2, 255), RGB(2, 3, 254), gdVertical);
    for (int x = 2; x < 5; ++x) EXPECT_EQ(ColourOf(surface.At(x, 0)), RGB(2, 2, 254));
    PaintGradient(surface.dc(), 6, 0, 1, 3, RGB(0, 0, 0), RGB(5, 5, 5), gdHorizontal);
    for (int y = 0; y < 3; ++y) EXPECT_EQ(ColourOf(surface.At(6, y)), RGB(2, 2, 2));

    // Diagonals over 3 x 2: n = 3; downward from the top-left, upward from the bottom-left.
    PaintGradient(surface.dc(), 0, 5, 3, 2, RGB(0, 0, 0), RGB(30, 30, 30), gdDownwardDiagonal);
    EXPECT_EQ(ColourOf(surface.At(0, 5)), RGB(0, 0, 0));
    EXPECT_EQ(ColourOf(surface.At(1, 5)), RGB(10, 10, 10));
    EXPECT_EQ(ColourOf(surface.At(2, 6)), RGB(30, 30, 30));
    // The start is now the bottom-left pixel (4, 6), so going up one row counts as a step just as
    // going right does.
    PaintGradient(surface.dc(), 4, 5, 3, 2, RGB(0, 0, 0), RGB(30, 30, 30), gdUpwardDiagonal);
    EXPECT_EQ(ColourOf(surface.At(4, 6)), RGB(0, 0, 0));
    EXPECT_EQ(ColourOf(surface.At(4, 5)), RGB(10, 10, 10));
    EXPECT_EQ(ColourOf(surface.At(6, 5)), RGB(30, 30, 30));

    // Nothing at all for an empty size.
    DibSurface blank(4, 4, 0x00FFFFFF);
    PaintGradient(blank.dc(), 0, 0, 0, 4, 0, 0, gdVertical);
    PaintGradient(blank.dc(), 0, 0, 4, -1, 0, 0, gdVertical);
    EXPECT_EQ(ColourOf(blank.At(0, 0)), 0xFFFFFFu);
}

// One pass of a look on a fresh W x H surface, with no caption or picture.
struct Drawn {
    // The surface is held by pointer so that the result can be returned and kept, and the state is
    // stored beside it because the tests check what the painter left in it as well as the pixels.
    std::unique_ptr<DibSurface> surface;
    SurfaceState state;
    LONG drawState = eStateNormal;
};

// Each call starts from a new surface and state, so no drawing depends on an earlier one. The
// background is set before the redraw, which clears with it. The look is a private copy because a
// painter may change its drawState, and that is read only after RedrawAll; the caller's own look
// stays as it was.
Drawn Draw(ButtonLook look, OLE_COLOR background) {
    Drawn drawn;
    drawn.surface = std::make_unique<DibSurface>(W, H, 0);
    drawn.state.background = background;
    ButtonContent nothing;
    RedrawAll(drawn.surface->dc(), W, H, look, nothing, drawn.state);
    drawn.drawState = look.drawState;
    return drawn;
}

// The four corner pixels lie outside the looks' 3 x 3 round rectangle.
const std::vector<POINT> kCorners = {{0, 0}, {W - 1, 0}, {0, H - 1}, {W - 1, H - 1}};

constexpr COLORREF kSoftBase = RGB(241, 241, 236);  // the look's default BackColor
constexpr COLORREF kAmbient = RGB(212, 208, 200);   // the form's back colour

// The form's colour is deliberately different from the button's own, so a pixel that the look
// leaves to the form can be told from its face.
ButtonLook SoftToolbar() {
    ButtonLook look;
    look.style = eSoftToolbar;
    look.backColor = kSoftBase;
    look.ambientBackColor = kAmbient;
    look.formActive = true;
    return look;
}

COLORREF Soft(float amount) {
    return LightenBy(kSoftBase, amount);
}

// The steps are in painting order and later ones win where they overlap. The frame follows the
// rows and so covers the line just drawn on the last row, and the corner dots come after the
// frame.
ExpectedImage SoftToolbarDown() {
    ExpectedImage e(W, H, Soft(-0.05f));
    e.Row(1, 1, W - 2, Soft(-0.12f));
    e.Row(2, 1, W - 2, Soft(-0.08f));
    e.Row(H - 2, 1, W - 2, Soft(-0.01f));
    e.Row(H - 1, 1, W - 2, Soft(-0.02f));
    e.Frame(0, 0, W, H, Soft(-0.3f));
    e.CornerDots(Soft(-0.1f));
    return e;
}

// The first gradient and the frame are H - 1 high, which leaves the last row outside the button
// body: it takes the darker line from column 1 on, while its first pixel still shows the form's
// colour. The second gradient then replaces the top five rows of the first, so swapping the two
// would lose it.
ExpectedImage SoftToolbarOver() {
    ExpectedImage e(W, H, kAmbient);
    e.VerticalGradient(0, 0, W, H - 1, Soft(0.03f), kSoftBase);
    e.VerticalGradient(0, 0, W, 5, Soft(0.11f), Soft(0.04f));
    e.Column(W - 2, 1, H - 2, Soft(-0.06f));
    e.Row(H - 5, 0, W - 3, Soft(-0.01f));
    e.Row(H - 3, 0, W - 3, Soft(-0.06f));
    e.Row(H - 4, 0, W - 3, Soft(-0.04f));
    e.Row(H - 1, 1, W - 1, Soft(-0.17f));
    // (0, 1) to (1, H - 4): the upper half of the rows in column 0, the lower in column 1.
    for (int y = 1; y < H - 4; ++y) e.Dot(2 * (y - 1) > H - 5 ? 1 : 0, y, Soft(0.04f));
    e.Frame(0, 0, W, H - 1, Soft(-0.15f));
    e.CornerDots(Soft(-0.1f));
    return e;
}

// Lightening by 0.2 adds 51 to each channel, and 241 and 236 both pass 255, so the toggled face is
// plain white. The hover lines are added after the frame and the dots and lie one or two pixels
// inside the edge.
ExpectedImage SoftToolbarToggled(bool over) {
    ExpectedImage e(W, H, Soft(0.2f));
    e.Frame(0, 0, W, H, Soft(-0.3f));
    e.CornerDots(Soft(-0.1f));
    if (over) {
        e.Column(W - 2, 1, H - 2, Soft(-0.04f));
        e.Row(H - 2, 1, W - 2, Soft(-0.07f));
        e.Row(H - 3, 1, W - 2, Soft(-0.04f));
    }
    return e;
}

// The table covers the combinations that compete. A pressed mouse wins over the toggled face, and
// the disabled button looks exactly like the normal one. The region step is expected in those two
// plain cases only, not in hovered, pressed or toggled ones.
TEST(SoftToolbarLookTest, EveryStateMatchesItsRulesToThePixel) {
    struct Case {
        const char* name;
        LONG state;
        bool toggled, over, mouseDown, enabled;
        ExpectedImage expected;
        bool regionStep;
    } cases[] = {
        {"normal", eStateNormal, false, false, false, true, ExpectedImage(W, H, kSoftBase), true},
        {"over", eStateOver, false, true, false, true, SoftToolbarOver(), false},
        {"down", eStateDown, false, true, true, true, SoftToolbarDown(), false},
        {"toggled", eStateNormal, true, false, false, true, SoftToolbarToggled(false), false},
        {"toggled, mouse over", eStateOver, true, true, false, true, SoftToolbarToggled(true), false},
        {"toggled, mouse down", eStateDown, true, true, true, true, SoftToolbarDown(), false},
        {"disabled", eStateNormal, false, false, false, false, ExpectedImage(W, H, kSoftBase), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonLook look = SoftToolbar();
        look.drawState = c.state;
        // Both fields are set together because value counts as toggled on only while the check box
        // mode is on.
        look.checkBoxMode = c.toggled;
        look.value = c.toggled;
        look.mouseIsOver = c.over;
        look.mouseIsDown = c.mouseDown;
        look.enabled = c.enabled;
        const Drawn drawn = Draw(look, kAmbient);
        // Differences returns a description of the pixels that do not match, so an empty string
        // means equal. The corners are passed as exceptions, being outside the rounded shape.
        EXPECT_EQ(Differences(*drawn.surface, c.expected, kCorners), "");
        EXPECT_EQ(drawn.state.regionStepRan, c.regionStep);
        // The look keeps its own toggled face: the state is left as it was.
        EXPECT_EQ(drawn.drawState, c.state);
        // Every pass stores white as ForeColor and clears to the form's colour next time.
        EXPECT_TRUE(drawn.state.foreColorToWhite);
        EXPECT_EQ(drawn.state.background, static_cast<OLE_COLOR>(kAmbient));
    }
}

TEST(SoftToolbarLookTest, TheSurfaceTakesTheFormsColourInTheSamePass) {
    // The surface had another colour: the painter takes the form's and
    // clears with it at once; the over state leaves its bottom corners
    // showing it.
    ButtonLook look = SoftToolbar();
    look.drawState = eStateOver;
    Drawn first = Draw(look, RGB(1, 2, 3));
    EXPECT_EQ(ColourOf(first.surface->At(0, H - 1)), kAmbient);
    EXPECT_EQ(first.state.background, static_cast<OLE_COLOR>(kAmbient));
}

constexpr COLORREF kVectorBase = RGB(230, 226, 220);

// The hovered and pressed faces are fixed greys that do not depend on the back colour, while the
// normal face does. Its corner dots are that colour plus 51 in each channel, which is white here:
// even the lowest, 220, would reach 271.
TEST(VectorLookTest, EveryStateMatchesItsRulesToThePixel) {
    ExpectedImage normal(W, H, kVectorBase);
    normal.CornerDots(LightenBy(kVectorBase, 0.2f));
    struct Case {
        const char* name;
        LONG state;
        bool toggled, enabled;
        ExpectedImage expected;
        LONG stateAfter;
        bool regionStep;
    } cases[] = {
        {"normal", eStateNormal, false, true, normal, eStateNormal, true},
        {"over", eStateOver, false, true, ExpectedImage(W, H, RGB(224, 224, 224)), eStateOver, false},
        {"down", eStateDown, false, true, ExpectedImage(W, H, RGB(192, 192, 192)), eStateDown, false},
        // Toggled on draws the down look and leaves the state down.
        {"toggled", eStateNormal, true, true, ExpectedImage(W, H, RGB(192, 192, 192)), eStateDown, false},
        {"disabled", eStateNormal, false, false, normal, eStateNormal, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonLook look;
        look.style = eVector;
        look.backColor = kVectorBase;
        look.drawState = c.state;
        look.checkBoxMode = c.toggled;
        look.value = c.toggled;
        look.enabled = c.enabled;
        look.focused = true;  // no focus rectangle in any state
        look.showFocusRect = true;
        look.formActive = true;
        const Drawn drawn = Draw(look, kAmbient);
        EXPECT_EQ(Differences(*drawn.surface, c.expected, kCorners), "");
        // Unlike the soft toolbar, this look reports its toggled state by changing drawState
        // itself, so the value is compared with what the pass left behind and not with what went
        // in.
        EXPECT_EQ(drawn.drawState, c.stateAfter);
        EXPECT_EQ(drawn.state.regionStepRan, c.regionStep);
        EXPECT_FALSE(drawn.state.foreColorToWhite);
    }
}

TEST(WindowRegionTest, RoundedLooksCutTheCornersAndTheStandardFamilyIsARectangle) {
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, W, H, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    for (LONG style : {eSoftToolbar, eVector, eClassicGradient, eBlueToolbar}) {
        SCOPED_TRACE(style);
        ApplyWindowRegion(window, style, W, H);
        // GetWindowRgn copies into a region that must already exist, so an empty one is created
        // first. The window keeps its own region; this copy belongs to the test and is freed at
        // the end of each turn of the loop.
        veltrane::win32::ScopedGdiObject region(CreateRectRgn(0, 0, 0, 0));
        ASSERT_NE(GetWindowRgn(window, static_cast<HRGN>(region.get())), ERROR);
        const HRGN rgn = static_cast<HRGN>(region.get());
        for (POINT corner : kCorners) EXPECT_FALSE(PtInRegion(rgn, corner.x, corner.y)) << corner.x << "," << corner.y;
        // (1, 0) and (0, 1) touch the corner pixel and must be inside, so exactly one pixel is cut
        // at that corner and not a larger curve.
        for (POINT inside : std::vector<POINT>{{1, 1}, {W - 2, H - 2}, {1, 0}, {0, 1}, {W - 1, H - 2}, {W / 2, H / 2}}) {
            EXPECT_TRUE(PtInRegion(rgn, inside.x, inside.y)) << inside.x << "," << inside.y;
        }
    }
    for (LONG style : {eStandard, eFlat, eShadowOffset}) {
        // These styles are tested on the built region directly, without putting it on a window.
        veltrane::win32::ScopedGdiObject region = BuildWindowRegion(style, W, H);
        const HRGN rgn = static_cast<HRGN>(region.get());
        EXPECT_TRUE(PtInRegion(rgn, 0, 0));
        EXPECT_TRUE(PtInRegion(rgn, W - 1, H - 1));
        // The right side of a region is exclusive, so W - 1 is the last column inside and W is
        // already out.
        EXPECT_FALSE(PtInRegion(rgn, W, H - 1));
    }
    DestroyWindow(window);
}

constexpr COLORREF kFace = RGB(200, 200, 200);

// The focus rectangle is allowed and the form is active, but focused keeps its default. The focus
// cases then only need to switch that one field on.
ButtonLook Standard(LONG style, LONG state) {
    ButtonLook look;
    look.style = style;
    look.drawState = state;
    look.backColor = kFace;
    look.formActive = true;
    look.showFocusRect = true;
    return look;
}

COLORREF Sys(int index) {
    return GetSysColor(index);
}

// The dotted focus rectangle changes some pixels of row y between x1 and x2.
bool DottedRow(const DibSurface& surface, int y, int x1, int x2, COLORREF fill) {
    for (int x = x1; x < x2; ++x)
        if (ColourOf(surface.At(x, y)) != fill) return true;
    return false;
}

TEST(StandardFamilyTest, EdgesFramesAndTheFocusRectangle) {
    {
        SCOPED_TRACE("eStandard normal: raised edge");
        const Drawn d = Draw(Standard(eStandard, eStateNormal), kFace);
        // Row 5 is well away from the corners, where the edges meet. The raised edge is two pixels
        // wide on each side, so columns 0 and 1 and their counterparts on the right have four
        // different system colours.
        EXPECT_EQ(ColourOf(d.surface->At(0, 5)), Sys(COLOR_3DLIGHT));
        EXPECT_EQ(ColourOf(d.surface->At(1, 5)), Sys(COLOR_3DHIGHLIGHT));
        EXPECT_EQ(ColourOf(d.surface->At(W - 1, 5)), Sys(COLOR_3DDKSHADOW));
        EXPECT_EQ(ColourOf(d.surface->At(W - 2, 5)), Sys(COLOR_3DSHADOW));
        EXPECT_EQ(ColourOf(d.surface->At(5, 5)), kFace);
        EXPECT_TRUE(d.state.regionStepRan);
    }
    {
        SCOPED_TRACE("eFlat normal: raised inner border only");
        const Drawn d = Draw(Standard(eFlat, eStateNormal), kFace);
        EXPECT_EQ(ColourOf(d.surface->At(0, 5)), Sys(COLOR_3DHIGHLIGHT));
        EXPECT_EQ(ColourOf(d.surface->At(W - 1, 5)), Sys(COLOR_3DSHADOW));
        // Column 1 already has the face colour, which shows that this edge is one pixel wide and
        // not two.
        EXPECT_EQ(ColourOf(d.surface->At(1, 5)), kFace);
    }
    {
        SCOPED_TRACE("eFlatHover normal: no edge");
        const Drawn d = Draw(Standard(eFlatHover, eStateNormal), kFace);
        EXPECT_EQ(ColourOf(d.surface->At(0, 0)), kFace);
        EXPECT_EQ(ColourOf(d.surface->At(W - 1, H - 1)), kFace);
    }
    {
        SCOPED_TRACE("eStandard down: two frames");
        const Drawn d = Draw(Standard(eStandard, eStateDown), kFace);
        EXPECT_EQ(ColourOf(d.surface->At(0, 5)), 0u);
        EXPECT_EQ(ColourOf(d.surface->At(1, 5)), RGB(172, 168, 153));
        EXPECT_EQ(ColourOf(d.surface->At(W - 2, H - 2)), RGB(172, 168, 153));
        // The pressed look has a black outer frame and a fixed grey inner one, so the face starts
        // at column 2.
        EXPECT_EQ(ColourOf(d.surface->At(2, 5)), kFace);
    }
    {
        SCOPED_TRACE("eFlat down: white frame, shadow on top and left");
        const Drawn d = Draw(Standard(eFlat, eStateDown), kFace);
        EXPECT_EQ(ColourOf(d.surface->At(0, 5)), Sys(COLOR_BTNSHADOW));
        EXPECT_EQ(ColourOf(d.surface->At(5, 0)), Sys(COLOR_BTNSHADOW));
        EXPECT_EQ(ColourOf(d.surface->At(W - 1, 5)), 0xFFFFFFu);
        EXPECT_EQ(ColourOf(d.surface->At(5, H - 1)), 0xFFFFFFu);
    }
    {
        SCOPED_TRACE("eStandard focused: focus rectangle inset 4, default frame");
        ButtonLook look = Standard(eStandard, eStateNormal);
        look.focused = true;
        const Drawn d = Draw(look, kFace);
        // An inset of 4 puts the rectangle's top on row 4 and its bottom on row H - 5 = 19. Row 5,
        // looked at between the vertical sides, must be untouched, so the line is one pixel thick.
        EXPECT_TRUE(DottedRow(*d.surface, 4, 4, W - 4, kFace));
        EXPECT_TRUE(DottedRow(*d.surface, H - 5, 4, W - 4, kFace));
        EXPECT_FALSE(DottedRow(*d.surface, 5, 5, W - 5, kFace));
        // The default frame replaces the raised edge on the right: black instead of the dark
        // shadow, and the workspace colour instead of the shadow inside it.
        EXPECT_EQ(ColourOf(d.surface->At(W - 1, 5)), 0u);
        EXPECT_EQ(ColourOf(d.surface->At(W - 2, 5)), Sys(COLOR_APPWORKSPACE));
        // Not while the form is inactive; the default frame stays.
        look.formActive = false;
        const Drawn inactive = Draw(look, kFace);
        EXPECT_FALSE(DottedRow(*inactive.surface, 4, 4, W - 4, kFace));
        EXPECT_EQ(ColourOf(inactive.surface->At(W - 1, 5)), 0u);
    }
    {
        SCOPED_TRACE("eFlat focused: inset 3, no default frame");
        ButtonLook look = Standard(eFlat, eStateNormal);
        look.focused = true;
        const Drawn d = Draw(look, kFace);
        EXPECT_TRUE(DottedRow(*d.surface, 3, 3, W - 3, kFace));
        EXPECT_FALSE(DottedRow(*d.surface, 4, 4, W - 4, kFace));
        // The right side still has the shadow of the normal flat edge, which is how the missing
        // default frame is seen.
        EXPECT_EQ(ColourOf(d.surface->At(W - 1, 5)), Sys(COLOR_3DSHADOW));
    }
    {
        SCOPED_TRACE("toggled on: eStandard sunken and lightened, eFlat the down look");
        ButtonLook look = Standard(eStandard, eStateNormal);
        look.checkBoxMode = look.value = true;
        const Drawn d = Draw(look, kFace);
        // 0.02 x 255 = 5.1, so the face of 200 becomes 205 in every channel.
        EXPECT_EQ(ColourOf(d.surface->At(5, 5)), LightenBy(kFace, 0.02f));
        EXPECT_EQ(ColourOf(d.surface->At(0, 5)), Sys(COLOR_3DSHADOW));
        // The standard look draws its toggled face itself and leaves the state normal. The flat
        // look below instead goes over to the down state, which the caller can see afterwards.
        EXPECT_EQ(d.drawState, eStateNormal);
        ButtonLook flat = Standard(eFlat, eStateNormal);
        flat.checkBoxMode = flat.value = true;
        const Drawn f = Draw(flat, kFace);
        EXPECT_EQ(f.drawState, eStateDown);
        // Every pixel is the down look's: the sunken edge and the lightened
        // face of the standard look would differ at the frame and the centre.
        const Drawn down = Draw(Standard(eFlat, eStateDown), kFace);
        int differing = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (ColourOf(f.surface->At(x, y)) != ColourOf(down.surface->At(x, y))) ++differing;
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(ColourOf(f.surface->At(W / 2, H / 2)), kFace);
    }
}

// The surface is cleared to an unusual dark colour, so anything the look painted would stand out.
// No corners are excepted here: the whole surface has to have the cleared colour.
TEST(PlasticLookTest, HoveredOrPressedShowsOnlyTheClearedSurface) {
    for (LONG state : {eStateOver, eStateDown}) {
        ButtonLook look;
        look.style = ePlastic;
        look.drawState = state;
        const Drawn d = Draw(look, RGB(9, 8, 7));
        EXPECT_EQ(Differences(*d.surface, ExpectedImage(W, H, RGB(9, 8, 7))), "");
    }
}

// Whether a focused button on an active form looks different from an
// unfocused one: the focus rectangle (and for some looks the focus colours).
bool FocusChangesTheLook(LONG style, bool showFocusRect, bool formActive = true) {
    // Draws the same look twice, changing only focused in between, and stops at the first pixel
    // that differs. Draw works on a copy, so a state changed by the first pass cannot leak into
    // the second.
    ButtonLook look;
    look.style = style;
    look.backColor = RGB(200, 200, 200);
    look.showFocusRect = showFocusRect;
    look.formActive = formActive;
    const Drawn plain = Draw(look, kAmbient);
    look.focused = true;
    const Drawn focused = Draw(look, kAmbient);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (plain.surface->At(x, y) != focused.surface->At(x, y)) return true;
    return false;
}

// The pairs separate the reasons for a change. The standard look still changes with ShowFocusRect
// off because of its default frame, while the flat and shadow offset looks then show nothing. For
// the looks that never show focus, ShowFocusRect is on, so it cannot be the reason they stay the
// same.
TEST(FocusLookTest, EachLookShowsFocusByItsRule) {
    struct Case {
        LONG style;
        bool showFocusRect;
        bool changes;
    } cases[] = {
        {eStandard, true, true},          {eStandard, false, true},  // the default frame stays
        {eFlat, true, true},              {eFlat, false, false},
        {eClassicGradient, false, true},  // its focus colours
        {eGlassBlue, false, true},        // its rectangle whatever ShowFocusRect says
        {eShadowOffset, true, true},      {eShadowOffset, false, false},
        {eSoftToolbar, true, false},      {eVector, true, false},
        {eBlueToolbar, true, false},      {eFlatBlueToolbar, true, false},
        {eGelButton, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FocusChangesTheLook(c.style, c.showFocusRect), c.changes)
            << "style " << c.style << ", ShowFocusRect " << c.showFocusRect;
    }
    // An inactive form shows no focus rectangle.
    EXPECT_FALSE(FocusChangesTheLook(eFlat, true, false));
    // Glass blue ignores ShowFocusRect but not the form: with the form inactive, even this look is
    // the same with and without focus.
    EXPECT_FALSE(FocusChangesTheLook(eGlassBlue, true, false));
}

}  // namespace
