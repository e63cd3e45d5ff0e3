/*
 * Draws a long page of text and pictures once and afterwards scrolls it by moving its window
 * inside a smaller viewport window. DialogLoad creates the windows without their final places; the
 * first paint places them, draws the page at a provisional height and measures it from the bottoms
 * the text calls return. Later paints only move and resize. The wheel writes a value to the scroll
 * bar, and the bar's change event moves the page. range_ holds the position both ways use, and
 * pageResult_ collects failures of the drawing and bar calls.
 */
#include "app/dialogs/frm_about.h"

#include "app/core/config/mod_config.h"
#include "app/core/lang/mod_lang.h"
#include "libs/comkit/bstr.h"
#include "libs/comkit/late_binding.h"
#include "libs/forms/form_text.h"
#include "libs/forms/twips.h"

#include <algorithm>
#include <cmath>

namespace veltrane::app::dialogs {
namespace {

constexpr size_t kPageIconSlot = 1;  // PageIcon, after the header picture

// Events of the page (ContainerControl) and of the scroll bar (StdVScroll).
constexpr DISPID kPageMouseMove = 5;
constexpr DISPID kPageScrollEvent = 10;
constexpr DISPID kScrollValueChanged = 9;

// The page before its sections are measured, and the margins around it.
constexpr int kFirstPageHeight = 2000;
constexpr int kScrollBarWidth = 17;
constexpr int kScrollBarTop = 50;
constexpr int kScrollBarHeightLess = 135;
constexpr int kViewportLeft = 30;
constexpr int kViewportTop = 35;
constexpr int kViewportHeightLess = 120;
constexpr int kPageWiderThanViewport = 30;
constexpr int kButtonMargin = 8;
constexpr int kFirstButtonFromBottom = 50;
constexpr int kLaterButtonFromBottom = 45;

// The three black lines under the header: y and alpha.
constexpr struct {
    // From y 34 up to y 32 the alpha falls from 90 over 30 to 10, so the edge fades out upwards.
    int y;
    BYTE alpha;
} kHeaderLines[] = {{34, 90}, {33, 30}, {32, 10}};

// Texts: black; header lines left-aligned on one line, sections centred.
constexpr LONG kHeaderFlags = 0x40024;
constexpr LONG kHeadingFlags = 0x40025;
constexpr LONG kBodyFlags = 0x40015;
constexpr LONG kHeaderLeft = 90;
constexpr LONG kHeaderTop = 10;
constexpr LONG kSectionsBelowHeader = 200;
constexpr LONG kBetweenSections = 40;
constexpr LONG kTextGap = 10;
constexpr LONG kPageBottomMargin = 100;

constexpr const wchar_t* kSectionKeys[] = {L"TDESC_ABOUT_MAINDESC", L"TDESC_ABOUT_ABOUT_COMPANY",
                                           L"TDESC_ABOUT_VISION"};

DialogFrameLook AboutFrame() {
    DialogFrameLook frame;
    frame.pictureIds = {kPictureHeader, kPictureButtonU51};  // HeaderPicture, PageIcon
    return frame;
}

// Hosted controls are placed in twips, with width and height in the right and bottom fields of
// their RECT; the layout here reckons in pixels. The two axes convert separately because their
// resolutions can differ.
LONG Pixels(LONG twips, bool vertical) {
    return vertical ? forms::TwipsToPixelsY(twips) : forms::TwipsToPixelsX(twips);
}

// The page's drawing surface (its DeviceContextHandl); none when it cannot
// be read.
HDC PageDc(forms::HostedControl* page) {
    // The control hands its HDC out as a 32-bit LONG. Windows handles carry only 32 significant
    // bits, so widening through LONG_PTR restores a valid handle in a 64-bit process too.
    LONG handle = 0;
    if (!page || FAILED(page->GetLong(L"DeviceContextHandl", handle))) return nullptr;
    return reinterpret_cast<HDC>(static_cast<LONG_PTR>(handle));
}

}  // namespace

// The lambdas look the texts and the folder up when they are called, so the page takes the
// language in force when it is built, not when the form was constructed.
AboutServices ProgramAboutServices() {
    AboutServices services;
    services.text = [](const std::wstring& key) { return Lang().GetText(key); };
    services.textPart = [](const std::wstring& key, int32_t piece) { return Lang().GetTextPart(key, piece); };
    services.logoPath = [] { return Config().programFolder() + L"\\Media\\Images\\logo.png"; };
    return services;
}

FrmAbout::FrmAbout(AboutServices services) : DialogForm(AboutFrame()), services_(std::move(services)) {}

FrmAbout::~FrmAbout() = default;

// The first failure stays: once pageResult_ holds one, later results are dropped until DialogLoad
// sets it back to S_OK.
void FrmAbout::KeepPageResult(HRESULT result) {
    if (SUCCEEDED(pageResult_) && FAILED(result)) pageResult_ = result;
}

ScrollRange FrmAbout::Range() const { return range_; }

int FrmAbout::PageHeight() const { return pageHeight_; }

void FrmAbout::DialogLoad() {
    built_ = false;
    drawOnPage_ = false;
    pageResult_ = S_OK;
    pageHeight_ = kFirstPageHeight;
    framePicBox_ = std::make_unique<forms::PictureBox>();
    // A real rectangle in pixels, one pixel wide and high; PlaceViewport gives the size at the
    // first paint.
    if (!framePicBox_->Create(Window(), L"FramePicBox", {kViewportLeft, kViewportTop, kViewportLeft + 1,
                                                          kViewportTop + 1}))
        KeepFrameResult(HRESULT_FROM_WIN32(GetLastError()));
    framePicBox_->SetBackColor(RGB(0xF0, 0xF0, 0xF0));
    framePicBox_->Cls();
    if (!AddRoutedControl(L"CControls.ContainerControl", L"FrameX", kNoIndex, {0, 0, 450, 450},
                          [this](forms::ControlEventArgs& e) { PageEvent(e); }))
        KeepFrameResult(REGDB_E_CLASSNOTREG);
    // The page lives in the viewport's window.
    if (forms::HostedControl* page = Page(); page && framePicBox_->Window()) {
        // As a child of the viewport the page is clipped to it and is placed relative to its
        // corner, so a negative top scrolls the page up.
        SetParent(page->Window(), framePicBox_->Window());
        KeepFrameResult(page->Put(L"BackColor", comkit::LongValue(static_cast<LONG>(RGB(0xF0, 0xF0, 0xF0)))));
    }
    if (!AddRoutedControl(L"CControls.StdVScroll", L"ScrollBox", kNoIndex,
                          {0, forms::PixelsToTwipsY(kScrollBarTop), forms::PixelsToTwipsX(kScrollBarWidth), 1500},
                          [this](forms::ControlEventArgs& e) { ScrollBoxEvent(e); }))
        KeepFrameResult(REGDB_E_CLASSNOTREG);
    // Bar and button stay hidden until BuildFirst has put them in place.
    if (forms::HostedControl* bar = ScrollBar()) bar->SetVisible(false);
    if (forms::HostedControl* back = AddCaptionedButton(0, services_.text(L"BUTTON_GO_BACK"), [this] { CloseDialog(); }))
        back->SetVisible(false);
}

void FrmAbout::DialogUnload() {
    // The page goes before the viewport that holds its window.
    RemoveControl(L"FrameX");
    // Windows destroys child windows with their parent, so dropping the viewport first would take
    // the page's window away from its control.
    framePicBox_.reset();
    built_ = false;
}

void FrmAbout::PaintDialog(controls::CanvasPaint& paint, LONG) {
    const int W = ScaleWidth();
    for (const auto& line : kHeaderLines) paint.Fill(0, 0, 0, line.alpha, 0, line.y, W, 1);
    // The paint's own offset is ignored: the page is laid out with offset 0.
    BuildAboutPage(0);
}

void FrmAbout::BuildAboutPage(LONG xOffset) {
    // If a control could not be created, nothing is built and built_ stays false, so each paint
    // checks again.
    if (!Page() || !ScrollBar() || !BackButton() || !framePicBox_) return;
    if (!built_) {
        BuildFirst(xOffset);
        built_ = true;
    } else {
        LayOutAgain(xOffset);
    }
}

// Places bar, viewport and page from the right edge inwards. With W 1000, H 600, a 17 pixel bar
// and offset 0, the bar starts at 1000 - 8 - 17 = 975 and the viewport is 975 - 31 = 944 wide.
// From its left edge at 30 it ends at 974, one pixel before the bar. Both end at y 515: 50 + 465
// and 35 + 480.
void FrmAbout::PlaceViewport(LONG xOffset) {
    const int W = ScaleWidth(), H = ScaleHeight();
    forms::HostedControl* bar = ScrollBar();
    const RECT barPlace = bar->Placement();
    const LONG barWidth = Pixels(barPlace.right, false);
    const LONG barLeft = W - kButtonMargin - barWidth - xOffset;
    bar->Move(forms::PixelsToTwipsX(barLeft), forms::PixelsToTwipsY(kScrollBarTop), barPlace.right,
              forms::PixelsToTwipsY(H - kScrollBarHeightLess));
    // The offset is taken off again because the viewport's left edge moves right by it; so the
    // right edge stays one pixel before the bar.
    const double viewportWidth = barLeft - 31.0 - xOffset;
    framePicBox_->Move({static_cast<double>(xOffset + kViewportLeft), kViewportTop, viewportWidth,
                        static_cast<double>(H - kViewportHeightLess)});
    pageWidth_ = static_cast<int>(viewportWidth) + kPageWiderThanViewport;
    forms::HostedControl* page = Page();
    const RECT pagePlace = page->Placement();
    // Left and top are kept, so a new layout does not itself scroll the page.
    page->Move(pagePlace.left, pagePlace.top, forms::PixelsToTwipsX(pageWidth_), forms::PixelsToTwipsY(pageHeight_));
}

void FrmAbout::SetRange(const ScrollRange& range) {
    // The bar keeps Max above Min (a range of 0 shows as 0 to 1); the page's
    // own range is kept here and rules the wheel and the page's place.
    range_ = range;
    // range_ is already set here, so ScrollBoxEvent, should one of these writes raise it, clamps
    // to the new range. Value goes last, when both limits are in place.
    forms::HostedControl* bar = ScrollBar();
    KeepPageResult(bar->Put(L"Min", comkit::LongValue(range.min)));
    KeepPageResult(bar->Put(L"Max", comkit::LongValue(range.max)));
    KeepPageResult(bar->Put(L"Value", comkit::LongValue(range.value)));
}

void FrmAbout::BuildFirst(LONG xOffset) {
    const int W = ScaleWidth(), H = ScaleHeight();
    forms::HostedControl* back = BackButton();
    const RECT backPlace = back->Placement();
    back->Move(forms::PixelsToTwipsX(W - Pixels(backPlace.right, false) - kButtonMargin - xOffset),
               forms::PixelsToTwipsY(H - kFirstButtonFromBottom), backPlace.right, backPlace.bottom);
    back->SetVisible(true);

    // The height is known only after the text is drawn, so drawing starts on a page of provisional
    // height.
    pageHeight_ = kFirstPageHeight;
    PlaceViewport(xOffset);
    SetRange(FirstRange(pageHeight_, framePicBox_->ScaleHeight()));
    ScrollBar()->SetVisible(true);

    forms::HostedControl* page = Page();
    KeepPageResult(comkit::LateCall(page->Object(), L"ClsFrame", {}));
    const HDC pageDc = PageDc(page);
    // Without a canvas or a page surface the pictures are left out, but the text below is still
    // painted.
    if (_PaintCanvas* canvas = Canvas(); canvas && pageDc) {
        LONG drew = 0;
        if (IUnknown* icon = Picture(kPageIconSlot))
            KeepPageResult(canvas->DrawPicture(icon, static_cast<LONG>(reinterpret_cast<LONG_PTR>(pageDc)), 10, 10,
                                               70, 70, 100, 0, &drew));
        comkit::Bstr logo(services_.logoPath());
        // Centres the 400 pixel logo in the viewport: a width of 944 gives 272. Dividing by 2.0
        // keeps the half, so 945 gives 272.5, rounded to 273.
        const LONG logoLeft = std::lround((framePicBox_->ScaleWidth() - 400) / 2.0);
        // A missing logo leaves its place empty (the answer is 0, no error).
        KeepPageResult(canvas->DrawImageFile(logo.Get(), static_cast<LONG>(reinterpret_cast<LONG_PTR>(pageDc)),
                                             logoLeft, 130, 400, 110, 100, 0, &drew));
    }

    // The offset 5 with uncentred flags is what sends the header to the page while drawOnPage_ is
    // still false; another offset would put it on the form. The returned bottom is the top of the
    // next text.
    const LONG titleBottom = PaintAboutText(services_.textPart(L"TDESC_ABOUT_PAGE", 0), L"Calibri", 20, 5,
                                            kHeaderTop, kHeaderLeft, kHeaderFlags);
    const LONG subtitleBottom = PaintAboutText(services_.textPart(L"TDESC_ABOUT_PAGE", 1), L"Calibri", 12, 5,
                                               titleBottom, kHeaderLeft, kHeaderFlags);
    drawOnPage_ = true;
    // The logo reaches down to 130 + 110 = 240, and this gap leaves its room between subtitle and
    // sections.
    LONG top = subtitleBottom + kSectionsBelowHeader;
    for (const wchar_t* key : kSectionKeys) {
        // Piece 0 of each text is the heading and piece 1 the body, which starts where the heading
        // ended.
        const LONG headingBottom =
            PaintAboutText(services_.textPart(key, 0), L"Segoe UI", 18, xOffset, top, kTextGap, kHeadingFlags);
        const LONG bodyBottom =
            PaintAboutText(services_.textPart(key, 1), L"Calibri", 12, xOffset, headingBottom, kTextGap, kBodyFlags);
        top = bodyBottom + kBetweenSections;
    }
    drawOnPage_ = false;
    // The loop adds a gap after the last section too, so it comes off again: a last body ending at
    // 900 leaves top at 940, and the page becomes 940 - 40 + 100 = 1000 high.
    pageHeight_ = top - kBetweenSections + kPageBottomMargin;
    const RECT pagePlace = page->Placement();
    page->Move(pagePlace.left, pagePlace.top, pagePlace.right, forms::PixelsToTwipsY(pageHeight_));
    // The range follows the measured page, not the 2000 pixels it was drawn
    // on: else the end of the scroll shows an empty page below the last
    // section until some later paint measures it again.
    SetRange(Relayout(Range(), pageHeight_, framePicBox_->ScaleHeight()));
    InvalidateRect(page->Window(), nullptr, FALSE);
    // Shown last, when the page is drawn and has its final height.
    framePicBox_->SetVisible(true);
}

// Draws and measures nothing: pageHeight_ stays as BuildFirst found it, and only places and the
// scroll range follow the form's new size.
void FrmAbout::LayOutAgain(LONG xOffset) {
    const int W = ScaleWidth(), H = ScaleHeight();
    forms::HostedControl* back = BackButton();
    const RECT backPlace = back->Placement();
    back->Move(forms::PixelsToTwipsX(W - Pixels(backPlace.right, false) - kButtonMargin - xOffset),
               forms::PixelsToTwipsY(H - kLaterButtonFromBottom), backPlace.right, backPlace.bottom);
    PlaceViewport(xOffset);
    SetRange(Relayout(Range(), pageHeight_, framePicBox_->ScaleHeight()));
}

LONG FrmAbout::PaintAboutText(const std::wstring& text, const std::wstring& font, LONG size, LONG xOffset, LONG top,
                              LONG addition, LONG flags) {
    const bool centred = (flags & forms::kTextCenter) != 0;
    forms::HostedControl* page = Page();
    const HDC pageDc = PageDc(page);
    // Without a page surface even page texts fall through to the form's own routine below, so
    // callers still get a bottom to go on from.
    if ((drawOnPage_ || (xOffset == 5 && !centred)) && pageDc) {
        // The sections are centred in the viewport, not in the wider page, so
        // that no line runs under the scroll bar.
        const int viewport = framePicBox_ ? framePicBox_->ScaleWidth() : pageWidth_;
        // Sections get the viewport's width, the header the page's, for example 944 against 974.
        forms::TextPage target(pageDc, drawOnPage_ ? viewport : pageWidth_, viewport);
        return forms::PaintFormText(target, *this,
                                    drawOnPage_ ? forms::TextRectRule::PageSections : forms::TextRectRule::PageHeader,
                                    {text, font, size, 0, xOffset, top, addition}, flags);
    }
    return PaintFormText(text, font, size, 0, xOffset, top, addition, flags);
}

void FrmAbout::PageEvent(forms::ControlEventArgs& e) {
    forms::HostedControl* page = Page();
    if (!page) return;
    if (e.Id() == kPageMouseMove) {
        // A press and release on the page give it the focus, so the wheel
        // reaches it.
        SendMessageA(page->Window(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
        SendMessageA(page->Window(), WM_LBUTTONUP, MK_LBUTTON, 0);
    } else if (e.Id() == kPageScrollEvent && ScrollBar()) {
        // Only the value changes here; the page moves when the bar reports it to ScrollBoxEvent.
        range_.value = WheelValue(range_, e.Long(0));
        KeepPageResult(ScrollBar()->Put(L"Value", comkit::LongValue(range_.value)));
    }
}

void FrmAbout::ScrollBoxEvent(forms::ControlEventArgs& e) {
    if (e.Id() != kScrollValueChanged || !Page() || !framePicBox_) return;
    // For a range of 0 the bar can report 1, which becomes 0 here, so a page that fits does not
    // move. The inner max keeps the upper limit from falling below the lower one, which std::clamp
    // does not allow.
    range_.value = std::clamp<LONG>(e.Long(0), range_.min, std::max(range_.min, range_.max));
    const RECT place = Page()->Placement();
    // A value of 300 puts the page's top 300 pixels above the viewport's.
    Page()->Move(place.left, forms::PixelsToTwipsY(-range_.value), place.right, place.bottom);
    framePicBox_->Refresh();
}

}  // namespace veltrane::app::dialogs
