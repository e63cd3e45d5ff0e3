// The tab-area pages of a manual scan's road before the engine starts: the
// scan type tiles, the quick and full scope choice, the notice before the
// scan and the initial-scan page under the turning picture.
#pragma once

#include "app/mainpages/page_surface.h"
#include "app/mainpages/tile_row.h"

#include <cstdint>

namespace veltrane::app::pages {

void PaintScanTypePage(PageSurface& surface, bool fullDraw);
// subFrame 3 (quick) or 4 (full).
void PaintScanScopePage(PageSurface& surface, bool fullDraw, int32_t subFrame);
// subFrame 6 (before scan) or 7 (initial scan).
void PaintBeforeScanPage(PageSurface& surface, bool fullDraw, int32_t subFrame);

// The tiles of the scan type page.
inline constexpr PictureTile kScanTypeTiles[3] = {{L"BUTTON_QUICK_SCAN", {106, 107, 108}},
                                                   {L"BUTTON_FULL_SCAN", {109, 110, 111}},
                                                   {L"BUTTON_ADVANCED_SCAN", {112, 113, 114}}};

}  // namespace veltrane::app::pages
