/*
 * Paints the button's face for its style and state, then its content on top. RedrawAll clears the
 * surface, settles the toggled-on state and calls PaintStyle, which bundles the surface, look and
 * base colour into a Pass and picks a painter from a table by style number. Painters work in
 * layers, so the order of their calls matters: a later fill, line or frame covers what lies
 * beneath. What a painter wants done after the pass it leaves as flags in SurfaceState, which
 * RedrawAll resets at the start.
 */
#include "libs/button/style_painters.h"

#include "libs/button/colour_math.h"
#include "libs/button/content_layout.h"
#include "libs/button/paint_primitives.h"
#include "libs/win32/scoped_handles.h"

#include <cmath>

namespace orbrin {
namespace {

// Colour literals in these painters are COLORREFs with blue in the high byte: 0x99A8AC is red AC,
// green A8, blue 99.
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;

// One painter's view: the surface, its size, the base colour and L(x).
struct Pass {
    HDC dc;
    int W;
    int H;
    // Both this and the surface are references, so a Pass must not outlive the call that built it.
    const ButtonLook& look;
    SurfaceState& surface;
    COLORREF base;

    // Each shade starts from the unchanged base, so amounts do not add up from one call to the
    // next.
    COLORREF L(float amount) const { return LightenBy(base, amount); }
    RECT Button() const { return {0, 0, W, H}; }
    // Only raises a flag and does not touch the window's region. It can be const because the flag
    // lives behind a reference.
    void RegionStep() const { surface.regionStepRan = true; }
    bool FocusShown() const { return look.focused || look.shownAsDefault; }
    // The rectangle is taken by value because DrawEdge wants a pointer to a modifiable one, while
    // callers pass temporaries.
    void Edge(UINT edge, RECT rect) const { DrawEdge(dc, &rect, edge, BF_RECT); }
    // DrawFocusRect works by XOR, so drawing the same rectangle twice in a pass would erase it.
    void FocusRect(RECT rect) const { DrawFocusRect(dc, &rect); }
};

// The looks that stand on the form's colour take it as the surface's clear
// colour; a change clears the surface with it at once, as a surface whose
// back colour is set does.
void TakeAmbientBackground(const Pass& p) {
    // RedrawAll has already cleared the surface with the old colour by now, so without the fill
    // below this pass would still show it.
    if (p.surface.background == p.look.ambientBackColor) return;
    p.surface.background = p.look.ambientBackColor;
    PaintFill(p.dc, ToRgb(p.surface.background), p.Button());
}

// Nearest integer, ties to even (the rounding of every derived position).
int Round(double value) {
    // nearbyint follows the current floating-point rounding mode, whose default sends 2.5 to 2 and
    // 3.5 to 4.
    return static_cast<int>(std::nearbyint(value));
}

// Fills four slots of the painter table, so the style is tested again inside the states. The face
// is drawn first, and the focus marks follow only for a focused or default button.
void PaintStandardFamily(const Pass& p) {
    const LONG style = p.look.style;
    // Only the standard look has a toggled-on face of its own: sunken and
    // lightened. The rest of the family draws toggled-on as pressed (its
    // state is down by now).
    if (p.look.ToggledOn() && style == eStandard) {
        PaintFill(p.dc, p.L(0.02f), p.Button());
        p.Edge(EDGE_SUNKEN, p.Button());
        if (p.look.showFocusRect && p.look.focused) {
            // An OLE colour with 0x80 in its top byte names a system colour by index, here 12, so
            // it has to be resolved before GDI can use it.
            PaintFrame(p.dc, 4, 4, p.W - 7, p.H - 7, ToRgb(0x8000000C));
        }
        return;
    }
    switch (p.look.drawState) {
    case eStateOver:
        PaintFill(p.dc, p.base, p.Button());
        p.Edge(style == eFlat || style == eFlatHover ? BDR_RAISEDINNER : EDGE_RAISED, p.Button());
        break;
    case eStateDown:
        PaintFill(p.dc, p.base, p.Button());
        if (style == eStandard) {
            PaintFrame(p.dc, 1, 1, p.W - 2, p.H - 2, 0x99A8AC);
            PaintFrame(p.dc, 0, 0, p.W, p.H, kBlack);
        } else if (style == e3DHover) {
            p.Edge(EDGE_SUNKEN, p.Button());
        } else {
            PaintFrame(p.dc, 0, 0, p.W, p.H, kWhite);
            // One pixel larger than the surface, so its right and bottom sides fall outside. Only
            // the top and left of the white frame are covered, and the other two sides stay white.
            PaintFrame(p.dc, 0, 0, p.W + 1, p.H + 1, ToRgb(0x80000011));
        }
        break;
    default:
        p.RegionStep();
        PaintFill(p.dc, p.base, p.Button());
        // At rest only eStandard and eFlat get an edge; e3DHover and eFlatHover stay a bare fill
        // until hovered or pressed.
        if (style == eStandard) p.Edge(EDGE_RAISED, p.Button());
        if (style == eFlat) p.Edge(BDR_RAISEDINNER, p.Button());
        break;
    }
    if (!p.FocusShown()) return;
    if (p.look.showFocusRect && p.look.userMode && p.look.formActive) {
        const int inset = style == eStandard || style == e3DHover ? 4 : 3;
        p.FocusRect({inset, inset, p.W - inset, p.H - inset});
    }
    if (style == eStandard && p.look.drawState != eStateDown) {
        // The edge and the frame after it stop one pixel short to leave room for the black frame.
        // That one covers their top and left sides, so the system-coloured frame survives only in
        // column W - 2 and row H - 2.
        p.Edge(EDGE_RAISED, {0, 0, p.W - 1, p.H - 1});
        PaintFrame(p.dc, 0, 0, p.W - 1, p.H - 1, ToRgb(0x8000000C));
        PaintFrame(p.dc, 0, 0, p.W, p.H, kBlack);
    }
}

void PaintClassicGradient(const Pass& p) {
    const int W = p.W, H = p.H;
    if (!p.look.enabled) {
        p.RegionStep();
        PaintFill(p.dc, p.L(0.03f), p.Button());
        PaintFrame(p.dc, 0, 0, W, H, p.L(-0.1f));
        PaintCornerDots(p.dc, W, H, p.L(0.2f));
        return;
    }
    const LONG state = p.look.drawState;
    if (state == eStateDown) {
        // Negative amounts along the top and left against positive ones along the bottom and right
        // make the face look pressed in.
        PaintFill(p.dc, p.L(-0.05f), p.Button());
        PaintLine(p.dc, 1, 1, W - 2, 1, p.L(-0.16f));
        PaintLine(p.dc, 1, 2, W - 2, 2, p.L(-0.1f));
        PaintLine(p.dc, 1, H - 2, W - 2, H - 2, p.L(0.07f));
        PaintLine(p.dc, 1, 1, 1, H - 2, p.L(-0.16f));
        PaintLine(p.dc, 2, 2, 2, H - 2, p.L(-0.1f));
        PaintLine(p.dc, W - 2, 2, W - 2, H - 2, p.L(0.04f));
    } else {
        if (state == eStateNormal) p.RegionStep();
        PaintGradient(p.dc, 0, 0, W, H, p.L(0.07f), p.base, gdVertical);
        // Lies over the first five rows of the full-height gradient, so it must come second. It
        // ends at 0.08, close to the 0.07 the body starts from, which hides the join.
        PaintGradient(p.dc, 0, 0, W, 5, p.L(0.2f), p.L(0.08f), gdVertical);
        if (state == eStateNormal) {
            PaintLine(p.dc, 1, H - 2, W - 2, H - 2, p.L(-0.09f));
            PaintLine(p.dc, 1, H - 3, W - 2, H - 3, p.L(-0.05f));
            PaintLine(p.dc, 1, H - 4, W - 2, H - 4, p.L(-0.01f));
            PaintLine(p.dc, W - 2, 2, W - 2, H - 2, p.L(-0.08f));
            const COLORREF light = MixHalf(kWhite, p.base);
            PaintLine(p.dc, 1, 1, 1, H - 2, light);
            PaintLine(p.dc, 2, 2, 2, H - 2, light);
        } else {
            PaintLine(p.dc, 1, 2, W - 2, 2, 0x89D8FD);
            PaintLine(p.dc, 1, 1, W - 2, 1, 0xCFF0FF);
            PaintLine(p.dc, 1, 1, 1, H - 2, 0x49BDF9);
            PaintLine(p.dc, W - 2, 2, W - 2, H - 2, 0x49BDF9);
            PaintLine(p.dc, 2, 2, 2, H - 3, 0x7AD2FC);
            PaintLine(p.dc, W - 3, 3, W - 3, H - 3, 0x7AD2FC);
            PaintLine(p.dc, 2, H - 3, W - 2, H - 3, 0x30B3F8);
            PaintLine(p.dc, 2, H - 2, W - 2, H - 2, 0x0097E5);
        }
    }
    const bool emphasised = p.look.formActive && p.FocusShown();
    // Replaces the resting edge lines just drawn. Hovered and pressed faces keep their own lines
    // even with the focus.
    if (state == eStateNormal && emphasised) {
        PaintLine(p.dc, 1, 2, W - 2, 2, 0xF6D4BC);
        PaintLine(p.dc, 1, 1, W - 2, 1, 0xFFE7CE);
        PaintLine(p.dc, 1, 1, 1, H - 2, 0xE6AF8E);
        PaintLine(p.dc, W - 2, 2, W - 2, H - 2, 0xE6AF8E);
        PaintLine(p.dc, 2, 2, 2, H - 3, 0xF4D1B8);
        PaintLine(p.dc, W - 3, 3, W - 3, H - 3, 0xF4D1B8);
        PaintLine(p.dc, 2, H - 3, W - 2, H - 3, 0xE4AD89);
        PaintLine(p.dc, 2, H - 2, W - 2, H - 2, 0xEE8269);
    }
    if (emphasised && p.look.showFocusRect) p.FocusRect({2, 2, W - 2, H - 2});
    PaintFrame(p.dc, 0, 0, W, H, 0x743C00);
    // Comes after the edge lines because they run through the same corner pixels and would cover
    // the dots.
    PaintCornerDots(p.dc, W, H, LightenBy(0x743C00, 0.3f));
}

// Shared by the plain pressed state and by a toggled-on button with the mouse held down.
void PaintSoftToolbarDown(const Pass& p) {
    const int W = p.W, H = p.H;
    PaintFill(p.dc, p.L(-0.05f), p.Button());
    PaintLine(p.dc, 1, 1, W - 2, 1, p.L(-0.12f));
    PaintLine(p.dc, 1, 2, W - 2, 2, p.L(-0.08f));
    PaintLine(p.dc, 1, H - 2, W - 2, H - 2, p.L(-0.01f));
    PaintLine(p.dc, 1, H - 1, W - 2, H - 1, p.L(-0.02f));
    PaintFrame(p.dc, 0, 0, W, H, p.L(-0.3f));
    PaintCornerDots(p.dc, W, H, p.L(-0.1f));
}

void PaintSoftToolbar(const Pass& p) {
    const int W = p.W, H = p.H;
    TakeAmbientBackground(p);
    // The stored ForeColor turns white at every pass; the caption keeps the
    // window's text colour.
    p.surface.foreColorToWhite = true;
    // A toggled-on button follows the mouse flags instead of drawState, and returns before the
    // switch without asking for the region step.
    if (p.look.ToggledOn()) {
        if (p.look.mouseIsDown) {
            PaintSoftToolbarDown(p);
            return;
        }
        PaintFill(p.dc, p.L(0.2f), p.Button());
        PaintFrame(p.dc, 0, 0, W, H, p.L(-0.3f));
        PaintCornerDots(p.dc, W, H, p.L(-0.1f));
        if (p.look.mouseIsOver) {
            PaintLine(p.dc, W - 2, 1, W - 2, H - 2, p.L(-0.04f));
            PaintLine(p.dc, 1, H - 2, W - 2, H - 2, p.L(-0.07f));
            PaintLine(p.dc, 1, H - 3, W - 2, H - 3, p.L(-0.04f));
        }
        return;
    }
    switch (p.look.drawState) {
    case eStateOver:
        // The gradient and the frame stop at H - 1 rows, which leaves the last row for the darker
        // line that acts as a shadow under the button.
        PaintGradient(p.dc, 0, 0, W, H - 1, p.L(0.03f), p.base, gdVertical);
        PaintGradient(p.dc, 0, 0, W, 5, p.L(0.11f), p.L(0.04f), gdVertical);
        PaintLine(p.dc, W - 2, 1, W - 2, H - 2, p.L(-0.06f));
        PaintLine(p.dc, 0, H - 5, W - 3, H - 5, p.L(-0.01f));
        PaintLine(p.dc, 0, H - 3, W - 3, H - 3, p.L(-0.06f));
        PaintLine(p.dc, 0, H - 4, W - 3, H - 4, p.L(-0.04f));
        PaintLine(p.dc, 1, H - 1, W - 1, H - 1, p.L(-0.17f));
        PaintLine(p.dc, 0, 1, 1, H - 4, p.L(0.04f));
        PaintFrame(p.dc, 0, 0, W, H - 1, p.L(-0.15f));
        PaintCornerDots(p.dc, W, H, p.L(-0.1f));
        break;
    case eStateDown: PaintSoftToolbarDown(p); break;
    default:
        p.RegionStep();
        PaintFill(p.dc, p.base, p.Button());
        break;
    }
}

// Two stacked vertical gradients, the upper one down to row split.
void PaintTwoBands(const Pass& p, int split, COLORREF top1, COLORREF top2, COLORREF bottom1, COLORREF bottom2) {
    // The bands share no row: the upper ends at split - 1. On a surface one pixel high a split of
    // H / 2 is 0, and PaintGradient then skips the upper band.
    PaintGradient(p.dc, 0, 0, p.W, split, top1, top2, gdVertical);
    PaintGradient(p.dc, 0, split, p.W, p.H - split, bottom1, bottom2, gdVertical);
}

void PaintGlassBlue(const Pass& p) {
    const int W = p.W, H = p.H;
    const int half = H / 2;
    switch (p.look.drawState) {
    case eStateOver:
        // The lower band starts from a shifted copy of the colour the upper one ends in, which
        // gives the hard break across the middle.
        PaintTwoBands(p, half, 0xFFF7E3, 0xFEE6B9, LightenBy(0xFEE6B9, -0.1f), LightenBy(0xFFF7E3, -0.03f));
        PaintFrame(p.dc, 0, 0, W, H, 0x8B622C);
        PaintFrame(p.dc, 1, 1, W - 2, H - 2, kWhite);
        break;
    case eStateDown:
        PaintTwoBands(p, half, 0xF9EDD5, 0xE6C483, LightenBy(0xE6C483, -0.15f), LightenBy(0xF9EDD5, -0.02f));
        PaintFrame(p.dc, 0, 0, W, H, 0xA77532);
        PaintFrame(p.dc, 1, 1, W - 2, H - 2, 0xBAB09E);
        break;
    default:
        p.RegionStep();
        PaintTwoBands(p, half, p.L(0.25f), p.L(0.05f), p.L(-0.03f), p.L(0.02f));
        PaintFrame(p.dc, 0, 0, W, H, 0x707070);
        PaintFrame(p.dc, 1, 1, W - 2, H - 2, kWhite);
        // This look shows its focus rectangle whatever ShowFocusRect says.
        if (p.look.formActive && p.FocusShown()) p.FocusRect({3, 3, W - 3, H - 3});
        break;
    }
}

void PaintShadowOffset(const Pass& p) {
    const int W = p.W, H = p.H;
    TakeAmbientBackground(p);
    const bool down = p.look.drawState == eStateDown;
    if (down) {
        // The pressed face moves 3 pixels right and down and has no shadow. The strip it leaves at
        // the top and left shows the background taken above.
        PaintFill(p.dc, p.base, {3, 3, W, H});
        PaintFrame(p.dc, 3, 3, W - 3, H - 3, p.L(0.3f));
    } else {
        if (p.look.drawState == eStateNormal) p.RegionStep();
        // The shadow frames come first so that the face hides their top and left sides. With W =
        // 100 the face's own frame ends in column 95, and the shadow fills columns 96, 97 and 98,
        // growing lighter outwards.
        PaintFrame(p.dc, 6, 6, W - 9, H - 9, 0x808080);
        PaintFrame(p.dc, 5, 5, W - 7, H - 7, 0xA0A0A0);
        PaintFrame(p.dc, 4, 4, W - 5, H - 5, 0xC0C0C0);
        PaintFill(p.dc, p.base, {0, 0, W - 5, H - 5});
        PaintFrame(p.dc, 0, 0, W - 4, H - 4, p.L(0.3f));
    }
    if (p.look.formActive && p.look.showFocusRect && p.FocusShown()) {
        const int previous = SetROP2(p.dc, R2_NOT);
        p.FocusRect(down ? RECT{6, 6, W - 3, H - 3} : RECT{3, 3, W - 6, H - 6});
        // The raster mode is put back at once because PaintContent draws on the same context
        // afterwards.
        SetROP2(p.dc, previous);
    }
}

void PaintSplitGradient(const Pass& p) {
    const int W = p.W, H = p.H;
    // A disabled control keeps the normal look.
    const LONG state = p.look.enabled ? p.look.drawState : eStateNormal;
    if (state == eStateNormal) p.RegionStep();
    const COLORREF light = MixHalf(p.base, kWhite);
    PaintGradient(p.dc, 0, 0, W, H, light, p.base, gdVertical);
    // Covers the lower half of the gradient above. With H = 20, row 9 is still less than halfway
    // from light to base, and row 10 starts at base, which makes the visible split.
    PaintGradient(p.dc, 0, H / 2, W, H - H / 2, p.base, MixHalf(light, p.base), gdVertical);
    const float bottom = state == eStateDown ? -0.4f : state == eStateOver ? -0.25f : -0.15f;
    PaintLine(p.dc, 2, H - 1, W - 2, H - 1, p.L(bottom));
    PaintFrame(p.dc, 0, 0, W, H, LightenBy(MixHalf(p.base, kBlack), 0.05f));
    // PaintContent updates captionFrame, and it runs after the painter, so the rectangle used here
    // is the one already stored when the pass began.
    if (p.look.formActive && p.look.showFocusRect && p.FocusShown()) p.FocusRect(p.surface.captionFrame);
}

void PaintRibbonOrange(const Pass& p) {
    // With H = 30 this is 11, leaving 19 rows for the lower band.
    const int split = Round(p.H / 2.7);
    // Has to be tested before drawState: RedrawAll sets a toggled-on button of this style to down,
    // so a later test would give it the pressed colours.
    if (p.look.ToggledOn()) {
        PaintTwoBands(p, split, 0xA9D9FF, 0x6FC0FF, 0x3FABFF, 0x75E1FF);
    } else if (p.look.drawState == eStateOver) {
        PaintTwoBands(p, split, 0xE1FFFF, 0xACEAFF, 0x67D7FF, 0x99E4FF);
    } else if (p.look.drawState == eStateDown) {
        PaintTwoBands(p, split, 0x58C1FF, 0x51AFFF, 0x468FFF, 0x5FD3FF);
    } else {
        p.RegionStep();
        PaintTwoBands(p, split, MixHalf(p.base, kWhite), p.L(0.09f), p.L(0.07f), p.L(0.03f));
    }
    PaintFrame(p.dc, 0, 0, p.W, p.H, p.L(-0.34f));
}

void PaintBlueToolbar(const Pass& p) {
    const int W = p.W, H = p.H;
    if (!p.look.enabled) {
        PaintFill(p.dc, p.base, p.Button());
        PaintCornerDots(p.dc, W, H, p.base);
        return;
    }
    switch (p.look.drawState) {
    case eStateOver:
        PaintGradient(p.dc, 1, 1, W - 2, H - 2, 0xFDF9F1, 0xF8ECD0, gdVertical);
        // Equal end colours make this a solid band over the lower part. It is taller than the
        // space left, and the surface cuts off the rest.
        PaintGradient(p.dc, 1, Round(H / 1.7), W - 2, H - 2, 0xF8ECD0, 0xF8ECD0, gdVertical);
        break;
    case eStateDown: PaintGradient(p.dc, 1, 1, W - 2, H - 2, 0xF1DEB0, 0xF9F1DB, gdVertical); break;
    default:
        p.RegionStep();
        PaintFill(p.dc, p.base, p.Button());
        // Returning here skips the frames and dots below, so the button is flat at rest.
        return;
    }
    PaintFrame(p.dc, 0, 0, W, H, 0xCA9E61);
    PaintFrame(p.dc, 1, 1, W - 2, H - 2, kWhite);
    PaintCornerDots(p.dc, W, H, LightenBy(0xCA9E61, 0.3f));
}

void PaintFlatBlueToolbar(const Pass& p) {
    const int W = p.W, H = p.H;
    const COLORREF pale = MixHalf(p.L(0.26f), kWhite);
    if (!p.look.enabled) PaintGradient(p.dc, 0, 0, W, H, pale, p.base, gdVertical);
    if (p.look.ToggledOn()) {
        PaintFill(p.dc, 0xE8E6E1, p.Button());
        PaintFrame(p.dc, 0, 0, W, H, LightenBy(0x6F4B4B, 0.05f));
        // RedrawAll leaves drawState alone for this style, so a toggled-on button can still be
        // hovered; these calls then cover the two above.
        if (p.look.drawState == eStateOver) {
            PaintFill(p.dc, 0xE2B598, p.Button());
            PaintFrame(p.dc, 0, 0, W, H, 0xC56A31);
        }
        return;
    }
    switch (p.look.drawState) {
    case eStateOver:
        PaintFill(p.dc, 0xEED2C1, p.Button());
        PaintFrame(p.dc, 0, 0, W, H, 0xC56A31);
        break;
    case eStateDown:
        PaintFill(p.dc, 0xE2B598, p.Button());
        PaintFrame(p.dc, 0, 0, W, H, 0x6F4B4B);
        break;
    default: PaintGradient(p.dc, 0, 0, W, H, pale, p.base, gdVertical); break;
    }
}

void PaintGelButton(const Pass& p) {
    const int W = p.W, H = p.H;
    // Only the hovered state changes the face; the other states keep the base colour and set just
    // the four shades.
    COLORREF face = p.base, bandTop = 0, bodyTop = 0, bodyBottom = 0, frame = 0;
    switch (p.look.drawState) {
    case eStateOver:
        face = p.L(0.05f);
        bandTop = MixHalf(p.L(0.15f), kWhite);
        bodyTop = MixHalf(face, p.base);
        bodyBottom = MixHalf(face, p.L(0.28f));
        frame = p.L(-0.28f);
        break;
    case eStateDown:
        bandTop = MixHalf(p.L(-0.03f), p.base);
        bodyTop = p.L(-0.08f);
        bodyBottom = MixHalf(p.base, p.L(0.07f));
        frame = p.L(-0.36f);
        break;
    default:
        p.RegionStep();
        bandTop = MixHalf(p.L(0.1f), kWhite);
        bodyTop = MixHalf(p.base, p.L(-0.05f));
        bodyBottom = MixHalf(p.base, p.L(0.33f));
        frame = p.L(-0.33f);
        break;
    }
    PaintFill(p.dc, face, p.Button());
    PaintGradient(p.dc, 0, 0, W, 5, bandTop, face, gdVertical);
    // The band above takes rows 0 to 4 and this starts at row 6, so row 5 shows the plain face
    // between them.
    PaintGradient(p.dc, 0, 6, W, H - 1, bodyTop, bodyBottom, gdVertical);
    PaintFrame(p.dc, 0, 0, W, H, frame);
    PaintCornerDots(p.dc, W, H, p.L(-0.5f));
}

void PaintVector(const Pass& p) {
    switch (p.look.drawState) {
    // The hovered and pressed greys are fixed; only the resting face follows the button's colour.
    case eStateOver: PaintFill(p.dc, 0xE0E0E0, p.Button()); break;
    case eStateDown: PaintFill(p.dc, 0xC0C0C0, p.Button()); break;
    default:
        p.RegionStep();
        PaintFill(p.dc, p.base, p.Button());
        PaintCornerDots(p.dc, p.W, p.H, p.L(0.2f));
        break;
    }
}

void PaintPlastic(const Pass& p) {
    // Hovered and pressed, the cleared surface shows.
    if (p.look.drawState != eStateNormal) return;
    p.RegionStep();
    // The dark fill stays visible as a one-pixel rim, because the body region starts at 1 and
    // leaves out column W - 1 and row H - 1.
    PaintFill(p.dc, p.L(-0.4f), p.Button());
    veltrane::win32::ScopedGdiObject body(CreateRoundRectRgn(1, 1, p.W, p.H, 6, 6));
    PaintRegionFill(p.dc, static_cast<HRGN>(body.get()), p.base);
    // The highlight ends about a quarter of the way down; H = 30 gives 7.5, which rounds to 8.
    veltrane::win32::ScopedGdiObject shine(CreateRoundRectRgn(4, 2, p.W - 3, Round(p.H / 4.0), 6, 6));
    PaintRegionFill(p.dc, static_cast<HRGN>(shine.get()), p.L(0.25f));
}

using Painter = void (*)(const Pass&);

// Indexed by ButtonStyle.
constexpr Painter kPainters[kStyleCount] = {
    PaintStandardFamily, PaintStandardFamily, PaintClassicGradient, PaintSoftToolbar, PaintGlassBlue,
    PaintShadowOffset,   PaintSplitGradient,  PaintRibbonOrange,    PaintBlueToolbar, PaintFlatBlueToolbar,
    PaintGelButton,      PaintStandardFamily, PaintStandardFamily,  PaintVector,      PaintPlastic,
};

// The looks that draw their own toggled-on face instead of the down state.
bool DrawsOwnToggledLook(LONG style) {
    // A style listed here must handle ToggledOn in its own painter, because RedrawAll then passes
    // drawState on unchanged.
    return style == eStandard || style == eSoftToolbar || style == eFlatBlueToolbar;
}

}  // namespace

void PaintStyle(HDC dc, int width, int height, const ButtonLook& look, SurfaceState& surface) {
    // An unknown style would index outside the table. It gets no face, but RedrawAll still draws
    // the content on the cleared surface.
    if (look.style < 0 || look.style >= kStyleCount) return;
    const Pass pass{dc, width, height, look, surface, ToRgb(look.backColor)};
    kPainters[look.style](pass);
}

void RedrawAll(HDC dc, int width, int height, ButtonLook& look, const ButtonContent& content, SurfaceState& surface) {
    // Painters only ever set these flags, so without the reset a request from an earlier pass
    // would linger.
    surface.regionStepRan = false;
    surface.foreColorToWhite = false;
    PaintFill(dc, ToRgb(surface.background), {0, 0, width, height});
    // Must come before both calls below, which read the state. The change is made in the caller's
    // look and so outlasts the pass.
    if (look.ToggledOn() && !DrawsOwnToggledLook(look.style)) look.drawState = eStateDown;
    PaintStyle(dc, width, height, look, surface);
    PaintContent(dc, width, height, look, content, surface);
}

}  // namespace orbrin
