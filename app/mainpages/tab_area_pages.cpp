/*
 * Chooses the painter for a tab-area page or a full-window scan screen and runs it under one
 * shared guard. Both Paint methods hand their painter to GuardedPaint as a lambda and keep the
 * string it returns, so each paint overwrites the result of the one before. The painters may
 * therefore throw freely; what they changed on the surface before the throw stays, apart from the
 * font weight.
 */
#include "app/mainpages/tab_area_pages.h"

#include "app/mainpages/menu_pages.h"
#include "app/mainpages/scan_road_pages.h"
#include "app/mainpages/settings_pages.h"
#include "app/mainpages/scan_screens.h"
#include "app/mainwindow/page_state.h"

namespace veltrane::app::pages {

void TabAreaPages::Dispatch(int32_t subFrame, bool fullDraw) {
    switch (subFrame) {
        case subscreen::kHomeEntry:
        case subscreen::kHome:
            PaintHomePage(surface_, fullDraw, home_);
            return;
        case subscreen::kScanType:
            PaintScanTypePage(surface_, fullDraw);
            return;
        case subscreen::kQuickScanScope:
        case subscreen::kFullScanScope:
            PaintScanScopePage(surface_, fullDraw, subFrame);
            return;
        case subscreen::kBeforeScan:
        case subscreen::kInitScan:
            PaintBeforeScanPage(surface_, fullDraw, subFrame);
            return;
        case 5:   // the advanced scan has its own dialog, not a page
        case 14:  // no such page
            return;
        case subscreen::kSettingsMenu:
        case subscreen::kExtrasMenu:
        case subscreen::kMoreMenu:
            PaintMenuPage(surface_, subFrame, fullDraw);
            return;
        case subscreen::kAppSettings:
        case subscreen::kScanSettings:
        case subscreen::kUpdateSettings:
        case subscreen::kParentalControl:
        case subscreen::kAdBlocker:
            // The pointer is dereferenced unchecked: these five numbers are exactly those in the
            // settings page table, and for others the lookup gives nullptr. A new label here needs
            // its table row too, as the guard catches exceptions, not a null dereference.
            PaintSettingsPage(surface_, *SettingsPageOf(subFrame), fullDraw);
            return;
        default:
            return;  // no page: the area stays cleared
    }
}

void TabAreaPages::Paint(int32_t subFrame, bool fullDraw) {
    lastFailure_ = GuardedPaint(surface_, [&] { Dispatch(subFrame, fullDraw); });
}

bool ScanScreens::Paints(int32_t frame) {
    return frame == screen::kScanning || frame == screen::kScanFailed || frame == screen::kScanDone;
}

// Must test the same three frames as ScanScreens::Paints; any other frame paints nothing and
// counts as a paint that ran to its end.
void PaintScanScreen(PageSurface& surface, int32_t frame, int32_t offset) {
    if (frame == screen::kScanning) PaintScanningScreen(surface, offset);
    if (frame == screen::kScanFailed) PaintScanFailedScreen(surface, offset);
    if (frame == screen::kScanDone) PaintScanDoneScreen(surface, offset);
}

void GuardedScreens::Paint(int32_t frame, int32_t offset) {
    lastFailure_ = GuardedPaint(surface_, [&] { painter_(surface_, frame, offset); });
}

std::string GuardedPaint(PageSurface& surface, const std::function<void()>& paint) {
    std::string failure;
    try {
        paint();
    } catch (const std::exception& error) {
        // An exception with an empty text gets a substitute, because an empty string means success
        // to the callers.
        failure = *error.what() ? error.what() : "paint failed";
    } catch (...) {
        failure = "paint failed";
    }
    // Runs after success and failure alike. Each canvas has its own try, so a failure on the first
    // still lets the second be reset, and neither replaces the reason already held.
    for (bool onPicHead : {true, false}) {
        try {
            surface.SetBold(onPicHead, false);
        } catch (...) {  // the weight is set again before the next title
        }
    }
    return failure;
}

}  // namespace veltrane::app::pages
