// Where the button puts its picture and caption: the alignment table, the
// cut of a picture larger than the button, the access key's 3 pixels, the
// pressed offsets; and the pictures drawn there (icon, bitmap, mask colour,
// the grey picture of a disabled button).
#include "libs/button/colour_math.h"
#include "libs/button/content_layout.h"
#include "libs/button/style_painters.h"
#include "libs/win32/scoped_handles.h"
#include "tests/button/expected_image.h"

#include <gtest/gtest.h>

#include <olectl.h>

#include <vector>

namespace {

using namespace orbrin;
using veltrane::testing::ColourOf;
using veltrane::testing::DibSurface;
using veltrane::win32::ScopedGdiObject;

// W 120, H 40, caption 50 x 13, picture 16 x 16.
ContentMetrics Metrics(LONG pictureAlign, LONG captionAlign, bool picture = true) {
    // Style, draw state and access key keep the struct's defaults, so the tests that depend on
    // them set them on the returned copy.
    ContentMetrics m;
    m.width = 120;
    m.height = 40;
    m.textWidth = 50;
    m.textHeight = 13;
    m.hasPicture = picture;
    m.pictureWidth = m.pictureHeight = 16;
    m.pictureAlign = pictureAlign;
    m.captionAlign = captionAlign;
    return m;
}

// The numbers follow from the sizes in Metrics. Edges keep a margin of 4: a right edge picture is
// at 120 - 16 - 4 = 100, a bottom one at 40 - 16 - 4 = 20. Centred, picture and caption side by
// side share the spare width: (120 - 50 - 16) / 2 = 27 for the picture, then 27 + 16 + 3 = 46 for
// the caption. The caption's middle, (40 - 13) / 2 = 13.5, comes out as 14.
TEST(ContentLayoutTest, PictureAlignByCaptionAlign) {
    struct Case {
        LONG picture, caption;
        int px, py, cx, cy;
    } cases[] = {
        {epLeftEdge, ecCenterAlign, 4, 12, 43, 14},
        {epLeftOfCaption, ecCenterAlign, 27, 12, 46, 14},
        {epRightEdge, ecCenterAlign, 100, 12, 35, 14},
        {epRightOfCaption, ecCenterAlign, 77, 12, 24, 14},
        {epCenter, ecCenterAlign, 52, 12, 35, 14},
        {epTopEdge, ecCenterAlign, 52, 4, 35, 24},
        {epTopOfCaption, ecCenterAlign, 52, 5, 35, 24},
        {epBottomEdge, ecCenterAlign, 52, 20, 35, 4},
        {epBottomOfCaption, ecCenterAlign, 52, 18, 35, 4},
        {epLeftEdge, ecLeftAlign, 4, 12, 24, 14},
        {epLeftOfCaption, ecLeftAlign, 27, 12, 47, 14},
        {epRightEdge, ecLeftAlign, 100, 12, 4, 14},
        {epRightOfCaption, ecLeftAlign, 54, 12, 4, 14},
        {epCenter, ecLeftAlign, 52, 12, 4, 14},
        {epTopEdge, ecLeftAlign, 52, 4, 4, 24},
        {epLeftEdge, ecRightAlign, 4, 12, 66, 14},
        {epLeftOfCaption, ecRightAlign, 46, 12, 66, 14},
        {epRightEdge, ecRightAlign, 100, 12, 50, 14},
        {epRightOfCaption, ecRightAlign, 77, 12, 24, 14},
        {epCenter, ecRightAlign, 52, 12, 66, 14},
        {epBottomEdge, ecRightAlign, 52, 20, 66, 4},
        {99, ecCenterAlign, 1, 1, 0, 0},  // unknown alignment: the origin, at least 1 for the picture
    };
    for (const Case& c : cases) {
        // The trace adds both alignments to a failure message, since the checks below are shared
        // by all rows.
        SCOPED_TRACE(testing::Message() << "picture " << c.picture << ", caption " << c.caption);
        const ContentPlacement placed = PlaceContent(Metrics(c.picture, c.caption));
        EXPECT_EQ(placed.pictureX, c.px);
        EXPECT_EQ(placed.pictureY, c.py);
        EXPECT_EQ(placed.captionX, c.cx);
        EXPECT_EQ(placed.captionY, c.cy);
        EXPECT_EQ(placed.caption.left, c.cx);
        // The caption rectangle is exactly as wide as the measured text, 50, wherever it is
        // placed.
        EXPECT_EQ(placed.caption.right, c.cx + 50);
    }
}

// The picture alignment passed here is the right edge, which must have no effect when hasPicture
// is false. With a picture, a right aligned caption would stop at 50 to leave it room; without one
// it goes to 120 - 50 - 4 = 66.
TEST(ContentLayoutTest, WithoutAPictureTheCaptionAlignAlonePlacesIt) {
    // The array is indexed by the alignment value itself, so it depends on left, centre and right
    // being 0, 1 and 2. The middle entry is (120 - 50) / 2 = 35.
    const int expected[] = {4, 35, 66};
    for (LONG align : {ecLeftAlign, ecCenterAlign, ecRightAlign}) {
        const ContentPlacement placed = PlaceContent(Metrics(epRightEdge, align, false));
        EXPECT_EQ(placed.captionX, expected[align]);
        EXPECT_EQ(placed.captionY, 14);
        EXPECT_EQ(placed.pictureX, 0);
        EXPECT_EQ(placed.pictureY, 0);
    }
}

TEST(ContentLayoutTest, LargePicturesAreCutAccessKeysShiftAndPressedLooksMove) {
    // The picture exceeds the button both ways and is limited to the button less 4 pixels on each
    // side, 112 x 32. Its Y is 1, the same lower bound as in the unknown alignment row above, and
    // not the (40 - 32) / 2 = 4 that centring the cut height would give.
    ContentMetrics big = Metrics(epLeftOfCaption, ecCenterAlign);
    big.pictureWidth = 200;
    big.pictureHeight = 60;
    const ContentPlacement cut = PlaceContent(big);
    EXPECT_EQ(cut.pictureWidth, 120 - 8);
    EXPECT_EQ(cut.pictureHeight, 40 - 8);
    EXPECT_EQ(cut.pictureX, 4);
    EXPECT_EQ(cut.pictureY, 1);

    ContentMetrics key = Metrics(epLeftOfCaption, ecCenterAlign);
    key.hasAccessKey = true;
    EXPECT_EQ(PlaceContent(key).captionX, 46 + 3);

    // Read each row against the resting place of this layout: picture at 27, 12 and caption at
    // {46, 14, 96, 27}. The first three pressed looks move both by one pixel and the soft toolbar
    // moves nothing. Shadow offset moves the picture by 2 when down, while its caption's top moves
    // by 2 but its bottom by 1, leaving it 12 high. In its normal state it sits up and to the
    // left, the picture by 1 and the caption by 2.
    struct Case {
        LONG style, state;
        int px, py;
        RECT caption;
        bool frameMoved;
    } cases[] = {
        {eFlat, eStateDown, 28, 13, {47, 15, 97, 28}, false},
        {eStandard, eStateDown, 28, 13, {47, 15, 97, 28}, false},
        {eBlueToolbar, eStateDown, 28, 13, {47, 15, 97, 28}, false},
        {eSoftToolbar, eStateDown, 27, 12, {46, 14, 96, 27}, false},
        {eShadowOffset, eStateDown, 29, 14, {47, 16, 97, 28}, false},
        {eShadowOffset, eStateNormal, 26, 11, {44, 12, 94, 25}, false},
        {eFlat, eStateOver, 27, 12, {46, 14, 96, 27}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << ", state " << c.state);
        ContentMetrics m = Metrics(epLeftOfCaption, ecCenterAlign);
        m.style = c.style;
        m.drawState = c.state;
        const ContentPlacement placed = PlaceContent(m);
        EXPECT_EQ(placed.pictureX, c.px);
        EXPECT_EQ(placed.pictureY, c.py);
        // RECT has no comparison operator, so EqualRect compares the four sides and the message
        // prints them.
        EXPECT_TRUE(EqualRect(&placed.caption, &c.caption))
            << placed.caption.left << "," << placed.caption.top << "," << placed.caption.right << ","
            << placed.caption.bottom;
        EXPECT_EQ(placed.captionFrameMoved, c.frameMoved);
    }
    // The frame is not a uniform inflation of the caption {46, 14, 96, 27}: it reaches 2 pixels
    // further left, 1 further right and 1 further down, and shares the top.
    ContentMetrics over = Metrics(epLeftOfCaption, ecCenterAlign);
    const ContentPlacement framed = PlaceContent(over);
    const RECT frame{44, 14, 97, 28};
    EXPECT_TRUE(EqualRect(&framed.captionFrame, &frame));
}

// A 32-bit top-down bitmap filled by a function of (x, y).
template <class Colour>
ScopedGdiObject MakeBitmap(int width, int height, Colour colour) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, so row 0 in memory is the top row and y needs
    // no flipping.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    // The pixel memory belongs to the bitmap and is released with it, so bits must not be used
    // once the returned object is gone.
    ScopedGdiObject bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    auto* pixels = static_cast<uint32_t*>(bits);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const COLORREF c = colour(x, y);
            // A COLORREF has red in its low byte while a 32-bit DIB pixel has blue there, so the
            // channels are swapped: RGB(200, 40, 10) is 0x0A28C8 as a COLORREF and is stored as
            // 0xC8280A. Rows of 32-bit pixels need no padding, so the index is simply y * width +
            // x.
            pixels[y * width + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    }
    return bitmap;
}

// Owns one icon handle and destroys it at the end of its scope. Copying is deleted because two
// owners would destroy the same handle twice; MakeIcon can still return one by value, since the
// result is constructed in place. A null handle is allowed, so the tests assert on get() first.
class IconOwner {
public:
    explicit IconOwner(HICON icon) : icon_(icon) {}
    ~IconOwner() {
        if (icon_) DestroyIcon(icon_);
    }
    IconOwner(const IconOwner&) = delete;
    IconOwner& operator=(const IconOwner&) = delete;
    HICON get() const { return icon_; }

private:
    HICON icon_;
};

constexpr COLORREF kRed = RGB(200, 40, 10);     // grey: (250 / 3) = 83
constexpr COLORREF kBack = RGB(100, 150, 200);  // the button's face
constexpr int kW = 120, kH = 40;

// A 16 x 16 icon: the left half transparent, the right half kRed.
IconOwner MakeIcon() {
    // The transparent half is black on purpose: an icon's colour is combined with the screen by
    // XOR where its mask is set, and only black leaves the background unchanged.
    ScopedGdiObject colour = MakeBitmap(16, 16, [](int x, int) { return x < 8 ? RGB(0, 0, 0) : kRed; });
    std::vector<WORD> maskRows(16);  // one word per row: set bits are transparent
    // In memory this word is the bytes FF 00, and the first byte covers the leftmost eight pixels,
    // so columns 0 to 7 are the transparent ones.
    for (WORD& row : maskRows) row = 0x00FF;  // bit order: the high byte is the first 8 pixels
    ScopedGdiObject mask(CreateBitmap(16, 16, 1, 1, maskRows.data()));
    // CreateIconIndirect copies both bitmaps, so the scoped originals may be freed when this
    // function returns. TRUE asks for an icon rather than a cursor, and the hot spot is then
    // ignored.
    ICONINFO info{TRUE, 0, 0, static_cast<HBITMAP>(mask.get()), static_cast<HBITMAP>(colour.get())};
    return IconOwner(CreateIconIndirect(&info));
}

// Runs one complete redraw with a picture and no caption and returns the pixels. The hovered
// vector look is used because its face is a flat grey that does not come from backColor, so a
// pixel that differs from kOverFill belongs to the picture.
std::unique_ptr<DibSurface> DrawContent(const ButtonPicture& picture, bool enabled, bool useMask = false,
                                        LONG pictureAlign = epLeftOfCaption) {
    auto surface = std::make_unique<DibSurface>(kW, kH, 0);
    ButtonLook look;
    look.style = eVector;
    look.backColor = kBack;
    look.enabled = enabled;
    look.drawState = eStateOver;  // a plain fill of 224,224,224
    ButtonContent content;
    content.picture = picture;
    content.pictureAlign = pictureAlign;
    content.captionAlign = ecCenterAlign;
    content.useMaskColor = useMask;
    content.maskColor = RGB(224, 224, 0);
    SurfaceState state;
    RedrawAll(surface->dc(), kW, kH, look, content, state);
    return surface;
}

constexpr COLORREF kOverFill = RGB(224, 224, 224);

TEST(PicturePaintTest, IconsKeepTheirTransparencyEnabledOrGrey) {
    IconOwner icon = MakeIcon();
    ASSERT_TRUE(icon.get());
    const ButtonPicture picture{icon.get(), PICTYPE_ICON, 16, 16};
    // Empty caption, left of caption: PX = (120 - 16) / 2 = 52, PY = 12.
    const auto enabled = DrawContent(picture, true);
    // The points are given as picture origin plus an offset inside it: column 2 is in the
    // transparent half and column 12 in the red half.
    EXPECT_EQ(ColourOf(enabled->At(52 + 2, 12 + 5)), kOverFill);  // transparent half
    EXPECT_EQ(ColourOf(enabled->At(52 + 12, 12 + 5)), kRed);
    // Row 11 is just above the picture's first row, 12, so this pins its top edge.
    EXPECT_EQ(ColourOf(enabled->At(52 + 12, 11)), kOverFill);
    const auto grey = DrawContent(picture, false);
    EXPECT_EQ(ColourOf(grey->At(52 + 2, 12 + 5)), kOverFill);
    EXPECT_EQ(ColourOf(grey->At(52 + 12, 12 + 5)), RGB(83, 83, 83));
}

// A black and white icon has no colour bitmap of its own: Windows reports its AND and XOR planes
// stacked in one mask bitmap of double height. It therefore differs from the colour icon tested
// above, and its transparency must survive the grey drawing too.
TEST(PicturePaintTest, AMonochromeIconIsGreyWithItsMask) {
    // 16 x 16: the left half transparent (mask set), the right half white
    // (mask clear, colour bits set).
    std::vector<BYTE> andBits(2 * 16), xorBits(2 * 16);
    for (int row = 0; row < 16; ++row) {
        // Each row takes two bytes. AND 1 with XOR 0 leaves the background as it is; AND 0 with
        // XOR 1 gives white.
        andBits[2 * row] = 0xFF, andBits[2 * row + 1] = 0x00;
        xorBits[2 * row] = 0x00, xorBits[2 * row + 1] = 0xFF;
    }
    IconOwner icon(CreateIcon(nullptr, 16, 16, 1, 1, andBits.data(), xorBits.data()));
    ASSERT_TRUE(icon.get());
    const ButtonPicture picture{icon.get(), PICTYPE_ICON, 16, 16};
    const auto grey = DrawContent(picture, false);
    EXPECT_EQ(ColourOf(grey->At(52 + 2, 12 + 5)), kOverFill);
    // White averages to (255 + 255 + 255) / 3 = 255, so greying leaves it white.
    EXPECT_EQ(ColourOf(grey->At(52 + 12, 12 + 5)), RGB(255, 255, 255));
}

TEST(PicturePaintTest, BitmapsAreOpaqueOrMaskedAndGreyWhenDisabled) {
    // The left column in the mask colour.
    ScopedGdiObject bitmap = MakeBitmap(16, 16, [](int x, int) { return x == 0 ? RGB(224, 224, 0) : kRed; });
    const ButtonPicture picture{bitmap.get(), PICTYPE_BITMAP, 16, 16};
    const auto opaque = DrawContent(picture, true);
    EXPECT_EQ(ColourOf(opaque->At(52, 12)), RGB(224, 224, 0));
    EXPECT_EQ(ColourOf(opaque->At(53, 12)), kRed);
    // Only the last argument differs from the opaque drawing: the same column that showed the mask
    // colour now lets the face through.
    const auto masked = DrawContent(picture, true, true);
    EXPECT_EQ(ColourOf(masked->At(52, 12)), kOverFill);
    EXPECT_EQ(ColourOf(masked->At(53, 12)), kRed);
    // Disabled: grey and opaque (a bitmap has no mask), even with the mask colour on.
    const auto grey = DrawContent(picture, false, true);
    // The grey is the truncated mean of the channels: (224 + 224 + 0) / 3 = 149 for the mask
    // column and (200 + 40 + 10) / 3 = 83 for the red.
    EXPECT_EQ(ColourOf(grey->At(52, 12)), RGB(149, 149, 149));
    EXPECT_EQ(ColourOf(grey->At(53, 12)), RGB(83, 83, 83));
}

TEST(PicturePaintTest, ABitmapWiderThanTheButtonIsCutNotScaled) {
    // 200 x 16, a vertical stripe every 10 pixels: cut, the stripes keep their place.
    ScopedGdiObject bitmap = MakeBitmap(200, 16, [](int x, int) { return x % 10 == 0 ? RGB(0, 0, 255) : kRed; });
    const ButtonPicture picture{bitmap.get(), PICTYPE_BITMAP, 200, 16};
    // The left edge alignment gives a fixed start at 4, so bitmap column n lands on surface column
    // 4 + n: the stripes at 0, 10 and 110 are found at 4, 14 and 114. Squeezing 200 columns into
    // 112 would put them 5.6 pixels apart instead.
    const auto drawn = DrawContent(picture, true, false, epLeftEdge);
    // PX 4, PW 120 - 8 = 112: columns 4 .. 115.
    EXPECT_EQ(ColourOf(drawn->At(4, 15)), RGB(0, 0, 255));
    EXPECT_EQ(ColourOf(drawn->At(5, 15)), kRed);
    EXPECT_EQ(ColourOf(drawn->At(14, 15)), RGB(0, 0, 255));
    EXPECT_EQ(ColourOf(drawn->At(114, 15)), RGB(0, 0, 255));
    EXPECT_EQ(ColourOf(drawn->At(115, 15)), kRed);
    // Column 116 is the first one past the cut picture and shows the face again.
    EXPECT_EQ(ColourOf(drawn->At(116, 15)), kOverFill);
}

// The leftmost column holding a caption pixel.
int FirstTextColumn(const DibSurface& surface) {
    // Columns are the outer loop, so the first hit is the leftmost one whatever its row. Faint
    // edge pixels of smoothed text count as well. The test relies on everything except the caption
    // having the flat hover fill.
    for (int x = 0; x < kW; ++x)
        for (int y = 0; y < kH; ++y)
            if (ColourOf(surface.At(x, y)) != kOverFill) return x;
    return -1;
}

TEST(CaptionPaintTest, AnAccessKeyMovesTheCaptionThreePixelsRight) {
    // A negative height asks for the character height rather than the cell height. The font must
    // outlive both drawings, because the content only borrows the handle.
    ScopedGdiObject font(CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma"));
    auto draw = [&](bool accessKey) {
        auto surface = std::make_unique<DibSurface>(kW, kH, 0);
        ButtonLook look;
        look.style = eVector;
        look.drawState = eStateOver;
        ButtonContent content;
        // The caption is the same in both drawings, ampersand included, and only the hasAccessKey
        // flag changes, so the shift can come from nothing else.
        content.caption = L"&Open";
        content.font = static_cast<HFONT>(font.get());
        content.textColor = RGB(0, 0, 0);
        content.hasAccessKey = accessKey;
        SurfaceState state;
        RedrawAll(surface->dc(), kW, kH, look, content, state);
        return surface;
    };
    // The temporary surface lives until the end of the full expression, so it is still valid while
    // it is being scanned.
    const int without = FirstTextColumn(*draw(false));
    const int with = FirstTextColumn(*draw(true));
    // This rules out both -1, no text drawn at all, and 0, a pixel in the outermost column that
    // could not be the start of the caption.
    ASSERT_GT(without, 0);
    EXPECT_EQ(with - without, 3);
}

}  // namespace
