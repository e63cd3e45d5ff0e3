/*
 * Loads and paints a caption bar button whose normal look is just the cleared surface with a
 * picture or a caption on it. Both load paths fill the members through the property table, split
 * the draw colour and then paint. The paint lays grey over the surface for hover and pressed, then
 * takes one of two branches, picture or text, on buttonActive_.
 */
#include "libs/controls/std_control_button.h"

#include "libs/controls/canvas_paint.h"
#include "libs/controls/property_table.h"
#include "libs/forms/twips.h"

namespace veltrane::controls {
namespace {

constexpr UINT kSingleLineFormat = 0x40024;  // DT_WORD_ELLIPSIS | DT_SINGLELINE | DT_VCENTER
constexpr int kBandWidth = 50;

}  // namespace

StdControlButton::StdControlButton() {
    DeclareEventInterface(DIID___StdControlButton);
    SetFocusRedraw(FocusRedraw::Never);
}

const PropertyTable<StdControlButton>& StdControlButton::Table() {
    using B = StdControlButton;
    static const PropertyTable<B> table{
        {L"Enabled", &B::enabled_, Flag(true), Flag(true), kToSurfaceEnabled | kRedraw},
        {L"HandCur", &B::handCursor_, Flag(false), Flag(false), kToSurfaceCursor},
        // A new caption button shows the close picture; a stored one without
        // the key reads picture 1.
        {L"ButtonIcon", &B::buttonIcon_, Number(39), Number(1), kRedraw},
        {L"ButtonActive", &B::buttonActive_, Flag(false), Flag(false), kRedraw},
        {L"AutoSize", &B::autoSize_, Flag(false), Flag(false), kRedraw, &B::AdjustSize},
        {L"DefaultSize", &B::defaultSize_, Number(100), Number(1), kRedraw, &B::AdjustSize},
        {L"DrawIconBack", &B::drawIconBack_, Flag(false), Flag(false), kRedraw},
        // The draw colour is also the background.
        {L"DrawColor", &B::drawColor_, Number(0), Number(0), kToSurfaceBack | kRedraw, &B::SplitDrawColour},
        {L"MousePointer", &B::mousePointer_, Number(0), Number(0), kToSurfaceCursor | kRedraw},
        {L"TextAlign", &B::textAlign_, Number(0), Number(0), kRedraw},
        {L"Caption", &B::caption_, kAmbientName, kAmbientName, kRedraw, &B::AdjustSizeIfAuto},
        {L"ForeColor", &B::foreColor_, kAmbientFore, kAmbientFore, kToSurfaceFore | kRedraw},
        {L"Font", &B::font_, kAmbientFont, kAmbientFont, kToSurfaceFont | kRedraw},
    };
    return table;
}

HRESULT StdControlButton::InitProperties() {
    Table().Init(*this);
    // The icon band is filled from drawSplit_, which must be derived from the loaded drawColor_
    // before the paint reads it.
    SplitDrawColour();
    Redraw(kNormal);
    return S_OK;
}

HRESULT StdControlButton::ReadProperties(IPropertyBag* bag) {
    // A failed read returns before the split and the paint; success codes other than S_OK carry
    // on.
    if (HRESULT read = Table().Read(*this, bag); FAILED(read)) return read;
    SplitDrawColour();
    Redraw(kNormal);
    return S_OK;
}

void StdControlButton::Redraw(int state) {
    HDC dc = Surface().Dc();
    if (!Surface().Window() || !dc) return;
    RememberState(state);
    const LONG width = Surface().ClientWidth(), height = Surface().ClientHeight();
    Surface().Clear();
    {
        // The block ends this object's life before Refresh, the same order as in
        // StdButton::Redraw, which detaches the canvas first.
        CanvasPaint paint(Canvas(), dc);
        // Normal and disabled buttons get no face. The grey here has alpha 100, not the 255 of
        // StdButton's face, so the background still shows through.
        if (enabled_ && (state == kHover || state == kPressed)) {
            const BYTE grey = state == kHover ? 210 : 190;
            paint.Fill(grey, grey, grey, 100, 1, 1, width - 2, height - 2);
        }
        if (buttonActive_) {
            if (drawIconBack_) {
                if (enabled_) {
                    const BYTE alpha = state == kHover ? 180 : state == kPressed ? 240 : 210;
                    paint.Fill(drawSplit_.red, drawSplit_.green, drawSplit_.blue, alpha, 1, 1, kBandWidth, height - 2);
                } else {
                    paint.Fill(0, 0, 0, 50, 1, 1, kBandWidth, height - 2);
                }
            }
            LONG id = buttonIcon_;
            comkit::ComPtr<IUnknown> picture;
            paint.Keep(Pictures()->GetResource(&id, picture.Put()));
            // The picture scales with the button instead of staying 32 x 32, keeping 4 rows free
            // above and below: 46 x 30 gives a side of 22 and a left edge at (46 - 22) / 2 = 12.
            const LONG side = height - 8;
            const BYTE alpha = !enabled_ ? 40 : state == kNormal ? 90 : 100;
            paint.Picture(picture.Get(), forms::RoundHalfEven((width - side) / 2.0), 4, side, side, alpha);
        } else {
            // The caption has the whole width but for 8 columns at each side, since no picture is
            // drawn in this branch.
            RECT text{8, 2, width - 8, height - 2};
            DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &text,
                      static_cast<UINT>(textAlign_) | kSingleLineFormat);
        }
    }
    Surface().Refresh();
}

}  // namespace veltrane::controls
