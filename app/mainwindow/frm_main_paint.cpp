// FrmMain's repaint (header, bands of the screen, the screen's painter),
// the page dispatcher, the tabbed main page, the page hiding before a
// transition, and the window's text routine.
#include "app/mainwindow/frm_main.h"

#include "libs/comkit/late_binding.h"
#include "libs/forms/twips.h"

#include <vector>

namespace veltrane::app {

namespace {

constexpr COLORREF kGreen = RGB(35, 179, 28);  // the header green of the bands
// COLORREF keeps red in the low byte, so 0x1CA323 is red 35, green 163, blue 28: a little darker
// than kGreen's green of 179.
constexpr COLORREF kButtonGreen = 0x1CA323;    // primary buttons
constexpr COLORREF kWhite = 0xFFFFFF;

// A band's soft shadow: three black lines below it, fading out.
constexpr BYTE kShadowAlpha[3] = {40, 20, 5};

// One rectangle of the repaint, in pixels of the form; alpha 0-255.
struct Fill {
    COLORREF colour;
    BYTE alpha;
    LONG x, y, width, height;
};

// Screens with the vertical divider beside their left pane.
bool HasDivider(int32_t frame) {
    return frame == screen::kUpdating || frame == screen::kRtpStep || frame == screen::kPushMsgsStep ||
           frame == screen::kImproveStep || frame == screen::kScanDone || frame == screen::kReports;
}

// The tiles' four colours (red, green, blue each).
constexpr BYTE kTileColours[12] = {240, 240, 240, 247, 247, 247, 224, 224, 224, 250, 250, 250};
// Indexed like the TabEx tiles, so entry i is the caption of tile i. The order must follow that of
// the tiles.
constexpr const wchar_t* kTileCaptions[4] = {L"TABBUTTON_SECURITY", L"TABBUTTON_SETTINGS", L"TABBUTTON_EXTRAS",
                                             L"TABBUTTON_MORE"};

// Hidden by the page hiding, in its order (step 7 and step 9).
constexpr const wchar_t* kHiddenArrays[] = {L"OptBtnSet", L"RadSett", L"BtnOptional"};
// The last index of the array at the same position in kHiddenArrays, inclusive: OptBtnSet 0 to 3,
// RadSett 0 to 8, BtnOptional 0 to 6. The two tables must change together.
constexpr int kHiddenArrayLast[] = {3, 8, 6};
constexpr const wchar_t* kHiddenLabels[] = {L"LabBox",         L"LabScanned",  L"LabDetected", L"LabScannedCap",
                                            L"LabDetectedCap", L"LabScanType", L"LabScanning", L"LabElapsed",
                                            L"LabScanStatus",  L"LabDesc",     L"Lab2B",       L"LabProcessCount"};

// Reads a colour property whatever integer type the control returns it in, by converting it to
// VT_I4. A failed read or conversion gives 0, which is also black, so callers can't tell the two
// apart.
OLE_COLOR ColourOf(forms::HostedControl& control, const wchar_t* property) {
    VARIANT value;
    VariantInit(&value);
    if (FAILED(control.Get(property, &value))) return 0;
    VARIANT asLong;
    VariantInit(&asLong);
    OLE_COLOR colour = 0;
    if (SUCCEEDED(VariantChangeType(&asLong, &value, 0, VT_I4))) colour = static_cast<OLE_COLOR>(asLong.lVal);
    VariantClear(&value);
    return colour;
}

// Takes null, so a lookup result can be passed straight in, and leaves a control that is already
// hidden alone.
void HideIfShown(forms::HostedControl* control) {
    if (control && control->Visible()) control->SetVisible(false);
}

}  // namespace

// --- the repaint -------------------------------------------------------------

namespace {

// The canvas takes handles as LONG. Windows handles carry only 32 significant bits, also in a
// 64-bit process, so the cast loses nothing.
LONG HandleOf(HDC dc) { return static_cast<LONG>(reinterpret_cast<INT_PTR>(dc)); }

// Steps 3 to 6 of the repaint: the header band and the bands of the screen.
std::vector<Fill> BandFills(const PageState& pages, LONG W, LONG H, LONG offset) {
    std::vector<Fill> fills;
    // The shadow's top is given separately because it need not be the band's lower edge. The
    // header band covers 65 to 79 and its shadow starts at 80, but the scanning band's lines lie
    // inside it, from one pixel below its top.
    const auto band = [&](COLORREF colour, BYTE alpha, LONG y, LONG height, LONG shadowTop) {
        fills.push_back({colour, alpha, 0, y, W, height});
        for (int i = 0; i < 3; ++i) fills.push_back({0, kShadowAlpha[i], 0, shadowTop + i, W, 1});
    };
    band(kGreen, 255, 65, 15, 80);
    if (pages.activeFrame != screen::kMain) {
        band(kGreen, 255, H - 79, 15, H - 64);
    } else {
        // Slides between two pages of the main screen leave the band still.
        const LONG s = pages.prevFrame == screen::kMain ? 0 : offset;
        // On a form 600 pixels high the band at rest covers 355 to 369, starting level with the
        // tiles' top, which DrawMainScreen also puts at H - 245.
        band(kGreen, 255, H - 245 + s, 15, H - 230 + s);
    }
    if (pages.activeFrame == screen::kScanning) band(0, 10, H - 215, 150, H - 214);
    return fills;
}

// Steps 8 and 9: drawn over the screen's page.
std::vector<Fill> MarkFills(const PageState& pages, LONG W, LONG H) {
    std::vector<Fill> fills;
    // A two-pixel green line at 230 and 231 with a faint black line on each side, at 229 and 232.
    // It runs from 90 to H - 95, which leaves 16 pixels above the lower band at H - 79.
    if (HasDivider(pages.activeFrame)) {
        fills.push_back({kGreen, 255, 230, 90, 2, H - 185});
        fills.push_back({0, 20, 229, 90, 1, H - 185});
        fills.push_back({0, 20, 232, 90, 1, H - 185});
    }
    // These lines fall within the header band (65 to 79) and fade upwards from 69 to 67.
    if (pages.activeFrame == screen::kEmpty) {
        fills.push_back({0, 90, 0, 69, W, 1});
        fills.push_back({0, 30, 0, 68, W, 1});
        fills.push_back({0, 10, 0, 67, W, 1});
    }
    return fills;
}

// The drawing calls report through out values that a repaint has no use for.
void FillAll(_PaintCanvas& canvas, LONG handle, const std::vector<Fill>& fills) {
    // The order of the list is the order of painting: a translucent fill blends with what is
    // already there, so a shadow has to come after whatever it darkens.
    for (const Fill& f : fills) {
        LONG done = 0;
        canvas.FillRectAlpha(handle, GetRValue(f.colour), GetGValue(f.colour), GetBValue(f.colour), f.alpha, f.x, f.y,
                             f.width, f.height, &done);
    }
}

}  // namespace

// Paints the whole window in layers: bands, then the screen's page, then the marks over it. The
// slide passes its current step as offset, and 0 paints the page at rest. Without a loaded form or
// a device context it does nothing.
void FrmMain::ObjectPaintEx(LONG offset) {
    if (!Loaded() || !Dc()) return;
    Cls();
    _PaintCanvas* canvas = Canvas();
    // Stays 0 when there is no canvas or the attachment fails. The bands and marks are then left
    // out, but the page is still drawn.
    LONG handle = 0;
    if (canvas) canvas->AttachDC(HandleOf(Dc()), &handle);
    // The header picture doesn't change with the page, so it is drawn once into its own box and
    // skipped while headerDrawn_ is set. The flag is set even if no picture was available.
    if (!headerDrawn_) {
        picHeader_.Cls();
        picHeader_.Move({4, 7, 262, 50});
        if (canvas && Picture(1)) {
            LONG drawn = 0;
            canvas->DrawPicture(Picture(1), HandleOf(picHeader_.Dc()), 0, 0, 262, 50, 255, 0, &drawn);
        }
        picHeader_.Refresh();
        picHeader_.SetVisible(true);
        headerDrawn_ = true;
    }
    const LONG W = ScaleWidth(), H = ScaleHeight();
    if (canvas && handle) FillAll(*canvas, handle, BandFills(pages, W, H, offset));
    DrawScreen(offset);
    if (canvas && handle) {
        FillAll(*canvas, handle, MarkFills(pages, W, H));
        // The canvas lets go of the form's device context before Refresh shows the result. The
        // next repaint attaches it again.
        LONG detached = 0;
        canvas->DetachDC(handle, &detached);
    }
    Refresh();
}

// --- the page dispatcher -----------------------------------------------------

void FrmMain::DrawScreen(LONG& offset) {
    if (pages.activeFrame == screen::kMain) {
        DrawMainScreen(offset);
        return;
    }
    // A screen with no registered painter is not an error: it shows just the bands and marks.
    const auto painter = screenPainters_.find(pages.activeFrame);
    if (painter != screenPainters_.end() && painter->second) painter->second(offset);
}

void FrmMain::DrawMainScreen(LONG& offset) {
    const double SW = ScaleWidth(), SH = ScaleHeight();
    // Three pixels are kept free at each side. A form 800 pixels wide gives (800 - 6) / 4 = 198.5,
    // hence the doubles.
    const double tileWidth = (SW - 6) / 4;
    forms::HostedControl* tiles[4] = {Ctl(L"TabEx", 0), Ctl(L"TabEx", 1), Ctl(L"TabEx", 2), Ctl(L"TabEx", 3)};
    const auto placeTiles = [&](double top) {
        // Each tile is placed from the one before, read back from it.
        double left = 3;
        // The next tile starts from where this one really landed after rounding to whole pixels. A
        // missing tile doesn't advance left, so the following one takes its place.
        for (forms::HostedControl* tile : tiles) {
            if (!tile) continue;
            const RECT place = forms::Rounded({left, top, tileWidth, 220});
            tile->Move(forms::PixelsToTwipsX(place.left), forms::PixelsToTwipsY(place.top),
                       forms::PixelsToTwipsX(place.right - place.left), forms::PixelsToTwipsY(place.bottom - place.top));
            const RECT placed = tile->Placement();
            left = forms::TwipsToPixelsX(placed.left) + tileWidth;
        }
    };
    // One offset moves two things: the tab area sideways here, the tiles up or down below. The
    // height SH - 328 from a top of 83 ends at SH - 245, exactly where the resting tiles begin.
    const forms::Placement contentBox{offset + 4.0, 83, SW - 8, SH - 328};
    // Tile 0 stands for all four. While it is hidden or missing, every paint goes through the full
    // set-up below.
    const bool firstPaint = !tiles[0] || !tiles[0]->Visible();
    if (firstPaint) {
        for (forms::HostedControl* tile : tiles)
            if (tile) (void)tile->Put(L"DrawIconBack", comkit::BoolValue(false));
        // A negative result means the sub-screen belongs to no tab, and no tile is marked.
        const int32_t marked = TabOfSubScreen(pages.activeSubFrame);
        if (marked >= 0 && tiles[marked]) (void)tiles[marked]->Put(L"DrawIconBack", comkit::BoolValue(true));
        for (int i = 0; i < 4; ++i) {
            forms::HostedControl* tile = tiles[i];
            if (!tile) continue;
            const std::wstring caption = services_.text ? services_.text(kTileCaptions[i]) : std::wstring();
            (void)tile->Put(L"Caption", comkit::TextValue(comkit::Bstr(caption).Get()));
            // SetColorsEx takes its twelve bytes by reference, so they are copied from the
            // constant table into writable storage that lives until the call returns.
            BYTE c[12];
            std::copy(std::begin(kTileColours), std::end(kTileColours), c);
            const auto ref = [](BYTE* slot) {
                return comkit::MakeVariant(VT_UI1 | VT_BYREF, [=](VARIANT& v) { v.pbVal = slot; });
            };
            (void)comkit::LateCall(tile->Object(), L"SetColorsEx",
                                   {ref(&c[0]), ref(&c[1]), ref(&c[2]), ref(&c[3]), ref(&c[4]), ref(&c[5]),
                                    ref(&c[6]), ref(&c[7]), ref(&c[8]), ref(&c[9]), ref(&c[10]), ref(&c[11])});
        }
        // Placed before they are shown, so that the tiles never appear at their old position.
        placeTiles(SH - 245 + offset);
        for (forms::HostedControl* tile : tiles)
            if (tile) tile->SetVisible(true);
        if (!picHead_.Visible()) {
            picHead_.Move(contentBox);
            picHead_.SetVisible(true);
        }
        DrawSubScreen(true);
        return;
    }
    picHead_.Move(contentBox);
    if (!picHead_.Visible()) {
        // HidePageControls hides PicHead even when the tiles stay. The page is then drawn in full
        // before the area is shown, so its previous content doesn't flash up.
        DrawSubScreen(true);
        picHead_.SetVisible(true);
    } else {
        DrawSubScreen(false);
    }
    // Between two pages of the main screen the tiles stay still, by the same test as the band
    // under them in BandFills. Otherwise they move with the slide.
    placeTiles(pages.prevFrame == screen::kMain ? SH - 245 : SH - 245 + offset);
}

// The tab area's canvas is attached to PicHead for the length of the call;
// the pages draw their pictures into their picture boxes.
void FrmMain::DrawSubScreen(bool fullDraw) {
    picHead_.Cls();
    // A canvas of its own, because ObjectPaintEx still has the other one attached to the form
    // while this runs.
    _PaintCanvas* canvas = TabAreaCanvas();
    LONG handle = 0;
    if (canvas) canvas->AttachDC(HandleOf(picHead_.Dc()), &handle);
    // The attachment ends on every way out, also when a painter throws.
    struct Detach {
        _PaintCanvas* canvas;
        LONG handle;
        ~Detach() {
            LONG detached = 0;
            if (canvas && handle) canvas->DetachDC(handle, &detached);
        }
    } detach{canvas, handle};
    if (subScreenPainter_) subScreenPainter_(fullDraw);
    picHead_.Refresh();
}

_PaintCanvas* FrmMain::TabAreaCanvas() {
    // Made on first use. If creation fails the pointer stays null, so the next call tries again,
    // and the page's painter runs regardless.
    if (!tabCanvas_)
        (void)CoCreateInstance(CLSID_PaintCanvas, nullptr, CLSCTX_INPROC_SERVER, IID__PaintCanvas, tabCanvas_.PutVoid());
    return tabCanvas_.Get();
}

// --- the page hiding ---------------------------------------------------------

void FrmMain::HidePageControls() {
    // Clears the window for the next page. SlideEvent calls it at the start of a slide, with input
    // already disabled. What is stopped or reset here must be started again by the page that needs
    // it.
    for (const Effect& effect : effects_) {
        if (!effect.object) continue;
        effect.object->StopBnc();
        effect.object->StopRotation();
    }
    if (ListEmptiedOnLeaving(pages.activeFrame) && listModel_) listModel_->Clear();
    if (taskbarProgressOn) {
        taskbarProgressOn = false;
        if (_TaskBarObject* taskbar = TaskbarObj()) {
            LONG done = 0;
            taskbar->SetProgressState(static_cast<LONG>(reinterpret_cast<INT_PTR>(Window())), TB_NOPROGRESS, &done);
        }
    }
    // SlideEvent turns this timer on again at the end of the slide, if the new page shows stored
    // settings.
    if (timerRefresh_ && timerRefresh_->Enabled()) timerRefresh_->SetEnabled(false);
    listPart_->ForceStopRefreshClean();

    for (int i = 0; i <= 8; ++i) HideIfShown(Ctl(L"CmdMain", i));
    // Done after the hiding above, so a button is not seen changing from disabled to enabled. Only
    // those that report themselves disabled are written to.
    for (int i = 0; i <= 8; ++i) {
        forms::HostedControl* button = Ctl(L"CmdMain", i);
        if (!button) continue;
        VARIANT enabled;
        VariantInit(&enabled);
        if (SUCCEEDED(button->Get(L"Enabled", &enabled)) && enabled.vt == VT_BOOL && enabled.boolVal == VARIANT_FALSE)
            (void)button->Put(L"Enabled", comkit::BoolValue(true));
        VariantClear(&enabled);
    }
    // CmdMain 2 is the model for the primary buttons: it gets its green and white back first, then
    // 0, 1, 4 and 5 take their colours from it. The others keep theirs, such as 6 and 7 with their
    // black text.
    if (forms::HostedControl* primary = Ctl(L"CmdMain", 2)) {
        if (ColourOf(*primary, L"BackColor") != kButtonGreen) {
            (void)primary->Put(L"BackColor", comkit::LongValue(static_cast<LONG>(kButtonGreen)));
            (void)primary->Put(L"ForeColor", comkit::LongValue(static_cast<LONG>(kWhite)));
        }
        // Read back from the control instead of taken from the constants, so the others match what
        // it really shows.
        const OLE_COLOR back = ColourOf(*primary, L"BackColor");
        const OLE_COLOR fore = ColourOf(*primary, L"ForeColor");
        for (int i : {0, 1, 4, 5}) {
            forms::HostedControl* button = Ctl(L"CmdMain", i);
            if (!button || ColourOf(*button, L"BackColor") == back) continue;
            (void)button->Put(L"BackColor", comkit::LongValue(static_cast<LONG>(back)));
            (void)button->Put(L"ForeColor", comkit::LongValue(static_cast<LONG>(fore)));
        }
    }
    for (size_t a = 0; a < std::size(kHiddenArrays); ++a)
        for (int i = 0; i <= kHiddenArrayLast[a]; ++i) HideIfShown(Ctl(kHiddenArrays[a], i));
    HideIfShown(Ctl(L"ProgrLoad"));
    for (forms::PictureBox* box : {&picInDraw_, &picBoxes_[0], &picBoxes_[1], &picBoxes_[2]})
        if (box->Visible()) box->SetVisible(false);
    for (int i = 0; i <= 2; ++i) HideIfShown(Ctl(L"ChBox", i));
    if (IsWindowVisible(txtProcesses_.Window())) txtProcesses_.SetVisible(false);
    if (IsWindowVisible(lvProcesses_.Window())) lvProcesses_.SetVisible(false);
    // LabSubT is not in this table: the subtitle under the header stays through every page change.
    for (const wchar_t* name : kHiddenLabels)
        if (forms::Label* label = Lab(name); label && label->Visible()) label->SetVisible(false);
    for (forms::FormTimer* timer : {timScanUpdate_.get(), timSwitch_.get(), timSwitch2_.get()})
        if (timer && timer->Enabled()) timer->SetEnabled(false);
    for (forms::TextBox& box : txtActInfo_)
        if (IsWindowVisible(box.Window())) box.SetVisible(false);
    // Hiding PicHead also makes the next DrawMainScreen ask for a full draw instead of a partial
    // one.
    if (picHead_.Visible()) picHead_.SetVisible(false);
    if (TabsHiddenOnChange(pages.activeFrame, pages.prevFrame))
        for (int i = 0; i <= 3; ++i) HideIfShown(Ctl(L"TabEx", i));
    // The take-action dialog reads this count, so a selection must not outlast its page.
    selectedCount = 0;
}

// --- the text routine --------------------------------------------------------

LONG FrmMain::PaintFormText(const std::wstring& text, const std::wstring& fontName, LONG fontSize, COLORREF colour,
                            LONG anchor, LONG top, LONG x, LONG& flags) {
    // flags is passed on by reference, so the caller sees any change the shared routine makes to
    // it.
    return forms::PaintFormText({*this, &picHead_}, forms::TextRectRule::MainWindow,
                                {text, fontName, fontSize, colour, anchor, top, x}, flags);
}

}  // namespace veltrane::app
