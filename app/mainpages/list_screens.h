// The full-window screens around the window's one list and its report text
// box: the action queue (21, also the detailed results of a scan), the
// running processes (22), the raw data of a scan (23) and the log reports
// (24). Each tells its first paint after entry by CmdMain(0) being hidden:
// the first paint sets the screen up (captions, the list's mode, the text
// box's content) and places it provisionally; later paints draw the heading
// and lay the screen out under it. The slide offset moves the list, the text
// box and the buttons anchored to them right, and the buttons anchored to the
// right edge left.
#pragma once

#include "app/mainpages/page_surface.h"
#include "app/mainpages/tab_area_pages.h"

#include <cstdint>
#include <string>

namespace veltrane::app::pages {

void PaintActionQueueScreen(PageSurface& surface, int32_t offset);
void PaintProcessScreen(PageSurface& surface, int32_t offset);
void PaintRawDataScreen(PageSurface& surface, int32_t offset);
void PaintReportsScreen(PageSurface& surface, int32_t offset);

// The action queue screen serves the queue (opened from the main screen)
// or the detailed results of the scan just done (any other way back).
bool ActionQueueRole(int32_t prevFrame);
// The reports screen's toggle first offers the last scan's report when the
// screen was opened from the security home page, the stored reports
// otherwise.
const wchar_t* ReportsToggleKey(int32_t prevFrame, int32_t prevSubFrame);

// The list screens by ActiveFrame, with the pages' guard.
void PaintListScreen(PageSurface& surface, int32_t frame, int32_t offset);
class ListScreens final : public GuardedScreens {
public:
    explicit ListScreens(PageSurface& surface) : GuardedScreens(surface, &PaintListScreen) {}
    // True for the screens painted here.
    static bool Paints(int32_t frame);
};

}  // namespace veltrane::app::pages
