/*
 * Paints the menu pages of the tab area from one constant table that ties a sub-frame number to a
 * title key and a run of picture tiles. The page test and the painter share one lookup, so a page
 * counts as a menu exactly when it can be painted. A paint draws the tile row first and the title
 * after it.
 */
#include "app/mainpages/menu_pages.h"

#include "app/mainpages/page_colours.h"
#include "app/mainpages/tile_row.h"
#include "app/mainwindow/page_state.h"

#include <array>
#include <span>

namespace veltrane::app::pages {

namespace {

// tiles only views an array, so that array must outlive the menu; the constant tables below do.
struct Menu {
    int32_t subFrame;
    const wchar_t* titleKey;
    std::span<const PictureTile> tiles;
};

constexpr PictureTile kSettingsTiles[] = {{L"TEXT_APPLICATION_SETTINGS", {115, 116, 117}},
                                          {L"TEXT_SCANNER_SETTINGS", {118, 119, 120}},
                                          {L"TEXT_UPDATES", {121, 122, 123}},
                                          {L"TEXT_REPORTS", {124, 125, 126}}};
constexpr PictureTile kExtrasTiles[] = {{L"BUTTON_PROCESS_MONITOR", {127, 128, 129}},
                                        {L"BUTTON_PARENTAL_CONTROL", {130, 131, 132}},
                                        {L"BUTTON_AD_BLOCKER", {133, 134, 135}}};
constexpr PictureTile kMoreTiles[] = {{L"BUTTON_ASK_TO_ANALYZE", {136, 137, 138}},
                                      {L"BUTTON_ABOUT", {139, 140, 141}},
                                      {L"BUTTON_CONTACTUS", {142, 143, 144}}};

constexpr std::array kMenus{Menu{subscreen::kSettingsMenu, L"TEXT_SETTINGS", kSettingsTiles},
                            Menu{subscreen::kExtrasMenu, L"TEXT_EXTRAS", kExtrasTiles},
                            Menu{subscreen::kMoreMenu, L"TEXT_MORE", kMoreTiles}};

// The pointer leads into kMenus and stays valid for good; null means the page is no menu, which
// PaintMenuPage takes as nothing to paint.
const Menu* MenuOf(int32_t subFrame) {
    for (const Menu& menu : kMenus)
        if (menu.subFrame == subFrame) return &menu;
    return nullptr;
}

}  // namespace

bool IsMenuPage(int32_t subFrame) { return MenuOf(subFrame) != nullptr; }

void PaintMenuPage(PageSurface& s, int32_t subFrame, bool fullDraw) {
    const Menu* menu = MenuOf(subFrame);
    if (!menu) return;
    PaintTileRow(s, menu->tiles, fullDraw);
    // The title wraps within the page's width; the tiles do not move for it.
    (void)s.PaintFormText({s.Text(menu->titleKey), L"Segoe UI", 16, kLabel, 1, 8, 30, kTabWrapped});
}

}  // namespace veltrane::app::pages
