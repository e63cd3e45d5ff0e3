#include "app/mainpages/tab_area_pages.h"

#include "app/mainwindow/page_state.h"

namespace veltrane::app::pages {

void TabAreaPages::Dispatch(int32_t subFrame, bool fullDraw) {
    switch (subFrame) {
        case subscreen::kHomeEntry:
        case subscreen::kHome:
            PaintHomePage(surface_, fullDraw, home_);
            return;
        case 5:   // the advanced scan has its own dialog, not a page
        case 14:  // no such page
            return;
        case subscreen::kScanType:
        case subscreen::kQuickScanScope:
        case subscreen::kFullScanScope:
        case subscreen::kBeforeScan:
        case subscreen::kInitScan:
        case subscreen::kSettingsMenu:
        case subscreen::kExtrasMenu:
        case subscreen::kMoreMenu:
        case subscreen::kAppSettings:
        case subscreen::kScanSettings:
        case subscreen::kUpdateSettings:
        case subscreen::kParentalControl:
        case subscreen::kAdBlocker:
            if (others_) others_(subFrame, fullDraw);
            return;
        default:
            return;  // no page: the area stays cleared
    }
}

void TabAreaPages::Paint(int32_t subFrame, bool fullDraw) {
    lastFailure_.clear();
    try {
        Dispatch(subFrame, fullDraw);
    } catch (const std::exception& failure) {
        lastFailure_ = failure.what();
        if (lastFailure_.empty()) lastFailure_ = "paint failed";
    } catch (...) {
        lastFailure_ = "paint failed";
    }
    for (bool onPicHead : {true, false}) {
        try {
            surface_.SetBold(onPicHead, false);
        } catch (...) {  // the weight is set again before the next title
        }
    }
}

}  // namespace veltrane::app::pages
