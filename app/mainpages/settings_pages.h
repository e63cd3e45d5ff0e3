// The settings pages of the tab area (application, scanner and update
// settings, parental control, ad blocker): one design over a table of rows.
// A page shows its emblem, title and description, its rows (a label beside
// a switch or a button) in one or two columns, and the go-back button. It
// writes no setting: a switch's Value set here raises no click.
#pragma once

#include "app/mainpages/page_surface.h"

#include <cstdint>
#include <span>
#include <string>

namespace veltrane::app::pages {

// What a row's control shows.
enum class RowShows {
    Switch,        // a switch, on only for exactly the row's onValue
    LanguageName,  // a button named after the language in use
    Locations,     // a button telling how many locations a list holds
};

struct SettingsRow {
    const wchar_t* labelKey;
    ControlRef control;
    bool rightColumn;
    RowShows shows;
    int32_t PageSettings::*setting;
    int32_t onValue = 1;
};

struct SettingsPage {
    int32_t subFrame;
    const wchar_t* textKey;  // "TDESC_" text: title and description
    int32_t emblem;          // picture store id
    std::span<const SettingsRow> rows;
};

// The settings page of a tab-area page number; nullptr for other pages.
const SettingsPage* SettingsPageOf(int32_t subFrame);

// Both passes: the stored settings read again and the switches set from
// them (settings change outside the page while it is open). Full pass:
// emblem, go-back button, each row's button captioned, every row's control
// shown. Layout pass: the go-back button and emblem placed again; captions
// and visibility stay. Both: heading, rows placed, labels drawn.
void PaintSettingsPage(PageSurface& surface, const SettingsPage& page, bool fullDraw);

// The language the language button names: the stored one, or language 1
// when the stored number is outside 1 to count (start-up runs in language 1
// then; the stored number is left as it is).
int32_t LanguageInUse(int32_t stored, int32_t count);

}  // namespace veltrane::app::pages
