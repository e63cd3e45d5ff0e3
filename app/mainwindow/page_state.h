// The main window's page model: which screen it shows (ActiveFrame), which
// page of the tabbed main screen (ActiveSubFrame), and the pair shown
// before the last change, which the go-back cases and the painters read.
#pragma once

#include <cstdint>

namespace veltrane::app {

// ScreenId (2 and 3 do not exist).
namespace screen {
inline constexpr int32_t kWelcome = 0, kSetup = 1, kUpdateOffer = 4, kUpdating = 5, kRtpStep = 6,
                         kPushMsgsStep = 7, kImproveStep = 8, kReady = 9, kMain = 10, kQuickScanScope = 11,
                         kFullScanScope = 12, kEmpty = 13, kBeforeScan = 14, kInitScan = 15, kScanning = 16,
                         kScanFailed = 17, kUpdateSkipped = 18, kScanDone = 19, kUpdateFailed = 20,
                         kActionQueue = 21, kProcesses = 22, kRawData = 23, kReports = 24;
}  // namespace screen

// SubScreenId of the main screen (5 and 14 are not pages).
namespace subscreen {
inline constexpr int32_t kHomeEntry = 0, kHome = 1, kScanType = 2, kQuickScanScope = 3, kFullScanScope = 4,
                         kBeforeScan = 6, kInitScan = 7, kSettingsMenu = 8, kExtrasMenu = 9, kMoreMenu = 10,
                         kAppSettings = 11, kScanSettings = 12, kUpdateSettings = 13, kParentalControl = 15,
                         kAdBlocker = 16;
}  // namespace subscreen

struct PageState {
    int32_t activeFrame = screen::kMain;
    int32_t activeSubFrame = subscreen::kHomeEntry;
    int32_t prevFrame = 0;
    int32_t prevSubFrame = 0;
};

// The tab tile (0 Security, 1 Settings, 2 Extras, 3 More) that owns a page
// of the main screen; -1 for a value that is no page of a tab.
constexpr int32_t TabOfSubScreen(int32_t subFrame) {
    if (subFrame >= 0 && subFrame <= 7) return 0;
    if (subFrame == 8 || (subFrame >= 11 && subFrame <= 13)) return 1;
    if (subFrame == 9 || (subFrame >= 14 && subFrame <= 16)) return 2;
    if (subFrame == 10) return 3;
    return -1;
}

// The settings pages of the main screen (application, scanner and update
// settings, parental control, ad blocker).
constexpr bool IsSettingsPage(int32_t subFrame) {
    return subFrame == subscreen::kAppSettings || subFrame == subscreen::kScanSettings ||
           subFrame == subscreen::kUpdateSettings || subFrame == subscreen::kParentalControl ||
           subFrame == subscreen::kAdBlocker;
}

// The pages that show stored settings, which other programs change while
// the window is open (the background program's quick settings panel): the
// home page, the settings pages and the wizard's switch steps (real-time
// protection, also opened from the home page, push messages, the
// improvement programme). The window repaints them periodically.
constexpr bool ShowsStoredSettings(const PageState& pages) {
    if (pages.activeFrame == screen::kRtpStep || pages.activeFrame == screen::kPushMsgsStep ||
        pages.activeFrame == screen::kImproveStep)
        return true;
    if (pages.activeFrame != screen::kMain) return false;
    return pages.activeSubFrame == subscreen::kHomeEntry || pages.activeSubFrame == subscreen::kHome ||
           IsSettingsPage(pages.activeSubFrame);
}

// Screens whose list the page hiding empties (action queue, processes, reports).
constexpr bool ListEmptiedOnLeaving(int32_t frame) {
    return frame == screen::kActionQueue || frame == screen::kProcesses || frame == screen::kReports;
}

// Whether the tab bar is hidden before the next paint: it stays only when
// the main screen changes to another of its pages.
constexpr bool TabsHiddenOnChange(int32_t activeFrame, int32_t prevFrame) {
    return activeFrame != screen::kMain || prevFrame != screen::kMain;
}

// Screens on which closing the window first ends the scan's children and
// acts on its detections (a scan runs or its results are shown).
constexpr bool CloseEndsScan(int32_t frame) {
    return frame == screen::kScanning || frame == screen::kScanDone || frame == screen::kActionQueue ||
           frame == screen::kRawData;
}

}  // namespace veltrane::app
