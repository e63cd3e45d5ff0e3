// The full-window pages of the first-run wizard and of the database update:
// welcome, setup, update offer, updating, the three switch steps (real-time
// protection, push messages, the improvement programme), ready, and the
// update failed screen. One table row per page drives two layouts:
//  - centred (welcome, setup, update offer, ready, update failed): the
//    picture in the middle, title and description centred below it, the
//    link button under the description, the buttons at the bottom right;
//  - side (updating and the switch steps): the picture on the left, a
//    column of texts beside it, a state line in colour with its switch, the
//    link at the foot of the column.
// A page tells its first paint by CmdMain(0) being hidden (the page hiding
// hides it before every screen change): the first paint sets captions,
// colours and the picture; every paint places the controls again with the
// slide offset and draws the texts, and the switch steps read the stored
// settings again for their state line and switch.
#pragma once

#include "app/mainpages/page_surface.h"
#include "app/mainpages/tab_area_pages.h"

#include <cstdint>
#include <string>

namespace veltrane::app::pages {

// True for the screens painted here (ActiveFrame 0, 1, 4 to 9 and 20).
bool IsWizardScreen(int32_t frame);
// Paints the screen of `frame`; other frames draw nothing.
void PaintWizardScreen(PageSurface& surface, int32_t frame, int32_t offset);

// The painters of the full-window screens of the wizard and the update with
// the pages' one guard (no failure leaves a paint).
class WizardScreens final : public GuardedScreens {
public:
    explicit WizardScreens(PageSurface& surface) : GuardedScreens(surface, &PaintWizardScreen) {}
};

}  // namespace veltrane::app::pages
