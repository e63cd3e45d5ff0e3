// Where the picture and the caption go on the button, and drawing them.
#pragma once

#include "libs/button/button_look.h"

#include <windows.h>

namespace orbrin {

struct ContentMetrics {
    int width = 0, height = 0;              // the surface, W and H
    int textWidth = 0, textHeight = 0;      // TW, TH of the caption
    bool hasPicture = false;
    int pictureWidth = 0, pictureHeight = 0;  // PW, PH in pixels
    LONG pictureAlign = epLeftOfCaption;
    LONG captionAlign = ecCenterAlign;
    bool hasAccessKey = false;
    LONG style = eFlat;
    LONG drawState = eStateNormal;
};

struct ContentPlacement {
    int pictureX = 0, pictureY = 0;
    int pictureWidth = 0, pictureHeight = 0;  // cut to the surface less 8 when too large
    int captionX = 0, captionY = 0;
    RECT caption{};                 // where the caption is drawn
    bool captionFrameMoved = false;  // not down (and not the shadow look): the frame follows the caption
    RECT captionFrame{};
};

// The layout rules alone: positions from the sizes, alignments and state.
ContentPlacement PlaceContent(const ContentMetrics& metrics);

// Measures the caption in the content's font, places and draws picture and
// caption, and keeps the caption frame rectangle in the surface state.
void PaintContent(HDC dc, int width, int height, const ButtonLook& look, const ButtonContent& content,
                  SurfaceState& surface);

}  // namespace orbrin
