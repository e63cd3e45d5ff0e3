/*
 * Implements two tile controls in one template, which picks between their looks at compile time
 * through kFlat. A property table fills the members, and Redraw is where all painting meets: it
 * records the state, clears, lets PaintTile or PaintFlat draw shapes and picture, then writes the
 * caption on top and refreshes the surface. Mouse moves, ForceDraw and new face colours all go
 * through Redraw, so each look is derived afresh from the stored members and the state passed in.
 */
#include "libs/controls/picture_tiles.h"

#include "libs/controls/canvas_paint.h"
#include "libs/forms/twips.h"

namespace veltrane::controls {
namespace {

constexpr UINT kWrappedFormat = 0x40014;     // DT_WORD_ELLIPSIS | DT_WORDBREAK | DT_VCENTER
constexpr UINT kSingleLineFormat = 0x40024;  // DT_WORD_ELLIPSIS | DT_SINGLELINE | DT_VCENTER
constexpr COLORREF kDisabledText = RGB(112, 112, 112);
constexpr BYTE kDisabledFace = 212;
constexpr LONG kSelectionMarker = 93;
constexpr LONG kStripHeight = 15;
constexpr int kTilePicture = 105;
constexpr int kFlatPicture = 70;
constexpr int kBandWidth = 50;
// Black shadow lines, outermost last: the tile fades outwards.
constexpr BYTE kShadow[3] = {40, 20, 5};
// The flat button's bottom lines from y = H-3 down, by hover and press.
constexpr BYTE kFlatHover[3] = {40, 20, 5};
constexpr BYTE kFlatPressed[3] = {90, 40, 10};

// A tie goes to the even neighbour: (150 - 105) / 2.0 = 22.5 gives 22, while 23.5 at width 152
// gives 24.
LONG Half(double value) { return forms::RoundHalfEven(value); }

}  // namespace

template <class Interface, class Derived>
const PropertyTable<Derived>& PictureTile<Interface, Derived>::Table() {
    using T = PictureTile<Interface, Derived>;
    using D = Derived;
    using Step = void (D::*)();
    const Step refresh = static_cast<Step>(&T::RefreshTooltip);
    // The tile repaints a new back colour at once; its flat twin at the next paint.
    const unsigned backEffects = kToSurfaceBack | (Derived::kFlat ? 0u : static_cast<unsigned>(kRedraw));
    // Built on the first call and then shared by all instances of the same control, which works
    // because the rows hold member pointers and no object.
    static const PropertyTable<D> table{
        {L"Caption", static_cast<std::wstring D::*>(&T::caption_), kAmbientName, kAmbientName, 0,
         static_cast<Step>(&T::AdjustSizeIfAuto)},
        {L"ForeColor", static_cast<OLE_COLOR D::*>(&T::foreColor_), kAmbientFore, kAmbientFore, kToSurfaceFore},
        {L"BackColor", static_cast<OLE_COLOR D::*>(&T::backColor_), kAmbientBack, kAmbientBack, backEffects},
        {L"Font", static_cast<comkit::ComPtr<IFontDisp> D::*>(&T::font_), kAmbientFont, kAmbientFont, kToSurfaceFont},
        {L"Enabled", static_cast<bool D::*>(&T::enabled_), Flag(true), Flag(true), kToSurfaceEnabled},
        {L"HandCur", static_cast<bool D::*>(&T::handCursor_), Flag(false), Flag(false), kToSurfaceCursor},
        // A new tile shows picture 62; a stored one without the keys reads 1.
        {L"ButtonIcon", static_cast<LONG D::*>(&T::buttonIcon_), Number(62), Number(1)},
        {L"ButtonIcon2", static_cast<LONG D::*>(&T::buttonIcon2_), Number(62), Number(1)},
        {L"ButtonIcon3", static_cast<LONG D::*>(&T::buttonIcon3_), Number(62), Number(1)},
        {L"ButtonActive", static_cast<bool D::*>(&T::buttonActive_), Flag(false), Flag(false)},
        {L"AutoSize", static_cast<bool D::*>(&T::autoSize_), Flag(false), Flag(false), kRedraw,
         static_cast<Step>(&T::AdjustSize)},
        {L"DefaultSize", static_cast<LONG D::*>(&T::defaultSize_), Number(100), Number(1), kRedraw,
         static_cast<Step>(&T::AdjustSize)},
        {L"DrawIconBack", static_cast<bool D::*>(&T::drawIconBack_), Flag(false), Flag(false)},
        {L"DrawColor", static_cast<OLE_COLOR D::*>(&T::drawColor_), Number(0), Number(0)},
        {L"TextAlign", static_cast<LONG D::*>(&T::textAlign_), Number(0), Number(0)},
        {L"BreakWords", static_cast<bool D::*>(&T::breakWords_), Flag(false), Flag(false)},
        {L"ToolTip", static_cast<std::wstring D::*>(&T::toolTip_), Text(L""), Text(L""), 0, refresh},
        {L"ToolTipTitle", static_cast<std::wstring D::*>(&T::toolTipTitle_), Text(L""), Text(L""), 0, refresh},
        {L"ToolTipIcon", static_cast<LONG D::*>(&T::toolTipIcon_), Number(0), Number(0), 0, refresh},
        {L"ToolTipStyle", static_cast<LONG D::*>(&T::toolTipStyle_), Number(0), Number(0), 0, refresh},
    };
    return table;
}

// Filling the members from the table does not run the rows' own steps, so size and tooltip are
// brought up to date here, after the values they depend on are in place.
template <class Interface, class Derived>
HRESULT PictureTile<Interface, Derived>::InitProperties() {
    Table().Init(this->Self());
    this->Resized();  // the size limits hold for the container's first placement too
    RefreshTooltip();
    return S_OK;
}

template <class Interface, class Derived>
HRESULT PictureTile<Interface, Derived>::ReadProperties(IPropertyBag* bag) {
    // Only a null bag fails here, before a member is touched; absent keys just take their
    // defaults.
    if (HRESULT read = Table().Read(this->Self(), bag); FAILED(read)) return read;
    this->Resized();
    RefreshTooltip();
    return S_OK;
}

// Moves are handled here and other events go to the base. A held key keeps the current look and
// leaves cursor and timer alone, yet the move still reaches RelayMouse.
template <class Interface, class Derived>
void PictureTile<Interface, Derived>::SurfaceMouse(MouseEvent kind, short button, short shift, float x, float y) {
    if (kind != MouseEvent::Move) {
        DrawnControl::SurfaceMouse(kind, button, shift, x, y);  // the button rule
        return;
    }
    if (!this->keyHeld_) {
        // Only the first move after the cursor came in paints the hover look.
        if (!this->mouseHeld_ && !this->HoverTimerRunning()) Redraw(kHover);
        this->ShowHandCursor();
        // Started after the test above: the running timer is what stops the next move from
        // painting the hover look again.
        this->StartHoverTimer();
    }
    this->RelayMouse(kind, button, shift, x, y);
}

template <class Interface, class Derived>
void PictureTile<Interface, Derived>::Redraw(int state) {
    HDC dc = this->Surface().Dc();
    if (!this->Surface().Window() || !dc) return;
    this->RememberState(state);
    const LONG width = this->Surface().ClientWidth(), height = this->Surface().ClientHeight();
    this->Surface().Clear();
    {
        CanvasPaint paint(this->Canvas(), dc);
        if (!this->enabled_) {
            paint.Fill(kDisabledFace, kDisabledFace, kDisabledFace, 255, 1, 1, width - 2, height - 2);
        }
        if constexpr (Derived::kFlat) {
            PaintFlat(paint, state, width, height);
        } else {
            PaintTile(paint, state, width, height);
        }
    }
    // The caption gets the lowest quarter: on a 120 x 130 tile the top is 97.5, rounded to 98, and
    // the sides are at 4 and 112.
    textRect_ = {4, Half(height / 4.0 * 3), width - 8, height};
    if (!this->enabled_) this->Surface().SetForeColor(kDisabledText);
    // textAlign_ is used directly as DT_ flag bits, so 0, 1 and 2 mean left, centre and right.
    // DT_VCENTER works only on single-line text, so a wrapped caption starts at the top of its
    // rectangle.
    const UINT format = static_cast<UINT>(this->textAlign_) | (breakWords_ ? kWrappedFormat : kSingleLineFormat);
    RECT text = textRect_;
    DrawTextW(dc, this->caption_.c_str(), static_cast<int>(this->caption_.size()), &text, format);
    // The surface keeps the colour it is given, so the grey has to be undone or the next enabled
    // paint would still write in it.
    if (!this->enabled_) this->Surface().SetForeColor(this->foreColor_);
    this->Surface().Refresh();
}

// Paints from back to front: face, strip, marker, shadows, picture. A disabled tile skips all but
// the picture and, when selected, a dark band at the left; both of these need buttonActive_.
template <class Interface, class Derived>
void PictureTile<Interface, Derived>::PaintTile(CanvasPaint& paint, int state, LONG width, LONG height) {
    const bool selected = this->drawIconBack_;
    LONG picture = 0;  // none
    if (this->enabled_) {
        if (state >= kNormal && state <= kPressed) {
            // Index 3 serves just the selected tile at rest. On hover and press a selected tile
            // takes the same face as any other, and the subtraction relies on the three states
            // having consecutive values.
            const auto& face = faces_[state == kNormal && selected ? 3 : state - kNormal];
            paint.Fill(face[0], face[1], face[2], 255, 3, 0, width - 6, height);
        }
        paint.Fill(35, 179, 28, 255, 0, 0, width, kStripHeight);
        if (selected) {
            LONG id = kSelectionMarker;
            comkit::ComPtr<IUnknown> marker;
            paint.Keep(this->Pictures()->GetResource(&id, marker.Put()));
            paint.Picture(marker.Get(), Half((width - 60) / 2.0), 0, 60, kStripHeight, 100);
        }
        const LONG sideTop = selected ? 0 : kStripHeight;
        for (int i = 0; i < 3; ++i) {
            paint.Fill(0, 0, 0, kShadow[i], 2 - i, sideTop, 1, height);
            paint.Fill(0, 0, 0, kShadow[i], width - 3 + i, sideTop, 1, height);
            paint.Fill(0, 0, 0, kShadow[i], 0, kStripHeight + i, width, 1);
            paint.Fill(0, 0, 0, kShadow[i], 0, height - 1 - i, width, 1);
        }
        if (selected) picture = this->buttonIcon3_;
        else if (state == kNormal) picture = this->buttonIcon_;
        else if (state == kHover) picture = buttonIcon2_;
        else if (state == kPressed) picture = buttonIcon3_;
    }
    if (!this->buttonActive_) return;
    BYTE alpha = 100;
    if (!this->enabled_) {
        if (selected) paint.Fill(0, 0, 0, 50, 1, 1, kBandWidth, height - 2);
        picture = this->buttonIcon_;
        alpha = 40;
    }
    if (!picture) return;
    comkit::ComPtr<IUnknown> image;
    paint.Keep(this->Pictures()->GetResource(&picture, image.Put()));
    paint.Picture(image.Get(), Half((width - kTilePicture) / 2.0), Half(height / 5.0), kTilePicture, kTilePicture, alpha);
}

// Follows PaintTile without the face and the strip. Selection changes nothing while enabled; the
// hover and press lines do not depend on buttonActive_, but the picture and the disabled band do.
template <class Interface, class Derived>
void PictureTile<Interface, Derived>::PaintFlat(CanvasPaint& paint, int state, LONG width, LONG height) {
    LONG picture = 0;
    BYTE alpha = 100;
    if (this->enabled_) {
        const BYTE* lines = state == kHover ? kFlatHover : state == kPressed ? kFlatPressed : nullptr;
        // The darkest line is the innermost.
        for (int i = 0; lines && i < 3; ++i) paint.Fill(0, 0, 0, lines[i], 0, height - 3 + i, width, 1);
        if (state == kNormal) picture = this->buttonIcon_;
        else if (state == kHover) picture = buttonIcon2_;
        else if (state == kPressed) picture = buttonIcon3_;
    } else if (this->buttonActive_) {
        if (this->drawIconBack_) paint.Fill(0, 0, 0, 50, 1, 1, kBandWidth, height - 2);
        picture = this->buttonIcon_;
        alpha = 40;
    }
    if (!this->buttonActive_ || !picture) return;
    comkit::ComPtr<IUnknown> image;
    paint.Keep(this->Pictures()->GetResource(&picture, image.Put()));
    paint.Picture(image.Get(), Half((width - kFlatPicture) / 2.0), Half(height / 5.0), kFlatPicture, kFlatPicture, alpha);
}

// All twelve pointers are checked before the first write, so a null one leaves the old faces
// whole. Three in a row make one face: i = 7 lands in faces_[2][1], the third face's green. The
// repaint shows the resting look even under the cursor.
HRESULT StdBoxCtrl::SetColorsEx(BYTE* eR1, BYTE* eG1, BYTE* eB1, BYTE* eR2, BYTE* eG2, BYTE* eB2, BYTE* eR3, BYTE* eG3,
                                BYTE* eB3, BYTE* eR4, BYTE* eG4, BYTE* eB4) {
    const BYTE* all[12] = {eR1, eG1, eB1, eR2, eG2, eB2, eR3, eG3, eB3, eR4, eG4, eB4};
    for (const BYTE* one : all) {
        if (!one) return E_POINTER;
    }
    for (int i = 0; i < 12; ++i) faces_[i / 3][i % 3] = *all[i];
    Redraw(kNormal);
    return S_OK;
}

// The header declares these instantiations extern and the template bodies are here, so a further
// control built on PictureTile needs its own line here and a matching extern declaration there.
template class PictureTile<_StdBoxCtrl, StdBoxCtrl>;
template class PictureTile<_StdOptCtrl, StdOptCtrl>;

}  // namespace veltrane::controls
