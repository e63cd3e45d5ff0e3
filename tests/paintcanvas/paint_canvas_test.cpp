// PaintCanvas on real device contexts: fills, lines and pictures written
// back into a 32-bit surface with the right premultiplied pixels (alpha
// included, as layered windows need), text drawn between calls kept, and
// trouble reported through the out value without an error.
#include "tests/images/registered_libraries.h"

#include "Graph.h"
#include "ResMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace veltrane::testing;
using comkit::ComPtr;

namespace {

// gtest builds a new fixture for each test, so handles and pens come from a canvas created for
// that test. Fills and lines take the handle that Attach returns; pictures and image files take
// the device context value directly.
class PaintCanvasTest : public DrawingLibrariesTest {
protected:
    void SetUp() override {
        DrawingLibrariesTest::SetUp();
        ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(CLSID_PaintCanvas, nullptr, CLSCTX_INPROC_SERVER, IID__PaintCanvas,
                                                  canvas.PutVoid()));
        ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(CLSID_ResourceBag, nullptr, CLSCTX_INPROC_SERVER, IID__ResourceBag,
                                                  pictures.PutVoid()));
    }
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // helper has to return the handle.
    LONG Attach(const DibSurface& surface) {
        LONG handle = 0;
        EXPECT_HRESULT_SUCCEEDED(canvas->AttachDC(surface.dcValue(), &handle));
        EXPECT_NE(handle, 0);
        return handle;
    }
    // The HRESULT is dropped here, so a caller learns of a missing picture from the pointer alone.
    ComPtr<IUnknown> Picture(LONG id) {
        ComPtr<IUnknown> picture;
        pictures->GetResource(&id, picture.Put());
        return picture;
    }

    ComPtr<_PaintCanvas> canvas;
    ComPtr<_ResourceBag> pictures;
    // Starts as neither 0 nor 1, so a first call that leaves the out value untouched passes for
    // neither failure nor success.
    LONG out = -1;
};

}  // namespace

// The expected value is colour * alpha plus background * (255 - alpha), over 255: black at 40 over
// 200 gives 200 * 215 / 255 = 168.6, so 169. Over a fully transparent pixel nothing shows through,
// and white at 51 leaves 51 in all four bytes, already premultiplied.
TEST_F(PaintCanvasTest, FillBlendsOverOpaqueAndTransparentPixels) {
    struct Case {
        uint32_t background;
        BYTE r, g, b, alpha;
        uint32_t expected;
    };
    const Case cases[] = {
        {Argb(255, 200, 200, 200), 0, 0, 0, 40, Argb(255, 169, 169, 169)},
        {Argb(255, 0, 0, 0), 35, 179, 28, 255, Argb(255, 35, 179, 28)},
        {Argb(255, 10, 20, 30), 255, 255, 255, 0, Argb(255, 10, 20, 30)},
        {Argb(0, 0, 0, 0), 255, 255, 255, 51, Argb(51, 51, 51, 51)},
    };
    for (const Case& c : cases) {
        DibSurface surface(8, 8, c.background);
        const LONG handle = Attach(surface);
        // The last four numbers are left, top, width and height: 2, 2, 4, 4 covers columns and
        // rows 2 to 5. Columns 1 and 6, checked below, are the nearest ones outside.
        ASSERT_HRESULT_SUCCEEDED(canvas->FillRectAlpha(handle, c.r, c.g, c.b, c.alpha, 2, 2, 4, 4, &out));
        EXPECT_EQ(out, 1);
        // Read before DetachDC, so the fill has to be in the surface when the call returns, not
        // first at detach.
        EXPECT_EQ(surface.At(3, 3), c.expected) << std::hex << c.background;
        EXPECT_EQ(surface.At(1, 3), c.background);
        EXPECT_EQ(surface.At(6, 3), c.background);
        canvas->DetachDC(handle, &out);
    }
}

TEST_F(PaintCanvasTest, FillPartlyOutsideTheSurfaceIsClipped) {
    DibSurface surface(4, 4, Argb(255, 0, 0, 0));
    const LONG handle = Attach(surface);
    // Spans columns -10 to 89 and rows 2 to 101, of which columns 0 to 3 and rows 2 and 3 exist.
    // Row 1 checks that clipping does not shift the top edge.
    ASSERT_HRESULT_SUCCEEDED(canvas->FillRectAlpha(handle, 255, 255, 255, 255, -10, 2, 100, 100, &out));
    EXPECT_EQ(surface.At(0, 1), Argb(255, 0, 0, 0));
    EXPECT_EQ(surface.At(0, 2), Argb(255, 255, 255, 255));
    EXPECT_EQ(surface.At(3, 3), Argb(255, 255, 255, 255));
}

TEST_F(PaintCanvasTest, FrameOfFourStraightLines) {
    DibSurface surface(10, 10, Argb(255, 0, 0, 0));
    LONG pen = 0;
    // The pen is made before a surface is attached: it belongs to the canvas, not to a device
    // context.
    ASSERT_HRESULT_SUCCEEDED(canvas->CreatePen(255, 0, 0, 255, 1.0f, &pen));
    const LONG handle = Attach(surface);
    // The last two numbers of DrawRectangle are the opposite corner, not a size. 1, 1, 8, 1 is a
    // rectangle of no height, a line along row 1 from column 1 to 8, and the next call runs down
    // column 8 in the same way.
    canvas->DrawRectangle(handle, pen, 1, 1, 8, 1, &out);
    canvas->DrawRectangle(handle, pen, 8, 1, 8, 8, &out);
    canvas->DrawLine(handle, pen, 8, 8, 1, 8, &out);
    canvas->DrawLine(handle, pen, 1, 8, 1, 1, &out);
    EXPECT_EQ(out, 1);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            // Both ends of a line are painted, so the four sides meet at the corners without a
            // gap. The corners are painted twice, which does not show because the pen is opaque.
            const bool onFrame = (x >= 1 && x <= 8 && (y == 1 || y == 8)) || (y >= 1 && y <= 8 && (x == 1 || x == 8));
            EXPECT_EQ(surface.At(x, y), onFrame ? Argb(255, 255, 0, 0) : Argb(255, 0, 0, 0)) << x << "," << y;
        }
    }
    // A new pen colour applies to the next line.
    canvas->SetPenColor(pen, 0, 0, 255, 255, &out);
    canvas->DrawLine(handle, pen, 4, 4, 5, 4, &out);
    EXPECT_EQ(surface.At(4, 4), Argb(255, 0, 0, 255));
    canvas->DeletePen(pen, &out);
    EXPECT_EQ(out, 1);
    canvas->DrawLine(handle, pen, 0, 0, 9, 0, &out);
    EXPECT_EQ(out, 0) << "a deleted pen draws nothing";
    EXPECT_EQ(surface.At(0, 0), Argb(255, 0, 0, 0));
}

// Covers a number that Attach did not hand out and a handle already detached. Both calls succeed
// as COM calls, so a caller that looks at the HRESULT alone does not notice that nothing was
// drawn; the out value of 0 says so.
TEST_F(PaintCanvasTest, UnknownHandlesDrawNothingAndStillReturnNormally) {
    DibSurface surface(4, 4, Argb(255, 1, 2, 3));
    EXPECT_HRESULT_SUCCEEDED(canvas->FillRectAlpha(12345, 255, 255, 255, 255, 0, 0, 4, 4, &out));
    EXPECT_EQ(out, 0);
    const LONG handle = Attach(surface);
    canvas->DetachDC(handle, &out);
    EXPECT_EQ(out, 1);
    EXPECT_HRESULT_SUCCEEDED(canvas->FillRectAlpha(handle, 255, 255, 255, 255, 0, 0, 4, 4, &out));
    EXPECT_EQ(out, 0) << "a detached handle";
    EXPECT_EQ(surface.At(0, 0), Argb(255, 1, 2, 3));
}

TEST_F(PaintCanvasTest, TextDrawnBetweenCallsSurvivesDetach) {
    DibSurface surface(60, 20, Argb(255, 255, 255, 255));
    const LONG handle = Attach(surface);
    // Black at 20 over white leaves 235, a light grey far above the limit of 100 used for the
    // count below.
    canvas->FillRectAlpha(handle, 0, 0, 0, 20, 0, 0, 60, 20, &out);
    SetBkMode(surface.dc(), TRANSPARENT);
    SetTextColor(surface.dc(), RGB(0, 0, 0));
    RECT area{0, 0, 60, 20};
    // GDI writes the letters straight into the surface, past the canvas. A canvas that kept its
    // own copy of the pixels from the fill and wrote it back at detach would wipe them out.
    DrawTextW(surface.dc(), L"WWW", 3, &area, DT_SINGLELINE | DT_VCENTER);
    canvas->DetachDC(handle, &out);
    int dark = 0;
    for (int x = 0; x < 60; ++x) {
        // Looks at the blue byte alone; the alpha byte is left out because GDI text does not
        // maintain it.
        for (int y = 0; y < 20; ++y) dark += (surface.At(x, y) & 0xFF) < 100;
    }
    // A low bar on purpose: how many pixels the letters darken depends on the font selected in the
    // device context.
    EXPECT_GT(dark, 10);
}

TEST_F(PaintCanvasTest, PictureFromTheStoreIsDrawnScaledAndFaded) {
    // CHECKBOX_ON: a blue rounded square with a white tick, transparent
    // at its very corners.
    ComPtr<IUnknown> tick = Picture(56);
    ASSERT_TRUE(tick);
    DibSurface opaque(40, 40, Argb(255, 255, 255, 255)), faded(40, 40, Argb(255, 255, 255, 255));
    ASSERT_HRESULT_SUCCEEDED(canvas->DrawPicture(tick.Get(), opaque.dcValue(), 4, 4, 32, 32, 255, 0, &out));
    EXPECT_EQ(out, 1);
    canvas->DrawPicture(tick.Get(), faded.dcValue(), 4, 4, 32, 32, 80, 0, &out);
    const uint32_t edge = opaque.At(8, 20);  // on the blue, left of the tick
    // The red byte is compared in place, without shifting: below 0x800000 means red below 128.
    EXPECT_LT(edge & 0xFF0000, 0x800000u) << std::hex << edge;  // little red: blue
    EXPECT_GT(edge & 0xFF, 0xC0u);
    EXPECT_EQ(opaque.At(4, 4), Argb(255, 255, 255, 255)) << "transparent corner";
    EXPECT_EQ(opaque.At(2, 20), Argb(255, 255, 255, 255)) << "outside the rectangle";
    // At alpha 80 the same pixel is mostly the white below.
    const uint32_t light = faded.At(8, 20);
    // At alpha 80 the white below keeps 175 / 255 of its strength, so red is about 175 (0xAF) even
    // where the picture has none, above the limit of 0xA0.
    EXPECT_GT((light >> 16) & 0xFF, 0xA0u) << std::hex << light;
    // The stream is read from its start every time, wherever another user left it.
    canvas->DrawPicture(tick.Get(), opaque.dcValue(), 4, 4, 32, 32, 255, 0, &out);
    EXPECT_EQ(out, 1);
}

TEST_F(PaintCanvasTest, EmptyOrBrokenPictureDrawsNothing) {
    DibSurface surface(8, 8, Argb(255, 9, 9, 9));
    EXPECT_HRESULT_SUCCEEDED(canvas->DrawPicture(nullptr, surface.dcValue(), 0, 0, 8, 8, 255, 0, &out));
    EXPECT_EQ(out, 0);
    // Sixteen bytes that hold no picture. The array is passed by address but stays the test's own,
    // and is destroyed here after the call.
    SAFEARRAY* junk = SafeArrayCreateVector(VT_UI1, 0, 16);
    EXPECT_HRESULT_SUCCEEDED(canvas->DrawPictureBytes(&junk, surface.dcValue(), 0, 0, 8, 8, 255, 0, &out));
    EXPECT_EQ(out, 0);
    SafeArrayDestroy(junk);
    EXPECT_EQ(surface.At(4, 4), Argb(255, 9, 9, 9));
}

TEST_F(PaintCanvasTest, TurnedPictureChangesWhereItsPartsLand) {
    // ELEMENT_HEADER is wide and low: turned a quarter it covers pixels
    // above and below its upright band.
    ComPtr<IUnknown> header = Picture(58);
    DibSurface upright(100, 100, Argb(255, 255, 255, 255)), turned(100, 100, Argb(255, 255, 255, 255));
    canvas->DrawPicture(header.Get(), upright.dcValue(), 10, 40, 80, 20, 255, 0, &out);
    // The box spans columns 10 to 89 and rows 40 to 59, with its centre at (50, 50). A quarter
    // turn about that centre makes it 20 wide and 80 high, so it reaches up to row 10.
    canvas->DrawPicture(header.Get(), turned.dcValue(), 10, 40, 80, 20, 255, 90, &out);
    // Counts the pixels that are no longer white, not rows, from row "from" up to but not
    // including row "to". Stopping at 35 leaves five rows clear above the upright band.
    auto paintedRows = [](const DibSurface& surface, int from, int to) {
        int count = 0;
        for (int y = from; y < to; ++y) {
            for (int x = 0; x < 100; ++x) count += surface.At(x, y) != Argb(255, 255, 255, 255);
        }
        return count;
    };
    EXPECT_EQ(paintedRows(upright, 0, 35), 0);
    EXPECT_GT(paintedRows(turned, 0, 35), 0);
}

TEST_F(PaintCanvasTest, ImageFileDrawsLikeTheSamePictureAndAMissingOrDamagedFileDrawsNothing) {
    // The header picture's bytes, as a file of its own.
    ComPtr<IUnknown> header = Picture(58);
    ComPtr<IStream> stream;
    ASSERT_TRUE(header && SUCCEEDED(header->QueryInterface(IID_IStream, stream.PutVoid())));
    // STATFLAG_NONAME leaves the name out, which would otherwise be memory for the test to free.
    STATSTG stat{};
    ASSERT_HRESULT_SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME));
    std::vector<char> bytes(static_cast<size_t>(stat.cbSize.QuadPart));
    LARGE_INTEGER start{};
    // The read position may be anywhere, and reading from there would save a file without its
    // beginning.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    ULONG got = 0;
    ASSERT_HRESULT_SUCCEEDED(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got));
    ASSERT_EQ(got, bytes.size());
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    const std::wstring good = std::wstring(folder) + L"veltrane_canvas_logo.png";
    const std::wstring damaged = std::wstring(folder) + L"veltrane_canvas_damaged.png";
    // The damaged file is the first third of the good one: its start is right and the rest is
    // missing, so a look at the first bytes does not reveal the damage.
    for (const auto& [path, length] : {std::pair{good, bytes.size()}, std::pair{damaged, bytes.size() / 3}}) {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(length), &written, nullptr);
        CloseHandle(file);
    }

    DibSurface fromFile(120, 40, Argb(255, 255, 255, 255)), fromPicture(120, 40, Argb(255, 255, 255, 255));
    BSTR name = SysAllocString(good.c_str());
    ASSERT_HRESULT_SUCCEEDED(canvas->DrawImageFile(name, fromFile.dcValue(), 10, 5, 100, 26, 255, 0, &out));
    SysFreeString(name);
    EXPECT_EQ(out, 1);
    canvas->DrawPicture(header.Get(), fromPicture.dcValue(), 10, 5, 100, 26, 255, 0, &out);
    int drawn = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            // ASSERT stops at the first difference instead of reporting up to 4800 pixels.
            ASSERT_EQ(fromFile.At(x, y), fromPicture.At(x, y)) << x << "," << y;
            drawn += fromFile.At(x, y) != Argb(255, 255, 255, 255);
        }
    // Two blank surfaces would also be equal, so this proves that something was drawn.
    EXPECT_GT(drawn, 100);

    // A file that does not exist, one that breaks off, and an empty name must end alike: a
    // successful call, an out value of 0 and an untouched surface.
    for (const std::wstring& path : {std::wstring(folder) + L"veltrane_no_such_picture.png", damaged, std::wstring()}) {
        DibSurface surface(20, 20, Argb(255, 9, 9, 9));
        BSTR text = SysAllocString(path.c_str());
        EXPECT_HRESULT_SUCCEEDED(canvas->DrawImageFile(text, surface.dcValue(), 0, 0, 20, 20, 255, 0, &out));
        SysFreeString(text);
        EXPECT_EQ(out, 0);
        EXPECT_EQ(surface.At(10, 10), Argb(255, 9, 9, 9));
    }
    DeleteFileW(good.c_str());
    DeleteFileW(damaged.c_str());
}
