/*
 * Draws a simple page with a title strip, a message and buttons, and turns the caption box's
 * events into state and close requests for the window host. Loading sets the colours, adds the box
 * if wanted and paints once; later calls to ObjectPaintEx redraw the whole page from the public
 * members. Events from the box either record a state that the host reads or post a message that
 * makes the form unload itself.
 */
#include "tests/vfxform/test_content_form.h"

#include "libs/comkit/late_binding.h"
#include "libs/forms/event_argument.h"
#include "libs/forms/twips.h"

namespace veltrane::testing {
namespace {

// Opaque text output without any text fills the rectangle in the background colour, with no brush
// to create or free. The DC keeps that background colour afterwards.
void Fill(HDC dc, RECT area, COLORREF colour) {
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
}

}  // namespace

constexpr DISPID kWindowResize = 1, kWindowUnload = 2;
// In pixels. On a page 300 wide the box starts at 300 - 96 - 8 = 196.
constexpr int kBoxWidth = 96, kBoxMargin = 8;

void TestContentForm::OnLoad() {
    if (placeAt) Move(forms::PixelsToTwipsX(placeAt->x), forms::PixelsToTwipsY(placeAt->y));
    SetBackColor(RGB(255, 255, 255));
    if (withCaptionBox) {
        // On the green title strip, white glyphs, as the program's windows carry it.
        SetBackColor(RGB(0x1C, 0xA3, 0x23));
        SetForeColor(RGB(255, 255, 255));
        AddControl(L"CControls.ControlBox", L"CBox", kNoIndex,
                   {forms::PixelsToTwipsX(ScaleWidth() - kBoxWidth - kBoxMargin), forms::PixelsToTwipsY(kBoxMargin),
                    forms::PixelsToTwipsX(kBoxWidth), forms::PixelsToTwipsY(25)});
        // Set back before the first paint, so that the page is cleared to white and not to the
        // strip's green.
        SetBackColor(RGB(255, 255, 255));
        SetForeColor(RGB(0x5A, 0x5A, 0x5A));
    }
    ObjectPaintEx(0);
}

void TestContentForm::SetCaptionButtons(bool minimize, bool maximize, bool close) {
    // Recorded even when no caption box is loaded, so a test can read it either way.
    captionButtons = minimize || maximize || close;
    if (forms::HostedControl* box = CaptionBox()) {
        (void)box->Put(L"MinButtonEnabled", comkit::BoolValue(minimize));
        (void)box->Put(L"MaxButtonEnabled", comkit::BoolValue(maximize));
        (void)box->Put(L"CloseButtonEnabled", comkit::BoolValue(close));
    }
}

void TestContentForm::ControlEvent(forms::HostedControl& control, DISPID event, DISPPARAMS& arguments) {
    if (control.Name() != L"CBox") return;
    if (event == kWindowResize) {
        const LONG request = forms::EventArgument(arguments, 0).Long();
        if (request == 1) {
            // Minimize: the form asks to close itself, the host fades it out
            // into the minimized state.
            minimized = 1;
            // Posted, not sent, so the box's event call returns before the form that holds the box
            // is unloaded.
            PostMessageW(Window(), kCloseMessage, 0, 0);
        } else {
            // Values other than 1 are kept as they come, for the host to read through ImMaximized.
            imMaximized = request;
        }
    } else if (event == kWindowUnload) {
        PostMessageW(Window(), kCloseMessage, 0, 0);
    }
}

void TestContentForm::ObjectPaintEx(LONG) {
    // Counted before the check for a drawing surface, so calls that draw nothing count too.
    ++paints;
    if (!Dc()) return;
    Cls();
    const int W = ScaleWidth(), H = ScaleHeight();
    HDC dc = Dc();
    Fill(dc, {0, 0, W, 60}, RGB(0x1C, 0xA3, 0x23));
    // Keeps the text from painting its own background in the colour that Fill left behind.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT titleArea{16, 0, W - 16, 60};
    DrawTextW(dc, title.c_str(), -1, &titleArea, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    SetTextColor(dc, RGB(0x5A, 0x5A, 0x5A));
    if (!message.empty()) {
        RECT text{20, 76, W - 20, H - 60};
        DrawTextW(dc, message.c_str(), -1, &text, DT_WORDBREAK | (messageAlignment == 2 ? DT_CENTER : DT_LEFT));
    }
    int right = W - 16;
    // Runs from the last button to the first, placing each visible one to the left of the
    // previous. On a page 450 wide the rightmost covers 334 to 434 and the next 222 to 322; a
    // hidden button takes no room.
    for (size_t i = buttons.size(); i-- > 0;) {
        if (!buttons[i].visible) continue;
        RECT face{right - 100, H - 48, right, H - 16};
        Fill(dc, face, i == 0 ? RGB(0x1C, 0xA3, 0x23) : RGB(0xDA, 0xDA, 0xDA));
        SetTextColor(dc, i == 0 ? RGB(255, 255, 255) : RGB(0x5A, 0x5A, 0x5A));
        DrawTextW(dc, buttons[i].caption.c_str(), -1, &face, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        right -= 112;
    }
    if (forms::HostedControl* box = CaptionBox()) {
        const RECT place = box->Placement();
        // Keeps the box at the right edge after a change of width; its own size goes back
        // unchanged.
        box->Move(forms::PixelsToTwipsX(W - kBoxWidth - kBoxMargin), forms::PixelsToTwipsY(kBoxMargin), place.right,
                  place.bottom);
    }
    Refresh();
}

}  // namespace veltrane::testing
