/*
 * Lays out and paints a button's caption and picture. PaintContent measures the caption, gathers
 * sizes, alignments and state into a ContentMetrics, and passes it to PlaceContent, which does
 * arithmetic only and needs no device context. The placement that comes back drives the picture
 * paint and then the caption paint. Inside PlaceContent each step adjusts what the previous one
 * left: first positions by picture alignment, limits on the picture, caption alignment, then the
 * shifts for access key and pressed state, so the order of the steps matters.
 */
#include "libs/button/content_layout.h"

#include "libs/button/paint_primitives.h"
#include "libs/win32/scoped_handles.h"

#include <olectl.h>

#include <algorithm>
#include <string>

namespace orbrin {
namespace {

using veltrane::win32::ScopedMemoryDc;
using veltrane::win32::ScopedSelection;

// Looks whose picture and caption both move one pixel right and down while pressed. PlaceContent
// asks this once for each, so the two move together; eShadowOffset has its own offsets there.
bool PressedShift(LONG style) {
    return style == eStandard || style == eFlat || style == eBlueToolbar;
}

// The table's first positions by picture alignment.
void PlaceByPictureAlign(const ContentMetrics& m, int PW, int PH, int& PX, int& PY, int& CX, int& CY) {
    const int W = m.width, H = m.height, TW = m.textWidth, TH = m.textHeight;
    const int centreY = H / 2 - TH / 2;
    switch (m.pictureAlign) {
    case epLeftEdge:
        // The picture ends at PW + 4, so a caption start of at least PW + 8 keeps a 4 pixel gap.
        // With W 60, TW 40 and PW 16 the centred start of 18 gives way to 24.
        PX = 4, PY = (H - PH) / 2, CX = std::max(W / 2 - TW / 2 + PW / 2, PW + 8), CY = centreY;
        break;
    case epLeftOfCaption:
        // Picture and caption are centred as one block. With W 100, TW 40 and PW 16 the picture
        // covers 22 to 38 and the caption starts at 41, a gap of 3.
        PX = std::max((W - PW - TW) / 2, 4), PY = (H - PH) / 2;
        CX = std::max(W / 2 - TW / 2 + PW / 2 + 3, PW + 8), CY = centreY;
        break;
    case epRightEdge: PX = W - PW - 4, PY = (H - PH) / 2, CX = W - TW - PW - 4, CY = centreY; break;
    case epRightOfCaption: {
        PX = std::min((W - PW + TW) / 2, W - PW - 4), PY = (H - PH) / 2;
        const int beside = W / 2 - TW / 2 - PW / 2 - 3;
        CX = beside >= 0 ? beside : W - TW - PW - 4, CY = centreY;
        break;
    }
    case epCenter: PX = (W - PW) / 2, PY = (H - PH) / 2, CX = W / 2 - TW / 2, CY = centreY; break;
    case epTopEdge: PX = (W - PW) / 2, PY = 4, CX = W / 2 - TW / 2, CY = H / 2 + PH / 2 - TH / 2 + 2; break;
    case epTopOfCaption:
        // The same block idea, stacked: with H 60, PH 16 and TH 14 the picture covers 15 to 31 and
        // the caption starts at 33. epBottomOfCaption mirrors it, with the caption at 13 and the
        // picture at 29.
        PX = (W - PW) / 2, PY = std::max((H - PH - TH) / 2, 4);
        CX = W / 2 - TW / 2, CY = H / 2 + PH / 2 - TH / 2 + 2;
        break;
    case epBottomEdge: PX = (W - PW) / 2, PY = H - PH - 4, CX = W / 2 - TW / 2, CY = H / 2 - PH / 2 - TH / 2 - 2; break;
    case epBottomOfCaption:
        PX = (W - PW) / 2, PY = std::min((H - PH + TH) / 2, H - PH - 4);
        CX = W / 2 - TW / 2, CY = H / 2 - PH / 2 - TH / 2 - 2;
        break;
    default: PX = PY = CX = CY = 0; break;
    }
}

// Runs only with a picture, after its position and size have been limited. It overrides the first
// horizontal positions and may move the picture as well, so that it stays beside a caption pushed
// to one side; vertical positions are left alone.
void AlignCaptionBesidePicture(const ContentMetrics& m, int PW, int& PX, int& CX) {
    const int W = m.width, TW = m.textWidth;
    switch (m.captionAlign) {
    case ecLeftAlign:
        switch (m.pictureAlign) {
        case epLeftEdge: CX = PW + 8; break;
        case epLeftOfCaption: CX = PW + PX + 4; break;
        case epRightOfCaption: PX = TW + 4, CX = 4; break;
        // The caption starts at 4 unless it would then run into the picture; in that case it ends
        // where the picture begins. With W 60, TW 40 and PW 16 it starts at 0 and the picture at
        // 40.
        case epRightEdge: CX = W - TW - PW - 4 < 4 ? W - TW - PW - 4 : 4; break;
        default: CX = 4; break;
        }
        break;
    case ecCenterAlign:
        // CX arrives as the position just left of the picture. If that is not negative the caption
        // is centred on the full width; otherwise it is worked out again with the picture width as
        // limited by then.
        if (m.pictureAlign == epRightEdge) CX = CX >= 0 ? W / 2 - TW / 2 : W - TW - PW - 4;
        break;
    case ecRightAlign:
        switch (m.pictureAlign) {
        case epRightEdge: CX = W - TW - PW - 4; break;
        case epRightOfCaption: break;
        case epLeftEdge: CX = std::max(W - TW - 4, PW + 4); break;
        case epLeftOfCaption: CX = W - TW - 4, PX = CX - PW - 4; break;
        default: CX = W - TW - 4; break;
        }
        break;
    default: break;
    }
}

// The button's own picture paint of a bitmap: the top-left PW x PH of it.
void PaintBitmap(HDC dc, const ButtonPicture& picture, const ContentPlacement& at, const ButtonContent& content) {
    ScopedMemoryDc source(CreateCompatibleDC(dc));
    // Declared after the memory DC, so it is destroyed before it. A bitmap can be selected into
    // only one DC at a time; if the selection fails, nothing is drawn.
    ScopedSelection selected(source.get(), picture.handle);
    if (!selected) return;
    if (content.useMaskColor) {
        TransparentBlt(dc, at.pictureX, at.pictureY, at.pictureWidth, at.pictureHeight, source.get(), 0, 0,
                       at.pictureWidth, at.pictureHeight, content.maskColor);
    } else {
        BitBlt(dc, at.pictureX, at.pictureY, at.pictureWidth, at.pictureHeight, source.get(), 0, 0, SRCCOPY);
    }
}

void PaintPicture(HDC dc, bool enabled, const ButtonContent& content, const ContentPlacement& at) {
    const ButtonPicture& picture = content.picture;
    // Other picture types draw nothing but still take up room, because the layout looks only at
    // the handle.
    if (picture.type != PICTYPE_ICON && picture.type != PICTYPE_BITMAP) return;
    if (!enabled) {
        PaintGreyImage(dc, picture.handle, at.pictureX, at.pictureY, at.pictureWidth, at.pictureHeight);
    } else if (picture.type == PICTYPE_ICON) {
        DrawIconEx(dc, at.pictureX, at.pictureY, static_cast<HICON>(picture.handle), at.pictureWidth,
                   at.pictureHeight, 0, nullptr, DI_NORMAL);
    } else {
        PaintBitmap(dc, picture, at, content);
    }
}

void PaintCaption(HDC dc, const ButtonContent& content, RECT rect) {
    if (content.caption.empty()) return;
    ScopedSelection font(dc, content.font);
    SetTextColor(dc, content.textColor);
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    if (content.unicodeText) {
        // Without DT_NOPREFIX an "&" is not drawn but underlines the next character, matching the
        // access key.
        DrawTextW(dc, content.caption.c_str(), -1, &rect, DT_SINGLELINE);
    } else {
        // A length of -1 makes the count include the terminator. If the conversion fails the count
        // is 0, the second call writes nothing and an empty string is drawn.
        const int bytes = WideCharToMultiByte(CP_ACP, 0, content.caption.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string ansi(bytes > 0 ? bytes : 1, '\0');
        WideCharToMultiByte(CP_ACP, 0, content.caption.c_str(), -1, ansi.data(), bytes, nullptr, nullptr);
        DrawTextA(dc, ansi.c_str(), -1, &rect, DT_SINGLELINE);
    }
    SetBkMode(dc, previousMode);
}

}  // namespace

ContentPlacement PlaceContent(const ContentMetrics& m) {
    const int W = m.width, H = m.height, TW = m.textWidth, TH = m.textHeight;
    int PW = m.hasPicture ? m.pictureWidth : 0;
    int PH = m.hasPicture ? m.pictureHeight : 0;
    int PX = 0, PY = 0, CX = 0, CY = 0;
    PlaceByPictureAlign(m, PW, PH, PX, PY, CX, CY);
    // Limited before the size checks below, which add PX and PY to the picture's size.
    PX = std::max(PX, 1);
    PY = std::max(PY, 1);
    // Too large: cut (not scaled) to the surface less 8 pixels.
    if (PW + PX > W) PW = W - 8;
    if (PH + PY > H) PH = H - 8;
    // The first positions include gaps meant for a picture even when its size is zero, so without
    // one they are all replaced.
    if (!m.hasPicture) {
        CX = m.captionAlign == ecLeftAlign ? 4 : m.captionAlign == ecRightAlign ? W - TW - 4 : W / 2 - TW / 2;
        PX = PY = 0;
        CY = H / 2 - TH / 2;
    } else {
        AlignCaptionBesidePicture(m, PW, PX, CX);
    }
    // The measured width counts the "&" that is not drawn, so the visible text is narrower than
    // TW; this moves it right by a fixed amount.
    if (m.hasAccessKey) CX += 3;
    const bool down = m.drawState == eStateDown;
    if (PressedShift(m.style) && down) {
        PX += 1, PY += 1;
    } else if (m.style == eShadowOffset) {
        PX += down ? 2 : -1, PY += down ? 2 : -1;
    }
    ContentPlacement placed;
    placed.pictureX = PX, placed.pictureY = PY, placed.pictureWidth = PW, placed.pictureHeight = PH;
    // These keep the position before any pressed or eShadowOffset shift; only the caption
    // rectangle below includes it.
    placed.captionX = CX, placed.captionY = CY;
    if (down) {
        if (PressedShift(m.style)) {
            placed.caption = {CX + 1, CY + 1, CX + TW + 1, CY + TH + 1};
        } else if (m.style == eShadowOffset) {
            placed.caption = {CX + 1, CY + 2, CX + TW + 1, CY + TH + 1};
        } else {
            placed.caption = {CX, CY, CX + TW, CY + TH};
        }
    } else if (m.style == eShadowOffset) {
        placed.caption = {CX - 2, CY - 2, CX + TW - 2, CY + TH - 2};
    } else {
        placed.caption = {CX, CY, CX + TW, CY + TH};
        // Only this unshifted case reports a frame. In the others the surface keeps the frame of
        // an earlier pass, so it does not move with a pressed caption.
        placed.captionFrameMoved = true;
        placed.captionFrame = {CX - 2, CY, CX + TW + 1, CY + TH + 1};
    }
    return placed;
}

void PaintContent(HDC dc, int width, int height, const ButtonLook& look, const ButtonContent& content,
                  SurfaceState& surface) {
    ContentMetrics metrics;
    metrics.width = width;
    metrics.height = height;
    {
        ScopedSelection font(dc, content.font);
        SIZE extent{};
        GetTextExtentPoint32W(dc, content.caption.c_str(), static_cast<int>(content.caption.size()), &extent);
        TEXTMETRICW text{};
        GetTextMetricsW(dc, &text);
        metrics.textWidth = extent.cx;
        // The height comes from the font, not the text, so an empty caption is laid out as zero
        // wide but one line tall.
        metrics.textHeight = text.tmHeight;
    }
    const ButtonPicture& picture = content.picture;
    metrics.hasPicture = picture.handle != nullptr;
    metrics.pictureWidth = picture.width;
    metrics.pictureHeight = picture.height;
    metrics.pictureAlign = content.pictureAlign;
    metrics.captionAlign = content.captionAlign;
    metrics.hasAccessKey = content.hasAccessKey;
    metrics.style = look.style;
    metrics.drawState = look.drawState;
    const ContentPlacement placed = PlaceContent(metrics);
    if (placed.captionFrameMoved) surface.captionFrame = placed.captionFrame;
    // The picture goes first so that the caption stays readable on top where they overlap, as with
    // epCenter.
    if (metrics.hasPicture) PaintPicture(dc, look.enabled, content, placed);
    PaintCaption(dc, content, placed.caption);
}

}  // namespace orbrin
