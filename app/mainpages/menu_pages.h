// The Settings, Extras and More menus of the tab area: a title and a row of
// picture tiles, one design over a table of menus.
#pragma once

#include "app/mainpages/page_surface.h"

#include <cstdint>

namespace veltrane::app::pages {

// True for the tab-area pages that are menus (8, 9, 10).
bool IsMenuPage(int32_t subFrame);
void PaintMenuPage(PageSurface& surface, int32_t subFrame, bool fullDraw);

}  // namespace veltrane::app::pages
