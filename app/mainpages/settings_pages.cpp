#include "app/mainpages/settings_pages.h"

#include "app/mainpages/page_colours.h"
#include "app/mainpages/page_steps.h"
#include "app/mainwindow/page_state.h"
#include "suite/text/list_text.h"

#include <array>
#include <vector>

namespace veltrane::app::pages {

namespace {

constexpr ControlRef kGoBack{L"CmdMain", 3};
constexpr ControlRef kButton6{L"CmdMain", 6}, kButton7{L"CmdMain", 7};
constexpr ControlRef kSwitch[4] = {{L"RadSett", 0}, {L"RadSett", 1}, {L"RadSett", 2}, {L"RadSett", 3}};

using S = PageSettings;
using enum RowShows;
constexpr bool kLeft = false, kRight = true;

constexpr std::array kAppRows{
    SettingsRow{L"TEXT_ACTIVE_LANGUAGE", kButton6, kLeft, LanguageName, &S::language},
    SettingsRow{L"TEXT_LAUNCH_WITH_STARTUP", kSwitch[0], kLeft, Switch, &S::appAutoLaunch},
    SettingsRow{L"TEXT_WARN_CRITICAL", kSwitch[1], kLeft, Switch, &S::warningMsgs},
    SettingsRow{L"TEXT_SOUND_EFFECTS", kSwitch[2], kRight, Switch, &S::appSounds},
    SettingsRow{L"TEXT_VISUAL_EFFECTS", kSwitch[3], kRight, Switch, &S::appEffects},
};
constexpr std::array kScannerRows{
    SettingsRow{L"TEXT_POWER_SCAN", kSwitch[0], kLeft, Switch, &S::scanPowerScan},
    SettingsRow{L"TEXT_AUTO_CLEANUP", kSwitch[1], kLeft, Switch, &S::scanAutoClean},
    SettingsRow{L"TEXT_QUARANTINE", kSwitch[2], kLeft, Switch, &S::scanQuarantine},
    SettingsRow{L"TEXT_PRIORITIZED_LOCS", kButton6, kRight, Locations, &S::prioLocations},
    SettingsRow{L"TEXT_EXCLUDED_LOCS", kButton7, kRight, Locations, &S::exclLocations},
};
// One mode, two switches: on for mode 1 (update automatically) and 2 (ask).
constexpr std::array kUpdateRows{
    SettingsRow{L"TEXT_UPDATE_AUTO", kSwitch[0], kLeft, Switch, &S::updateMode, 1},
    SettingsRow{L"TEXT_UPDATE_ASK", kSwitch[1], kLeft, Switch, &S::updateMode, 2},
};
constexpr std::array kParentalRows{SettingsRow{L"TEXT_PCONT_STAT", kSwitch[0], kLeft, Switch, &S::parentalControl}};
constexpr std::array kAdBlockerRows{SettingsRow{L"TEXT_ADBLK_STAT", kSwitch[0], kLeft, Switch, &S::adBlocker}};

const std::array kPages{
    SettingsPage{subscreen::kAppSettings, L"TDESC_APP_SETTINGS", 115, kAppRows},
    SettingsPage{subscreen::kScanSettings, L"TDESC_SCAN_SETTINGS", 118, kScannerRows},
    SettingsPage{subscreen::kUpdateSettings, L"TDESC_UPDATES", 121, kUpdateRows},
    SettingsPage{subscreen::kParentalControl, L"TDESC_PARENTAL_CTRL", 130, kParentalRows},
    SettingsPage{subscreen::kAdBlocker, L"TDESC_AD_BLOCKER", 133, kAdBlockerRows},
};

std::wstring ButtonCaption(PageSurface& s, const SettingsRow& row, const PageSettings& values) {
    const int32_t value = values.*row.setting;
    if (row.shows == LanguageName) return s.LanguageName(LanguageInUse(value, s.LanguageCount()));
    return LocationCountCaption(s.Text(L"BUTTON_LOCATIONS"), s.Text(L"BUTTON_NO_LOCATIONS"), value);
}

// What the switches show: the stored settings as read now. Every pass shows
// them, so that a page left open follows a setting changed outside it (the
// background program's quick settings panel, another instance) and a click
// toggles the current value, not the one of the page's entry. The buttons'
// captions change only with a dialog that the page's next entry follows.
void ShowStoredSwitches(PageSurface& s, const SettingsPage& page) {
    s.RefreshSettings();
    const PageSettings values = s.Settings();
    for (const SettingsRow& row : page.rows)
        if (row.shows == Switch) s.SetFlag(row.control, L"Value", values.*row.setting == row.onValue);
}

// Stage A: the buttons' captions, every row's control shown.
void SetUpRows(PageSurface& s, const SettingsPage& page) {
    const PageSettings values = s.Settings();
    for (const SettingsRow& row : page.rows) {
        if (row.shows != Switch) {
            // The caption first: AutoSize then sizes the button to it.
            s.SetText(row.control, L"Caption", ButtonCaption(s, row, values));
            s.SetFlag(row.control, L"AutoSize", true);
        }
        s.SetVisible(row.control, true);
    }
}

// Stage B after the heading: the left column's right edges at SW / 2 - 20,
// stacked 8 apart from `firstTop`; the right column's at SW - 16, beside the
// left row of the same number; the labels at x 30 and beside the first left
// control plus 40 (SW / 2 + 20), 2 below their control's top.
void PlaceRows(PageSurface& s, const SettingsPage& page, int32_t firstTop) {
    const double width = s.PicHeadScale().width;
    std::vector<ControlRef> left;  // the left column, top to bottom
    for (const SettingsRow& row : page.rows) {
        if (row.rightColumn) continue;
        double top = firstTop;
        if (!left.empty()) {
            const Box above = s.Place(left.back());
            top = above.top + above.height + 8;
        }
        s.Move(row.control, width / 2 - s.Place(row.control).width - 20, top);
        left.push_back(row.control);
    }
    size_t rowNumber = 0;
    for (const SettingsRow& row : page.rows) {
        if (!row.rightColumn) continue;
        const double top = rowNumber < left.size() ? s.Place(left[rowNumber]).top : firstTop;
        ++rowNumber;
        s.Move(row.control, width - s.Place(row.control).width - 16, top);
    }
}

void PaintLabels(PageSurface& s, const SettingsPage& page) {
    int32_t rightX = 0;
    for (const SettingsRow& row : page.rows) {
        if (row.rightColumn) continue;
        const Box first = s.Place(row.control);
        rightX = N(first.left + first.width + 40);
        break;
    }
    for (const SettingsRow& row : page.rows) {
        const Box control = s.Place(row.control);
        (void)s.PaintFormText({s.Text(row.labelKey), L"Segoe UI Light", 12, 0, 1, N(control.top + 2),
                               row.rightColumn ? rightX : 30, kTabTitle});
    }
}

}  // namespace

int32_t LanguageInUse(int32_t stored, int32_t count) { return stored >= 1 && stored <= count ? stored : 1; }

const SettingsPage* SettingsPageOf(int32_t subFrame) {
    for (const SettingsPage& page : kPages)
        if (page.subFrame == subFrame) return &page;
    return nullptr;
}

void PaintSettingsPage(PageSurface& s, const SettingsPage& page, bool fullDraw) {
    const Box area = s.PicHeadScale();
    ShowStoredSwitches(s, page);
    if (fullDraw) {
        ShowEmblem(s, page.emblem);
        SetUpButton(s, kGoBack, L"BUTTON_MAIN_GO_BACK");
        PlaceButtonRow(s, {kGoBack}, area.width, area.height);
        s.SetVisible(kGoBack, true);
        SetUpRows(s, page);
    } else {
        PlaceButtonRow(s, {kGoBack}, area.width, area.height);
        s.Move({L"PicInDraw"}, 30, 12);
    }
    const int32_t descriptionBottom = PaintPageHeading(s, page.textKey);
    PlaceRows(s, page, descriptionBottom + 40);
    PaintLabels(s, page);
}

}  // namespace veltrane::app::pages
