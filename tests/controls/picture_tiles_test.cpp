// The picture tiles StdBoxCtrl and StdOptCtrl hosted on a form: the tile's
// face per state from the host's four triples, its strip, shadows, marker
// and selected look; the flat twin's bottom lines; disabled looks and the
// left band; setters that wait for ForceDraw; the first-move hover rule;
// the size limits and AdjustSize; the stored keys.
#include "tests/controls/control_test_fixture.h"

#include "libs/forms/font_object.h"

using namespace veltrane::testing;
using forms::HostedControl;

namespace {

// Drives the two picture tiles with real window messages and property calls, then reads single
// pixels whose colour tells which face, strip, shadow or band was painted. Place sets tiles side
// by side, and Box adds an empty caption and four known face colours. Many setters just store
// their value, so a test usually changes properties, calls ForceDraw and takes a new snapshot;
// mouse messages repaint by themselves. The later tests leave painting aside and check widths,
// size events and the stored keys.
constexpr DISPID kSizeChanged = 3;
constexpr uint32_t kStrip = Rgb(35, 179, 28);
// In order: rest, hover, pressed, and rest while selected. Face counts from 0, so Face(1) is the
// hover colour, the second triple.
const BYTE kTriples[4][3] = {{200, 210, 220}, {180, 190, 250}, {150, 160, 170}, {250, 240, 120}};
uint32_t Face(int n) { return Rgb(kTriples[n][0], kTriples[n][1], kTriples[n][2]); }

class PictureTilesTest : public ControlTest {
protected:
    HostedControl* Place(const wchar_t* progId, int width = 150, int height = 170, forms::PropertyBag* stored = nullptr) {
        // The running number is both the control's index, which tells tiles of the same name
        // apart, and its column: steps of 160 leave 10 pixels between tiles of the default width.
        const int index = placed_++;
        HostedControl* tile = Add(progId, L"Tile", 20 + 160 * index, 20, width, height, stored, index);
        if (!tile) ADD_FAILURE() << "no " << progId;
        return tile;
    }
    HostedControl* Box() {
        HostedControl* tile = Place(L"CControls.StdBoxCtrl");
        // Without a caption no text can cover the pixels the tests probe.
        EXPECT_HRESULT_SUCCEEDED(PutText(tile, L"Caption", L""));
        BYTE bytes[12];
        VARIANT arguments[12];
        for (int i = 0; i < 12; ++i) {
            // Lays the triples out one after another: i = 7 is triple 2, channel 1, the value 160.
            bytes[i] = kTriples[i / 3][i % 3];
            // The method takes its bytes by reference, so each argument points into the local
            // array, which lives until the call has returned.
            arguments[i].vt = VT_UI1 | VT_BYREF;
            arguments[i].pbVal = &bytes[i];
        }
        // The new rest face shows without a ForceDraw; tests that compare with Face(0) straight
        // after Box rely on this.
        EXPECT_HRESULT_SUCCEEDED(comkit::LateCall(tile->Object(), L"SetColorsEx",
                                                  {arguments[0], arguments[1], arguments[2], arguments[3], arguments[4],
                                                   arguments[5], arguments[6], arguments[7], arguments[8], arguments[9],
                                                   arguments[10], arguments[11]}));
        return tile;
    }
    static HRESULT ForceDraw(HostedControl* tile) { return comkit::LateCall(tile->Object(), L"ForceDraw", {}); }
    static void CursorOver(HostedControl* tile) {
        const RECT r = ScreenRect(tile->Window());
        // Moves the real cursor to the point that Send puts in its messages, so a control asking
        // Windows for the cursor position gets a matching answer.
        SetCursorPos(r.left + 10, r.top + 60);
    }
    static void Send(HostedControl* tile, UINT message, WPARAM wParam = 0) {
        // SendMessage returns after the window has handled the message, so the caller may read
        // pixels next.
        SendMessageW(tile->Window(), message, wParam, MAKELPARAM(10, 60));
    }
    static uint32_t At(HostedControl* tile, int x, int y) { return WindowPixels(tile->Window()).At(x, y); }
    static int TextWidth(HostedControl* tile, const std::wstring& text) {
        comkit::Variant font;
        EXPECT_HRESULT_SUCCEEDED(tile->Get(L"Font", &font));
        comkit::ComPtr<IFontDisp> fontDisp;
        font.get().pdispVal->QueryInterface(IID_IFontDisp, fontDisp.PutVoid());
        HDC dc = CreateCompatibleDC(nullptr);
        // Measures with the tile's own font, so the expected widths hold whatever font the form
        // hands down. The font stays the property of the font object: it is selected out again
        // before the DC goes and is not deleted here.
        HGDIOBJ previous = SelectObject(dc, forms::GdiFontOf(fontDisp.Get()));
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(dc, previous);
        DeleteDC(dc);
        return size.cx;
    }
    static int ClientWidth(HostedControl* tile) {
        RECT client{};
        GetClientRect(tile->Window(), &client);
        // A client rectangle starts at 0, so its right edge is the width.
        return client.right;
    }

    int placed_ = 0;
    const uint32_t back = AsRgb(kTestFormBack);
};

TEST_F(PictureTilesTest, TileFacePerStateWithStripAndShadows) {
    HostedControl* tile = Box();
    CursorOver(tile);
    struct Case {
        UINT message;
        int face;
    };
    // Losing the focus paints the rest face, the first move the hover face, and the button press
    // the third. The cases run on one tile, each starting from the state the last one left.
    for (const Case c : {Case{WM_KILLFOCUS, 0}, Case{WM_MOUSEMOVE, 1}, Case{WM_LBUTTONDOWN, 2}}) {
        WindowPixels pixels(tile->Window());
        Send(tile, c.message, c.message == WM_LBUTTONDOWN ? MK_LBUTTON : 0);
        WindowPixels now(tile->Window());
        EXPECT_EQ(now.At(10, 60), Face(c.face)) << "state " << c.face + 1;
        EXPECT_EQ(now.At(10, 5), kStrip);
        EXPECT_EQ(now.At(2, 5), kStrip) << "side shadows start under the strip";
        // The side shadows lie on the form's colour in three columns at each edge, fading outwards
        // with alphas 40, 20 and 5: 230 becomes 194 in column 2.
        EXPECT_TRUE(Near(now.At(2, 60), Blend(0, back, 40)));
        EXPECT_TRUE(Near(now.At(1, 60), Blend(0, back, 20)));
        EXPECT_TRUE(Near(now.At(0, 60), Blend(0, back, 5)));
        EXPECT_TRUE(Near(now.At(147, 60), Blend(0, back, 40)));
        EXPECT_TRUE(Near(now.At(149, 60), Blend(0, back, 5)));
        // Below the strip, which fills rows 0 to 14, the shadow falls on the face itself and fades
        // downwards from row 15 to 17.
        EXPECT_TRUE(Near(now.At(10, 15), Blend(0, Face(c.face), 40)));
        EXPECT_TRUE(Near(now.At(10, 17), Blend(0, Face(c.face), 5)));
        EXPECT_TRUE(Near(now.At(10, 169), Blend(0, Face(c.face), 40))) << "bottom: darkest outermost";
        EXPECT_TRUE(Near(now.At(10, 167), Blend(0, Face(c.face), 5)));
    }
    // Ends the press begun by the last case before the form is unloaded.
    Send(tile, WM_LBUTTONUP);
}

TEST_F(PictureTilesTest, SelectedLookWaitsForForceDraw) {
    HostedControl* tile = Box();
    ASSERT_HRESULT_SUCCEEDED(PutBool(tile, L"DrawIconBack", true));
    EXPECT_EQ(At(tile, 10, 60), Face(0)) << "no repaint until ForceDraw";
    ASSERT_HRESULT_SUCCEEDED(ForceDraw(tile));
    WindowPixels pixels(tile->Window());
    EXPECT_EQ(pixels.At(10, 60), Face(3)) << "the selected rest face";
    EXPECT_TRUE(Near(pixels.At(2, 5), Blend(0, kStrip, 40))) << "side shadows from the top";
    int marker = 0;
    for (int y = 0; y < 15; ++y) {
        // Counts the pixels that differ from the strip in a field 60 wide and 15 high around the
        // middle of the tile, so the test does not depend on the picture's exact shape.
        for (int x = 45; x < 105; ++x) marker += pixels.At(x, y) != kStrip;
    }
    EXPECT_GT(marker, 20) << "picture 93 on the strip";
    CursorOver(tile);
    // Selection replaces just the rest face; a hovered tile looks the same whether selected or
    // not.
    Send(tile, WM_MOUSEMOVE);
    EXPECT_EQ(At(tile, 10, 60), Face(1)) << "hover keeps triple 2";
}

TEST_F(PictureTilesTest, TileNeverColouredIsBlack) {
    HostedControl* tile = Place(L"CControls.StdBoxCtrl");
    ASSERT_HRESULT_SUCCEEDED(PutText(tile, L"Caption", L""));
    ASSERT_HRESULT_SUCCEEDED(ForceDraw(tile));
    // With no SetColorsEx call the face is zero, that is black, while the strip has a fixed colour
    // of its own.
    EXPECT_EQ(At(tile, 10, 60), 0u);
    EXPECT_EQ(At(tile, 10, 5), kStrip);
}

TEST_F(PictureTilesTest, PictureOnlyWithButtonActive) {
    HostedControl* tile = Box();
    auto pictureRows = [&] {
        WindowPixels pixels(tile->Window());
        int differ = 0;
        for (int y = 34; y < 139; y += 3) {
            // Samples every third pixel, 35 by 35 = 1225 points, from a new snapshot at each call.
            // Points off the rest face belong to the picture.
            for (int x = 23; x < 127; x += 3) differ += pixels.At(x, y) != Face(0);
        }
        return differ;
    };
    EXPECT_EQ(pictureRows(), 0);
    ASSERT_HRESULT_SUCCEEDED(PutBool(tile, L"ButtonActive", true));
    EXPECT_EQ(pictureRows(), 0) << "shown at the next paint";
    ASSERT_HRESULT_SUCCEEDED(ForceDraw(tile));
    EXPECT_GT(pictureRows(), 50);
}

TEST_F(PictureTilesTest, DisabledLooksAndTheLeftBand) {
    for (const wchar_t* progId : {L"CControls.StdBoxCtrl", L"CControls.StdOptCtrl"}) {
        HostedControl* tile = Place(progId);
        ASSERT_HRESULT_SUCCEEDED(PutBool(tile, L"Enabled", false));
        EXPECT_FALSE(IsWindowEnabled(tile->Window()));
        ASSERT_HRESULT_SUCCEEDED(ForceDraw(tile));
        WindowPixels pixels(tile->Window());
        EXPECT_EQ(pixels.At(0, 0), back) << progId;
        // The grey begins one pixel in from the corner, and the probes near the edges show that
        // neither strip nor shadows are drawn over it.
        EXPECT_EQ(pixels.At(1, 1), Grey(212)) << progId;
        EXPECT_EQ(pixels.At(10, 5), Grey(212)) << "no strip";
        EXPECT_EQ(pixels.At(148, 168), Grey(212)) << "no shadows";
        ASSERT_HRESULT_SUCCEEDED(PutBool(tile, L"ButtonActive", true));
        ASSERT_HRESULT_SUCCEEDED(PutBool(tile, L"DrawIconBack", true));
        ASSERT_HRESULT_SUCCEEDED(ForceDraw(tile));
        // Both flags together darken a band at the left, black at alpha 50: 212 becomes 170.
        // Column 5 lies inside it and column 52 outside.
        EXPECT_TRUE(Near(At(tile, 5, 5), Blend(0, Grey(212), 50))) << progId;
        EXPECT_EQ(At(tile, 52, 5), Grey(212)) << "the band is 50 wide";
    }
}

TEST_F(PictureTilesTest, FlatButtonBottomLinesAndLateBackColour) {
    HostedControl* flat = Place(L"CControls.StdOptCtrl");
    ASSERT_HRESULT_SUCCEEDED(PutText(flat, L"Caption", L""));
    ASSERT_HRESULT_SUCCEEDED(PutBool(flat, L"DrawIconBack", true));
    ASSERT_HRESULT_SUCCEEDED(ForceDraw(flat));
    EXPECT_EQ(At(flat, 10, 169), back) << "at rest: no frame, strip or shadow";
    EXPECT_EQ(At(flat, 10, 5), back);
    CursorOver(flat);
    struct Case {
        UINT message;
        uint32_t a, b, c;
    };
    // The three lines fade outwards, the reverse of the box tile's bottom shadow, and a press
    // deepens them: row 167 goes from alpha 40 to 90, which turns 230 into 149.
    for (const Case c : {Case{WM_MOUSEMOVE, 40, 20, 5}, Case{WM_LBUTTONDOWN, 90, 40, 10}}) {
        Send(flat, c.message, c.message == WM_LBUTTONDOWN ? MK_LBUTTON : 0);
        WindowPixels pixels(flat->Window());
        EXPECT_TRUE(Near(pixels.At(10, 167), Blend(0, back, c.a))) << "innermost darkest";
        EXPECT_TRUE(Near(pixels.At(10, 168), Blend(0, back, c.b)));
        EXPECT_TRUE(Near(pixels.At(10, 169), Blend(0, back, c.c)));
        // The row above the lines keeps the back colour, so neither hover nor press recolours the
        // flat tile's face.
        EXPECT_EQ(pixels.At(10, 166), back);
    }
    Send(flat, WM_LBUTTONUP);
    ASSERT_HRESULT_SUCCEEDED(PutLong(flat, L"BackColor", static_cast<LONG>(RGB(255, 0, 0))));
    EXPECT_EQ(At(flat, 10, 10), back) << "no repaint";
    ASSERT_HRESULT_SUCCEEDED(ForceDraw(flat));
    EXPECT_EQ(At(flat, 10, 10), Rgb(255, 0, 0));
}

TEST_F(PictureTilesTest, HoverOnlyOnTheFirstMove) {
    HostedControl* tile = Box();
    CursorOver(tile);
    Send(tile, WM_MOUSEMOVE);
    EXPECT_EQ(At(tile, 10, 60), Face(1));
    // Paints the rest face over the hover face, so a second hover paint would be visible.
    ASSERT_HRESULT_SUCCEEDED(ForceDraw(tile));
    Send(tile, WM_MOUSEMOVE);
    EXPECT_EQ(At(tile, 10, 60), Face(0)) << "the hover timer runs: no second hover paint";
}

TEST_F(PictureTilesTest, SizeLimitsAndAdjustSize) {
    HostedControl* tile = Place(L"CControls.StdBoxCtrl", 10, 5);
    RECT client{};
    GetClientRect(tile->Window(), &client);
    // The request of 10 by 5 is raised to the smallest size, 20 by 10.
    EXPECT_EQ(client.right, 20);
    EXPECT_EQ(client.bottom, 10);

    for (const wchar_t* progId : {L"CControls.StdBoxCtrl", L"CControls.StdOptCtrl"}) {
        HostedControl* sized = Place(progId, 150, 60);
        ASSERT_HRESULT_SUCCEEDED(PutText(sized, L"Caption", L"Quick settings"));
        const int text = TextWidth(sized, L"Quick settings");
        ASSERT_HRESULT_SUCCEEDED(PutBool(sized, L"ButtonActive", true));
        ASSERT_HRESULT_SUCCEEDED(PutLong(sized, L"DefaultSize", 20));
        // The width is the larger of DefaultSize and what the content needs: caption + 68 with the
        // button active here, caption + 30 without. A DefaultSize of 20 is too small to count.
        EXPECT_EQ(ClientWidth(sized), text + 68) << progId;
        ASSERT_HRESULT_SUCCEEDED(PutLong(sized, L"DefaultSize", text + 68 + 32));
        EXPECT_EQ(ClientWidth(sized), text + 100);
        ASSERT_HRESULT_SUCCEEDED(PutLong(sized, L"DefaultSize", text + 68));
        EXPECT_EQ(ClientWidth(sized), text + 68) << "a tie gives DefaultSize";
        ASSERT_HRESULT_SUCCEEDED(PutBool(sized, L"ButtonActive", false));
        ASSERT_HRESULT_SUCCEEDED(PutBool(sized, L"AutoSize", false));
        EXPECT_EQ(ClientWidth(sized), text + 68) << "switching AutoSize off still sizes once: caption + 30, below DefaultSize";
        ASSERT_HRESULT_SUCCEEDED(PutLong(sized, L"DefaultSize", 1));
        // Setting DefaultSize sizes the tile even with AutoSize off; at 1 it no longer holds the
        // width up, and caption + 30 remains.
        EXPECT_EQ(ClientWidth(sized), text + 30);
        ASSERT_HRESULT_SUCCEEDED(PutText(sized, L"Caption", L"Quick settings and more"));
        EXPECT_EQ(ClientWidth(sized), text + 30) << "AutoSize off: the caption does not size";
    }
    // A total for the whole form, not for one tile. Any further step in the loop that raises the
    // event adds to it once per ProgID.
    EXPECT_EQ(form.Count(kSizeChanged), 10);
}

TEST_F(PictureTilesTest, StoredKeys) {
    for (const wchar_t* progId : {L"CControls.StdBoxCtrl", L"CControls.StdOptCtrl"}) {
        HostedControl* tile = Place(progId);
        comkit::ComPtr<forms::PropertyBag> saved = Saved(tile);
        // A new tile writes these four keys and nothing else; properties such as ToolTip join them
        // once they have been changed, as the copy below shows.
        EXPECT_EQ(saved->Count(), 4u) << progId;
        for (const wchar_t* key : {L"ButtonIcon", L"ButtonIcon2", L"ButtonIcon3"}) {
            EXPECT_EQ(BagLong(*saved.Get(), key), 62) << key;
        }
        EXPECT_EQ(BagLong(*saved.Get(), L"DefaultSize"), 100);
        ASSERT_HRESULT_SUCCEEDED(PutText(tile, L"ToolTip", L"Protection"));
        ASSERT_HRESULT_SUCCEEDED(PutBool(tile, L"BreakWords", true));
        ASSERT_HRESULT_SUCCEEDED(PutLong(tile, L"ButtonIcon2", 7));
        // The temporary bag lives until the end of this statement, so it outlasts the loading
        // inside Place.
        HostedControl* copy = Place(progId, 150, 170, Saved(tile).Get());
        EXPECT_EQ(GetText(copy, L"ToolTip"), L"Protection");
        EXPECT_TRUE(GetBool(copy, L"BreakWords"));
        EXPECT_EQ(GetLong(copy, L"ButtonIcon2"), 7);
        EXPECT_EQ(GetLong(copy, L"ButtonIcon3"), 62);

        comkit::ComPtr<forms::PropertyBag> empty = forms::PropertyBag::Make();
        HostedControl* bare = Place(progId, 150, 170, empty.Get());
        for (const wchar_t* key : {L"ButtonIcon", L"ButtonIcon2", L"ButtonIcon3", L"DefaultSize"}) {
            // A missing key loads as 1, not as the 62 or 100 of a new tile. That is why the four
            // must be written even when unchanged: left out, they would come back as 1.
            EXPECT_EQ(GetLong(bare, key), 1) << key;
        }
        EXPECT_TRUE(GetBool(bare, L"Enabled"));
    }
}

}  // namespace
