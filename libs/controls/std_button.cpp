/*
 * Loads a push button's properties and paints it. One table ties each property key to a member,
 * its defaults and the work a change calls for. Loading fills the members through that table, then
 * derives the split draw colour, paints and refreshes the tooltip, in that order. Painting works
 * from those members and the state passed in, and leaves the caption's rectangle behind for later
 * callers.
 */
#include "libs/controls/std_button.h"

#include "libs/comkit/bstr.h"
#include "libs/controls/property_table.h"
#include "libs/forms/twips.h"

#include <cmath>

namespace veltrane::controls {
namespace {

// DrawTextW formats: word ellipsis and vertical centring, then either word
// wrapping or one line.
constexpr UINT kWrappedFormat = 0x40014;    // DT_WORD_ELLIPSIS | DT_WORDBREAK | DT_VCENTER
constexpr UINT kSingleLineFormat = 0x40024; // DT_WORD_ELLIPSIS | DT_SINGLELINE | DT_VCENTER
constexpr COLORREF kDisabledText = RGB(112, 112, 112);
constexpr int kBandWidth = 50;
constexpr int kPictureSize = 32;

}  // namespace

StdButton::StdButton() { DeclareEventInterface(DIID___StdButton); }

// Built on the first call and shared by all buttons, so its rows hold member pointers, not values.
// The two defaults after the member serve a new button and a stored one without the key. The
// header's Put and Get calls name rows by the same key text, so a renamed key must change there
// too.
const PropertyTable<StdButton>& StdButton::Table() {
    using B = StdButton;
    // The tooltip rows carry no kRedraw because Redraw uses none of their members; they name
    // RefreshTooltip instead.
    static const PropertyTable<B> table{
        {L"Caption", &B::caption_, kAmbientName, kAmbientName, kRedraw, &B::AdjustSizeIfAuto},
        {L"ForeColor", &B::foreColor_, kAmbientFore, kAmbientFore, kToSurfaceFore | kRedraw},
        {L"BackColor", &B::backColor_, kAmbientBack, kAmbientBack, kToSurfaceBack | kRedraw},
        {L"Font", &B::font_, kAmbientFont, kAmbientFont, kToSurfaceFont | kRedraw},
        {L"Enabled", &B::enabled_, Flag(true), Flag(true), kToSurfaceEnabled | kRedraw},
        {L"HandCur", &B::handCursor_, Flag(false), Flag(false), kToSurfaceCursor},
        {L"ButtonIcon", &B::buttonIcon_, Number(1), Number(1), kRedraw},
        {L"ButtonActive", &B::buttonActive_, Flag(false), Flag(false), kRedraw},
        {L"AutoSize", &B::autoSize_, Flag(false), Flag(false), kRedraw, &B::AdjustSize},
        // A new button starts at 100; a stored one without the key reads 1.
        {L"DefaultSize", &B::defaultSize_, Number(100), Number(1), kRedraw, &B::AdjustSize},
        {L"DrawIconBack", &B::drawIconBack_, Flag(false), Flag(false), kRedraw},
        {L"DrawColor", &B::drawColor_, Number(0), Number(0), kRedraw, &B::SplitDrawColour},
        {L"TextAlign", &B::textAlign_, Number(0), Number(0), kRedraw},
        {L"BreakWords", &B::breakWords_, Flag(false), Flag(false), kRedraw},
        {L"ToolTip", &B::toolTip_, Text(L""), Text(L""), 0, &B::RefreshTooltip},
        {L"ToolTipTitle", &B::toolTipTitle_, Text(L""), Text(L""), 0, &B::RefreshTooltip},
        {L"ToolTipIcon", &B::toolTipIcon_, Number(0), Number(0), 0, &B::RefreshTooltip},
        {L"ToolTipStyle", &B::toolTipStyle_, Number(0), Number(0), 0, &B::RefreshTooltip},
    };
    return table;
}

// ---------------------------------------------------------------- persistence

HRESULT StdButton::InitProperties() {
    Table().Init(*this);
    // Redraw fills the icon band from drawSplit_, so the split must follow the table's load and
    // precede the paint.
    SplitDrawColour();
    Redraw(kNormal);
    RefreshTooltip();
    return S_OK;
}

HRESULT StdButton::ReadProperties(IPropertyBag* bag) {
    if (HRESULT read = Table().Read(*this, bag); FAILED(read)) return read;
    SplitDrawColour();
    Redraw(kNormal);
    RefreshTooltip();
    return S_OK;
}

HRESULT StdButton::Destroy() {
    tooltip_.Destroy();
    return DrawnControl::Destroy();
}

// ---------------------------------------------------------------- drawing

void StdButton::Redraw(int state) {
    HDC dc = Surface().Dc();
    // Without a window or device context nothing is drawn, and the state is not remembered either.
    if (!Surface().Window() || !dc) return;
    RememberState(state);
    const int width = Surface().ClientWidth(), height = Surface().ClientHeight();
    Surface().Clear();
    LONG handle = 0, ignored = 0;
    // AttachDC takes a LONG. Windows handles have 32 significant bits, so the narrowing loses
    // nothing in a 64-bit process.
    const LONG dcValue = static_cast<LONG>(reinterpret_cast<LONG_PTR>(dc));
    _PaintCanvas* canvas = Canvas();
    _ResourceBag* pictures = Pictures();
    canvas->AttachDC(dcValue, &handle);

    BYTE grey = 212;
    if (enabled_) grey = state == kHover ? 210 : state == kPressed ? 190 : 200;
    // Starting at 1, 1 and taking two pixels off each side length leaves a one-pixel rim: 200 x 40
    // gives a face of 198 x 38.
    canvas->FillRectAlpha(handle, grey, grey, grey, 255, 1, 1, width - 2, height - 2, &ignored);

    if (buttonActive_) {
        if (drawIconBack_) {
            if (enabled_) {
                const BYTE alpha = state == kHover ? 180 : state == kPressed ? 240 : 210;
                canvas->FillRectAlpha(handle, drawSplit_.red, drawSplit_.green, drawSplit_.blue, alpha, 1, 1,
                                       kBandWidth, height - 2, &ignored);
            } else {
                canvas->FillRectAlpha(handle, 0, 0, 0, 50, 1, 1, kBandWidth, height - 2, &ignored);
            }
        }
        // GetResource takes the number by address, so it gets a copy and cannot alter the
        // property.
        LONG id = buttonIcon_;
        comkit::ComPtr<IUnknown> picture;
        pictures->GetResource(&id, picture.Put());
        const BYTE alpha = !enabled_ ? 40 : state == kHover ? 90 : state == kPressed ? 100 : 80;
        const LONG top = forms::RoundHalfEven((height - kPictureSize) / 2.0);
        canvas->DrawPicture(picture.Get(), dcValue, 12, top, kPictureSize, kPictureSize, alpha, 0, &ignored);
    }

    // With a picture the text starts at 56, clear of the band, which covers columns 1 to 50. A 200
    // x 40 button then gets {56, 4, 188, 36}.
    textRect_ = {buttonActive_ ? 56 : 12, 4, width - 12, height - 4};
    // DrawTextW takes its colour from the device context, so the grey is set for this one call and
    // foreColor_ is put back after it.
    if (!enabled_) Surface().SetForeColor(kDisabledText);
    // TextAlign is OR-ed in as DT_ bits: 0 is left, 1 is DT_CENTER, 2 is DT_RIGHT.
    const UINT format = static_cast<UINT>(textAlign_) | (breakWords_ ? kWrappedFormat : kSingleLineFormat);
    DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &textRect_, format);
    if (!enabled_) Surface().SetForeColor(foreColor_);

    canvas->DetachDC(handle, &ignored);
    Surface().Refresh();
}

void StdButton::RefreshTooltip() {
    tooltip_.Refresh(toolTip_, toolTipTitle_, toolTipIcon_, toolTipStyle_, Surface().Window());
}

// ---------------------------------------------------------------- properties

HRESULT StdButton::SetTooltipFont(LONG rHwnd) {
    tooltip_.SetFontToWindow(rHwnd);
    return S_OK;
}

}  // namespace veltrane::controls
