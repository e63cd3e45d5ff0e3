// ModVFX: the backdrop's layer bitmap read back (GetDIBits) and as the X
// server holds it (xwd of the window), the constant alpha of a content
// window, the clamping of UpdateLayer and the lifetime of the layer bitmap.
#include "libs/vfxform/frm_bg.h"
#include "libs/vfxform/layer_geometry.h"
#include "libs/vfxform/mod_vfx.h"
#include "libs/win32/message_pump.h"
#include "outside/paintcanvas/pixel_surface.h"
#include "tests/common/com_test_support.h"
#include "tests/vfxform/x_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace veltrane;
namespace vt = veltrane::testing;
using namespace veltrane::vfx;

// Three different channel values, so that a swap of red and blue would show in the comparisons.
constexpr ShadowColour kShadow{4, 32, 68};

// Holds one hidden 110 by 60 backdrop, a canvas and the layer state that the tests pass to the
// drawing functions. The members are destroyed in reverse order, so the canvas is released before
// its library is unregistered, and the COM apartment ends last.
class ModVfxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The registration is checked first because creating the canvas depends on it. A failed
        // assertion here keeps the test body from running.
        ASSERT_HRESULT_SUCCEEDED(graph.registration());
        ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(CLSID_PaintCanvas, nullptr, CLSCTX_INPROC_SERVER, IID__PaintCanvas,
                                                  canvas.PutVoid()));
        forms::FormOptions options;
        options.style = WS_POPUP;
        options.exStyle = WS_EX_TOOLWINDOW;
        options.position = POINT{200, 150};
        // The form is loaded but not shown. Its size is repeated as a constant in ReadLayer and in
        // the tests, so a change here must be made there too.
        ASSERT_TRUE(backdrop.Load(L"", 110, 60, options));
    }

    // The layer bitmap's pixels, top row first (0xAARRGGBB, premultiplied).
    std::vector<uint32_t> ReadLayer() {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = 110;
        // Negative for rows from the top down, which lets the result be compared directly with the
        // vector that Reference builds.
        info.bmiHeader.biHeight = -60;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        std::vector<uint32_t> pixels(110 * 60);
        const int rows = GetDIBits(layer.dc.get(), static_cast<HBITMAP>(layer.bitmap.get()), 0, 60, pixels.data(),
                                   &info, DIB_RGB_COLORS);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(rows, 60);
        return pixels;
    }

    vt::ComApartment apartment;
    vt::RegisteredLibrary graph{vt::StagedLibrary(L"Libraries\\Graph.dll")};
    comkit::ComPtr<_PaintCanvas> canvas;
    FrmBG backdrop{nullptr};
    LayerBitmap layer;
    BLENDFUNCTION blend{};
};

// The reference image: the shadow and frame composed by the drawing rules.
std::vector<uint32_t> Reference(int W, int H) {
    // Starts fully transparent. The shadow rectangles are blended in first and the opaque frame
    // lines are drawn over them, so the order matters where both touch a pixel.
    std::vector<uint32_t> pixels(static_cast<size_t>(W) * H, 0);
    paint::PixelSurface surface{pixels.data(), W, H, W};
    for (const ShadowRect& r : ShadowRects(W, H))
        paint::FillRectAlpha(surface, {kShadow.red, kShadow.green, kShadow.blue, r.alpha}, r.x, r.y, r.width, r.height);
    for (const FrameLine& l : FrameLines(W, H))
        paint::DrawLine(surface, {kShadow.red, kShadow.green, kShadow.blue, 255}, 1.0f, l.x1, l.y1, l.x2, l.y2);
    return pixels;
}

// Compares the whole bitmap with the reference, then checks some pixels on their own, so that an
// error shared by the drawing and the reference still has a chance to be seen.
TEST_F(ModVfxTest, LayerBitmapHoldsTheShadowAndFrame) {
    LONG alpha = 255;
    DrawLayeredWindow(&backdrop, canvas.Get(), kShadow, alpha, layer, blend);
    ASSERT_FALSE(layer.Empty());
    const std::vector<uint32_t> pixels = ReadLayer();
    // Picks the top byte of the pixel at y * 110 + x. For (50, 4) that is index 490.
    auto alphaAt = [&](int x, int y) { return static_cast<int>(pixels[static_cast<size_t>(y) * 110 + x] >> 24); };
    EXPECT_EQ(pixels, Reference(110, 60));
    // The top-left corner: nested squares, one more layer per ring.
    EXPECT_EQ(alphaAt(0, 0), 5);
    // Going inwards along the diagonal, the alpha must rise strictly at each step until the frame
    // is reached at (4, 4).
    EXPECT_GT(alphaAt(1, 1), alphaAt(0, 0));
    EXPECT_GT(alphaAt(2, 2), alphaAt(1, 1));
    EXPECT_GT(alphaAt(3, 3), alphaAt(2, 2));
    // Two alphas can add up to 510 only if both are 255, so one sum checks opposite sides of the
    // frame. The frame runs from 4 to 105 across and from 4 to 55 down, leaving four shadow pixels
    // outside it on each side.
    for (int x = 4; x <= 105; ++x) EXPECT_EQ(alphaAt(x, 4) + alphaAt(x, 55), 510) << x;
    for (int y = 4; y <= 55; ++y) EXPECT_EQ(alphaAt(4, y) + alphaAt(105, y), 510) << y;
    EXPECT_EQ(pixels[4 * 110 + 50], 0xFF042044u);  // the frame colour (red 4, green 32, blue 68), opaque
    // Near the middle, inside the frame, the layer stays fully transparent.
    EXPECT_EQ(alphaAt(50, 30), 0);
    // Layered and transparent to the mouse.
    const LONG_PTR exStyle = GetWindowLongPtrW(backdrop.Window(), GWL_EXSTYLE);
    // Both bits are masked out and compared together, so the test fails if either one is missing,
    // whatever other styles the window has.
    EXPECT_EQ(exStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT), WS_EX_LAYERED | WS_EX_TRANSPARENT);
    EXPECT_EQ(blend.SourceConstantAlpha, 255);
    EXPECT_EQ(blend.AlphaFormat, AC_SRC_ALPHA);
}

// Checks what the X server received, where the test above reads the bitmap held in memory.
TEST_F(ModVfxTest, XWindowOfTheBackdropShowsTheComposedLayer) {
    LONG alpha = 255;
    DrawLayeredWindow(&backdrop, canvas.Get(), kShadow, alpha, layer, blend);
    // Shown after the layer was drawn, and without activation, so the focus stays where it was.
    ShowWindow(backdrop.Window(), SW_SHOWNOACTIVATE);
    const std::vector<uint32_t> reference = Reference(110, 60);
    std::string why;
    auto captured = vt::CaptureXWindowWhen(
        backdrop.Window(),
        [&](const vt::XImage& image) { return image.width == 110 && image.height == 60 && image.pixels == reference; },
        &why);
    ASSERT_TRUE(captured) << why;
    ASSERT_EQ(captured->width, 110);
    ASSERT_EQ(captured->height, 60);
    // The predicate has already compared the whole image. This loop names the first differing
    // pixel should the returned capture not match.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 110; ++x)
            ASSERT_EQ(captured->At(x, y), reference[static_cast<size_t>(y) * 110 + x]) << x << "," << y;
}

// The alpha is passed by reference and the clamped value is written back, so both the variable and
// the blend constant are checked.
TEST_F(ModVfxTest, UpdateLayerClampsTheAlphaAndNeedsABitmap) {
    LONG alpha = 0;
    EXPECT_FALSE(UpdateLayer(&backdrop, alpha, layer, blend));  // no layer bitmap yet
    DrawLayeredWindow(&backdrop, canvas.Get(), kShadow, alpha, layer, blend);
    struct Case {
        LONG given, pushed;
    };
    // One value above the range, one below it and one inside it that must pass unchanged.
    for (Case c : {Case{280, 255}, Case{-25, 0}, Case{120, 120}}) {
        // A copy, because the call changes its argument while c.given is still needed for the
        // failure message.
        LONG value = c.given;
        EXPECT_TRUE(UpdateLayer(&backdrop, value, layer, blend)) << c.given;
        EXPECT_EQ(value, c.pushed);
        EXPECT_EQ(blend.SourceConstantAlpha, c.pushed);
    }
    // 300 would be clamped to 255 if the alpha were handled before the bitmap check. That it stays
    // 300 shows that a refused call leaves it alone.
    LONG untouched = 300;
    ReleaseLayerBitmap(layer);
    EXPECT_FALSE(UpdateLayer(&backdrop, untouched, layer, blend));
    EXPECT_EQ(untouched, 300);
}

TEST_F(ModVfxTest, ASecondBuildFreesTheFirstBitmapAndReleaseIsRepeatable) {
    LONG alpha = 0;
    DrawLayeredWindow(&backdrop, canvas.Get(), kShadow, alpha, layer, blend);
    // Plain handle values, not owners: they are kept to ask GDI later whether the objects still
    // exist.
    HGDIOBJ first = layer.bitmap.get();
    HDC firstDc = layer.dc.get();
    // Proves that the handle was a live bitmap, so that the 0 expected after the second build
    // means it was freed.
    ASSERT_EQ(GetObjectType(first), static_cast<DWORD>(OBJ_BITMAP));
    DrawLayeredWindow(&backdrop, canvas.Get(), kShadow, alpha, layer, blend);
    EXPECT_EQ(GetObjectType(first), 0u) << "the first bitmap is still alive";
    EXPECT_EQ(GetObjectType(firstDc), 0u);
    ReleaseLayerBitmap(layer);
    EXPECT_TRUE(layer.Empty());
    // Releasing an already empty layer must do no harm.
    ReleaseLayerBitmap(layer);
    EXPECT_TRUE(layer.Empty());
    // Without a drawing object nothing is built.
    DrawLayeredWindow(&backdrop, nullptr, kShadow, alpha, layer, blend);
    EXPECT_TRUE(layer.Empty());
}

TEST_F(ModVfxTest, BackdropFormIsPlainGreyWithoutControls) {
    EXPECT_EQ(backdrop.BackColor(), RGB(0xDE, 0xDE, 0xDE));
    // No child window at all, so nothing on the backdrop can cover its layer or take input.
    EXPECT_EQ(GetWindow(backdrop.Window(), GW_CHILD), nullptr);
}

TEST_F(ModVfxTest, WindowAlphaIsOneConstantForTheWholeWindow) {
    // Both ends of the range and two values between them.
    for (LONG alpha : {0L, 5L, 200L, 255L}) {
        SetWindowAlpha(&backdrop, alpha);
        // Starts at 1, a value not in the list, so a call that left it unwritten would be noticed.
        BYTE read = 1;
        DWORD flags = 0;
        ASSERT_TRUE(GetLayeredWindowAttributes(backdrop.Window(), nullptr, &read, &flags));
        EXPECT_EQ(read, alpha);
        // Exactly this flag: a colour key set as well would make the comparison fail.
        EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA));
    }
}

}  // namespace
