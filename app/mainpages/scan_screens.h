// The full-window screens of a scan: scanning, scan failed and scan done.
// Each tells its first paint after entry by CmdMain(0) being hidden (the
// page hiding hides it before every screen change): the first paint sets
// the screen up, later paints lay it out again and draw its texts. The
// slide offset moves content placed from the left right and buttons
// anchored to the right edge left.
#pragma once

#include "app/mainpages/page_surface.h"

#include <cstdint>

namespace veltrane::app::pages {

void PaintScanningScreen(PageSurface& surface, int32_t offset);
void PaintScanFailedScreen(PageSurface& surface, int32_t offset);
void PaintScanDoneScreen(PageSurface& surface, int32_t offset);

// The scanning screen's scan type caption key; nullptr leaves the caption.
const wchar_t* ScanTypeCaptionKey(int32_t scanType, int32_t locationKind);

// A key and its colour (0x00BBGGRR).
struct KeyedText {
    const wchar_t* key;
    uint32_t colour;
};
// The outcome sentence of the scan done screen; key nullptr: none applies.
KeyedText ScanOutcome(int32_t threats, int32_t scanState, bool autoHandling);
// The action row's value.
KeyedText ScanActionValue(int32_t threats, int32_t autoClean, int32_t quarantine);
// Threats found and nothing set to handle them: the user acts.
bool ManualThreats(int32_t threats, int32_t autoClean, int32_t quarantine);

}  // namespace veltrane::app::pages
