// The security home page of the tab area: the status shield and headline of
// the protection level, the status sentence, the database, real-time
// protection, last-scan and action-queue lines with their link buttons, and
// the run-scan button in the lower right corner.
#pragma once

#include "app/mainpages/page_surface.h"

#include <cstdint>
#include <optional>

namespace veltrane::app::pages {

// The level the shield was last drawn for survives the paints, so a layout
// pass redraws the shield only when the level changed.
struct HomePageState {
    int32_t statusLevel = 0;                  // StatusLevel: 0 at risk, 1 threats waiting, 2 protected
    std::optional<int32_t> drawnStatusLevel;  // DrawnStatusLevel
};

// The shield's picture store id of a level (ELEMENT_SHIELD1 to 3).
int32_t ShieldPictureOf(int32_t statusLevel);
// The headline's colour of a level (0x00BBGGRR).
uint32_t HeadlineColourOf(int32_t statusLevel);

void PaintHomePage(PageSurface& surface, bool fullDraw, HomePageState& state);

}  // namespace veltrane::app::pages
