// What one drawing pass of the button reads: its look, state and flags, and
// what it hands back (the window region step, the stored fore colour of the
// soft toolbar look, the surface's clear colour for the next pass).
#pragma once

#include <windows.h>
#include <ocidl.h>

#include <string>

namespace orbrin {

enum ButtonStyle : LONG {
    eStandard = 0,
    eFlat = 1,
    eClassicGradient = 2,
    eSoftToolbar = 3,
    eGlassBlue = 4,
    eShadowOffset = 5,
    eSplitGradient = 6,
    eRibbonOrange = 7,
    eBlueToolbar = 8,
    eFlatBlueToolbar = 9,
    eGelButton = 10,
    e3DHover = 11,
    eFlatHover = 12,
    eVector = 13,
    ePlastic = 14,
};
inline constexpr LONG kStyleCount = 15;

enum DrawState : LONG { eStateNormal = 0, eStateOver = 1, eStateDown = 2 };
enum CaptionAlign : LONG { ecLeftAlign = 0, ecCenterAlign = 1, ecRightAlign = 2 };
enum PictureAlign : LONG {
    epLeftEdge = 0,
    epLeftOfCaption = 1,
    epRightEdge = 2,
    epRightOfCaption = 3,
    epCenter = 4,
    epTopEdge = 5,
    epTopOfCaption = 6,
    epBottomEdge = 7,
    epBottomOfCaption = 8,
};

// The state of the control a pass draws.
struct ButtonLook {
    LONG style = eFlat;
    LONG drawState = eStateNormal;  // lDrawState: a toggled-on pass may set it to down
    bool checkBoxMode = false;
    bool value = false;
    bool enabled = true;
    bool focused = false;
    bool shownAsDefault = false;
    bool showFocusRect = false;
    bool formActive = false;
    bool mouseIsOver = false;
    bool mouseIsDown = false;
    bool userMode = true;  // the container is in run mode
    OLE_COLOR backColor = 0x8000000F;
    OLE_COLOR ambientBackColor = 0x8000000F;

    bool ToggledOn() const { return checkBoxMode && value; }
};

// The picture beside the caption: a standard picture's handle, type and size.
struct ButtonPicture {
    HANDLE handle = nullptr;
    SHORT type = 0;  // PICTYPE_BITMAP 1, PICTYPE_ICON 3; others are not drawn
    int width = 0;   // pixels, from the picture's HIMETRIC size
    int height = 0;
};

// The caption and picture of a pass.
struct ButtonContent {
    std::wstring caption;
    HFONT font = nullptr;
    COLORREF textColor = 0;  // the control window's text colour
    bool hasAccessKey = false;
    LONG captionAlign = ecCenterAlign;
    LONG pictureAlign = epLeftOfCaption;
    ButtonPicture picture;
    bool useMaskColor = false;
    COLORREF maskColor = 0xE0E0E0;
    bool unicodeText = true;  // DrawTextW; DrawTextA in the system code page otherwise
};

// What stays with the surface between passes, and what a pass asks of the control.
struct SurfaceState {
    OLE_COLOR background = 0x8000000F;  // the clear colour
    RECT captionFrame{};                // kept between passes; the split gradient's focus rectangle
    bool regionStepRan = false;         // the pass ran the region step
    bool foreColorToWhite = false;      // the pass stores white as ForeColor
};

}  // namespace orbrin
