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

// The description key of the scan failed screen: why the last start
// failed (earlier results not written, location not found, or the engine).
const wchar_t* ScanFailedReasonKey(const ScanParams& scan);

// The scanning screen's scan type caption key; nullptr leaves the caption.
const wchar_t* ScanTypeCaptionKey(int32_t scanType, int32_t locationKind);

// A key and its colour (0x00BBGGRR).
struct KeyedText {
    const wchar_t* key;
    uint32_t colour;
};
// The outcome sentence of the scan done screen; key nullptr: none applies.
// A finished scan that found no threat but left objects not fully scanned
// says so, with their number for "/RPL1/" and where they are named. A scan
// whose list lacks detections (DetectionsNotListed: rows the database
// refused, or an engine that ended before it could say what became of
// them) never says its threats only need the user's action or were
// handled: a finished scan's sentence names the report, an ended one's says
// to scan again.
KeyedText ScanOutcome(int32_t threats, int32_t scanState, bool autoHandling, bool notFullyScanned,
                      bool notAllListed);
// The action row's value: with no threat found but objects not fully
// scanned, the report that names them, in the warning colour.
KeyedText ScanActionValue(int32_t threats, int32_t autoClean, int32_t quarantine, bool notFullyScanned);
// The status row's value.
KeyedText ScanStatusValue(int32_t scanState, bool notFullyScanned);
// The shield of the scan done screen (picture store id): threats, not fully
// scanned (the amber notice shield, never the safe one), or safe.
int32_t ScanDonePicture(int32_t threats, bool notFullyScanned);
// Threats found and nothing set to handle them: the user acts.
bool ManualThreats(int32_t threats, int32_t autoClean, int32_t quarantine);

}  // namespace veltrane::app::pages
