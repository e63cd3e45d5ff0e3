// The menus and settings pages of the tab area on a recording surface: the
// tile rows of the three menus, the settings-page design (two columns, one
// column) over each page's table, the switch rule (on for exactly its
// value), the location captions, when the stored settings are read again,
// the language button for a stored language outside the table, and layout
// passes that show the stored switches and keep the captions.
#include "app/mainpages/settings_pages.h"
#include "app/mainpages/tab_area_pages.h"
#include "suite/text/list_text.h"
#include "tests/mainpages/recording_surface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrane::app::pages {
namespace {

using fake::FakeControl;
using fake::RecordingSurface;

// The controls as the window gives them: tiles 150 x 170, switches 60 x 24.
void AsLoaded(RecordingSurface& s) {
    for (int i = 0; i < 4; ++i) s.At(L"OptBtnSet", i).place = {40, 51, 150, 170};
    for (int i = 0; i < 4; ++i) s.At(L"RadSett", i).place = {0, 0, 60, 24};
}

struct MenuCase {
    int32_t subFrame;
    const wchar_t* title;
    std::vector<const wchar_t*> captions;
    int32_t firstIcon;
};

const MenuCase kMenus[] = {
    {8, L"TEXT_SETTINGS", {L"TEXT_APPLICATION_SETTINGS", L"TEXT_SCANNER_SETTINGS", L"TEXT_UPDATES", L"TEXT_REPORTS"},
     115},
    {9, L"TEXT_EXTRAS", {L"BUTTON_PROCESS_MONITOR", L"BUTTON_PARENTAL_CONTROL", L"BUTTON_AD_BLOCKER"}, 127},
    {10, L"TEXT_MORE", {L"BUTTON_ASK_TO_ANALYZE", L"BUTTON_ABOUT", L"BUTTON_CONTACTUS"}, 136},
};

TEST(MenuPages, TilesTitleAndTheTilesBeyondTheCountUntouched) {
    for (const MenuCase& menu : kMenus) {
        SCOPED_TRACE(menu.subFrame);
        RecordingSurface s;
        AsLoaded(s);
        const int32_t fourthTouches = s.At(L"OptBtnSet", 3).touches;
        TabAreaPages pages(s);
        pages.Paint(menu.subFrame, true);
        ASSERT_EQ(pages.LastFailure(), "");
        const int n = static_cast<int>(menu.captions.size());
        for (int i = 0; i < n; ++i) {
            const FakeControl& tile = s.At(L"OptBtnSet", i);
            EXPECT_EQ(tile.texts.at(L"Caption"), menu.captions[static_cast<size_t>(i)]);
            EXPECT_EQ(tile.numbers.at(L"ButtonIcon"), menu.firstIcon + 3 * i);
            EXPECT_EQ(tile.numbers.at(L"ButtonIcon2"), menu.firstIcon + 3 * i + 1);
            EXPECT_EQ(tile.numbers.at(L"ButtonIcon3"), menu.firstIcon + 3 * i + 2);
            EXPECT_EQ(tile.invoked, std::vector<std::wstring>{L"ForceDraw"});
            EXPECT_TRUE(tile.visible);
            EXPECT_EQ(tile.place.left, 40 + 190 * i);  // 40, 230, 420, 610
            EXPECT_EQ(tile.place.top, 51);             // (272 - 170) / 2
            EXPECT_EQ(tile.place.width, 150);
            EXPECT_EQ(tile.place.height, 170);
        }
        if (n == 3) {
            EXPECT_EQ(s.At(L"OptBtnSet", 3).touches, fourthTouches);
        }
        ASSERT_EQ(s.drawn.size(), 1u);
        EXPECT_EQ(s.drawn[0].text.text, menu.title);
        EXPECT_EQ(s.drawn[0].text.fontName, L"Segoe UI");
        EXPECT_EQ(s.drawn[0].text.fontSize, 16);
        EXPECT_EQ(s.drawn[0].text.colour, 0x101010u);
        EXPECT_EQ(s.drawn[0].text.x, 30);
        EXPECT_EQ(s.drawn[0].text.top, 8);
        EXPECT_EQ(s.drawn[0].text.flags, 0x40094);
        EXPECT_FALSE(s.drawn[0].bold);

        // A layout pass in a taller area: the row centred again, x kept,
        // captions and pictures as they were (no new ForceDraw).
        s.picHeadScale.height = s.picHeadOuter.height = 400;
        s.texts[menu.captions[0]] = L"changed";
        s.drawn.clear();
        pages.Paint(menu.subFrame, false);
        ASSERT_EQ(pages.LastFailure(), "");
        for (int i = 0; i < n; ++i) {
            const FakeControl& tile = s.At(L"OptBtnSet", i);
            EXPECT_EQ(tile.place.left, 40 + 190 * i);
            EXPECT_EQ(tile.place.top, 115);  // (400 - 170) / 2
            EXPECT_EQ(tile.invoked.size(), 1u);
        }
        EXPECT_EQ(s.At(L"OptBtnSet", 0).texts.at(L"Caption"), menu.captions[0]);
        EXPECT_EQ(s.drawn.size(), 1u);
    }
}

// The fake's text measures: the title line 32 high from top 7, the
// description 24 high from 4 below it; the first row 40 below that.
constexpr int32_t kFirstRowTop = 7 + 32 + 4 + 24 + 40;

const fake::DrawnText* Label(RecordingSurface& s, const wchar_t* key) { return s.Find(key); }

TEST(SettingsPages, ApplicationSettingsTwoColumns) {
    RecordingSurface s;
    AsLoaded(s);
    s.settings.language = 2;
    TabAreaPages pages(s);
    pages.Paint(11, true);
    ASSERT_EQ(pages.LastFailure(), "");
    const double sw = s.picHeadScale.width;  // 798
    const Box language = s.At(L"CmdMain", 6).place;
    EXPECT_EQ(s.At(L"CmdMain", 6).texts.at(L"Caption"), L"Deutsch");
    EXPECT_EQ(language.left + language.width, sw / 2 - 20);
    EXPECT_EQ(language.top, kFirstRowTop);
    // The left column stacks 8 apart whatever the heights (the button is 32).
    const Box autoLaunch = s.At(L"RadSett", 0).place, warnings = s.At(L"RadSett", 1).place;
    EXPECT_EQ(autoLaunch.left + autoLaunch.width, sw / 2 - 20);
    EXPECT_EQ(autoLaunch.top, language.top + 32 + 8);
    EXPECT_EQ(warnings.left + warnings.width, sw / 2 - 20);
    EXPECT_EQ(warnings.top, autoLaunch.top + 24 + 8);
    // The right column at SW - 16, beside the first two left rows.
    const Box sounds = s.At(L"RadSett", 2).place, effects = s.At(L"RadSett", 3).place;
    EXPECT_EQ(sounds.left + sounds.width, sw - 16);
    EXPECT_EQ(sounds.top, language.top);
    EXPECT_EQ(effects.left + effects.width, sw - 16);
    EXPECT_EQ(effects.top, autoLaunch.top);
    // Labels at 30 and SW / 2 + 20, 2 below their control.
    const struct {
        const wchar_t* key;
        Box control;
        int32_t x;
    } labels[] = {{L"TEXT_ACTIVE_LANGUAGE", language, 30},
                  {L"TEXT_LAUNCH_WITH_STARTUP", autoLaunch, 30},
                  {L"TEXT_WARN_CRITICAL", warnings, 30},
                  {L"TEXT_SOUND_EFFECTS", sounds, 419},
                  {L"TEXT_VISUAL_EFFECTS", effects, 419}};
    for (const auto& label : labels) {
        SCOPED_TRACE(std::string(label.key, label.key + wcslen(label.key)));
        const fake::DrawnText* drawn = Label(s, label.key);
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->text.x, label.x);
        EXPECT_EQ(drawn->text.top, label.control.top + 2);
        EXPECT_EQ(drawn->text.fontName, L"Segoe UI Light");
        EXPECT_EQ(drawn->text.fontSize, 12);
        EXPECT_EQ(drawn->text.flags, 0x400A4);
        EXPECT_FALSE(drawn->bold);
    }
    // Heading, emblem, go-back button.
    ASSERT_GE(s.drawn.size(), 2u);
    EXPECT_EQ(s.drawn[0].text.text, L"TDESC_APP_SETTINGS");  // no "<#>": the title is the whole text
    EXPECT_TRUE(s.drawn[0].bold);
    EXPECT_EQ(s.drawn[0].text.x, 100);
    EXPECT_EQ(s.drawn[0].text.top, 7);
    EXPECT_EQ(s.drawn[1].text.top, 7 + 32 + 4);
    EXPECT_FALSE(s.drawn[1].bold);
    const FakeControl& emblem = s.At(L"PicInDraw");
    EXPECT_EQ(emblem.picture, 115);
    EXPECT_EQ(emblem.pictureAlpha, 255);
    EXPECT_EQ(emblem.place.left, 30);
    EXPECT_EQ(emblem.place.width, 50);
    EXPECT_TRUE(emblem.visible);
    const Box back = s.At(L"CmdMain", 3).place;
    EXPECT_EQ(s.At(L"CmdMain", 3).texts.at(L"Caption"), L"BUTTON_MAIN_GO_BACK");
    EXPECT_EQ(back.left + back.width, sw - 10);
    EXPECT_EQ(back.top + back.height, s.picHeadScale.height - 10);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(s.At(L"RadSett", i).visible);
    EXPECT_TRUE(s.At(L"CmdMain", 6).visible);
}

TEST(SettingsPages, ScannerSettingsRowsAndLocationButtons) {
    RecordingSurface s;
    AsLoaded(s);
    s.texts[L"BUTTON_LOCATIONS"] = L"/RPL1/ locations";
    s.texts[L"BUTTON_NO_LOCATIONS"] = L"No locations";
    s.settings.prioLocations = 12;
    s.settings.exclLocations = 0;
    TabAreaPages pages(s);
    pages.Paint(12, true);
    ASSERT_EQ(pages.LastFailure(), "");
    const double sw = s.picHeadScale.width;
    for (int i = 0; i < 3; ++i) {
        const Box control = s.At(L"RadSett", i).place;
        EXPECT_EQ(control.left + control.width, sw / 2 - 20);
        EXPECT_EQ(control.top, kFirstRowTop + 32 * i);
    }
    const FakeControl &prio = s.At(L"CmdMain", 6), &excl = s.At(L"CmdMain", 7);
    EXPECT_EQ(prio.texts.at(L"Caption"), L"12 locations");
    EXPECT_EQ(excl.texts.at(L"Caption"), L"No locations");
    EXPECT_EQ(prio.place.left + prio.place.width, sw - 16);
    EXPECT_EQ(excl.place.left + excl.place.width, sw - 16);
    EXPECT_EQ(prio.place.top, s.At(L"RadSett", 0).place.top);
    EXPECT_EQ(excl.place.top, s.At(L"RadSett", 1).place.top);
    EXPECT_EQ(Label(s, L"TEXT_PRIORITIZED_LOCS")->text.x, 419);
    EXPECT_EQ(Label(s, L"TEXT_EXCLUDED_LOCS")->text.x, 419);
    EXPECT_EQ(Label(s, L"TEXT_QUARANTINE")->text.x, 30);
    EXPECT_EQ(s.At(L"PicInDraw").picture, 118);
}

TEST(SettingsPages, LocationCaptions) {
    const struct {
        const wchar_t* counting;
        int32_t count;
        const wchar_t* shown;
    } cases[] = {
        {L"/RPL1/ locations", 0, L"none"},
        {L"/RPL1/ locations", -1, L"none"},
        {L"/RPL1/ locations", 1, L"1 locations"},
        {L"/RPL1/ of /RPL1/ locations", 1234, L"1234 of 1234 locations"},
        {L"Locations", 3, L"Locations"},
        {L"/rpl1/ kept", 3, L"/rpl1/ kept"},  // the placeholder's case counts
    };
    for (const auto& c : cases) {
        RecordingSurface s;
        AsLoaded(s);
        s.texts[L"BUTTON_LOCATIONS"] = c.counting;
        s.texts[L"BUTTON_NO_LOCATIONS"] = L"none";
        s.settings.prioLocations = c.count;
        TabAreaPages pages(s);
        pages.Paint(12, true);
        ASSERT_EQ(pages.LastFailure(), "");
        const FakeControl& button = s.At(L"CmdMain", 6);
        EXPECT_EQ(button.texts.at(L"Caption"), c.shown);
        // The caption came before AutoSize: the width is the caption's, the
        // right edge still at SW - 16.
        EXPECT_EQ(button.place.width, static_cast<double>(wcslen(c.shown)) * 7 + 24);
        EXPECT_EQ(button.place.left + button.place.width, s.picHeadScale.width - 16);
    }
}

// Every switch of every settings page is on for exactly its value.
TEST(SettingsPages, SwitchesAreOnOnlyForExactlyTheirValue) {
    const struct {
        int32_t subFrame;
        int index;
        int32_t PageSettings::*setting;
    } switches[] = {
        {11, 0, &PageSettings::appAutoLaunch}, {11, 1, &PageSettings::warningMsgs},
        {11, 2, &PageSettings::appSounds},     {11, 3, &PageSettings::appEffects},
        {12, 0, &PageSettings::scanPowerScan}, {12, 1, &PageSettings::scanAutoClean},
        {12, 2, &PageSettings::scanQuarantine}, {15, 0, &PageSettings::parentalControl},
        {16, 0, &PageSettings::adBlocker},
    };
    for (const auto& sw : switches) {
        for (int32_t value : {1, 0, 2, -1}) {
            SCOPED_TRACE(std::to_string(sw.subFrame) + " switch " + std::to_string(sw.index) + " value " +
                         std::to_string(value));
            RecordingSurface s;
            AsLoaded(s);
            s.settings.*sw.setting = value;
            s.At(L"RadSett", sw.index).flags[L"Value"] = value != 1;  // the opposite of what it should show
            TabAreaPages pages(s);
            pages.Paint(sw.subFrame, true);
            ASSERT_EQ(pages.LastFailure(), "");
            EXPECT_EQ(s.At(L"RadSett", sw.index).flags.at(L"Value"), value == 1);
        }
    }
}

TEST(SettingsPages, UpdateSettingsPageInEachMode) {
    const struct {
        int32_t mode;
        bool automatic, ask;
    } modes[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, false, false}, {-1, false, false}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        RecordingSurface s;
        AsLoaded(s);
        s.settings.updateMode = m.mode;
        TabAreaPages pages(s);
        pages.Paint(13, true);
        ASSERT_EQ(pages.LastFailure(), "");
        const FakeControl &first = s.At(L"RadSett", 0), &second = s.At(L"RadSett", 1);
        EXPECT_EQ(first.flags.at(L"Value"), m.automatic);
        EXPECT_EQ(second.flags.at(L"Value"), m.ask);
        EXPECT_TRUE(first.visible && second.visible);
        const double centre = s.picHeadScale.width / 2;
        EXPECT_EQ(first.place.left + first.place.width, centre - 20);
        EXPECT_EQ(second.place.left + second.place.width, centre - 20);
        EXPECT_EQ(first.place.top, kFirstRowTop);
        EXPECT_EQ(second.place.top, first.place.top + first.place.height + 8);
        EXPECT_EQ(Label(s, L"TEXT_UPDATE_AUTO")->text.x, 30);
        EXPECT_EQ(Label(s, L"TEXT_UPDATE_ASK")->text.x, 30);
        EXPECT_EQ(Label(s, L"TEXT_UPDATE_ASK")->text.top, second.place.top + 2);
        EXPECT_EQ(s.At(L"PicInDraw").picture, 121);
        EXPECT_FALSE(s.At(L"RadSett", 2).visible);
    }
}

TEST(SettingsPages, OneSwitchPagesLeaveTheSecondSwitchAlone) {
    const struct {
        int32_t subFrame;
        const wchar_t* label;
        int32_t emblem;
    } pagesOfOne[] = {{15, L"TEXT_PCONT_STAT", 130}, {16, L"TEXT_ADBLK_STAT", 133}};
    for (const auto& page : pagesOfOne) {
        SCOPED_TRACE(page.subFrame);
        RecordingSurface s;
        AsLoaded(s);
        s.At(L"RadSett", 1).place = {5, 6, 60, 24};
        const int32_t untouched = s.At(L"RadSett", 1).touches;
        TabAreaPages pages(s);
        pages.Paint(page.subFrame, true);
        pages.Paint(page.subFrame, false);
        ASSERT_EQ(pages.LastFailure(), "");
        EXPECT_EQ(s.At(L"RadSett", 1).touches, untouched);
        EXPECT_EQ(s.At(L"PicInDraw").picture, page.emblem);
        const Box only = s.At(L"RadSett", 0).place;
        EXPECT_EQ(only.left + only.width, s.picHeadScale.width / 2 - 20);
        EXPECT_EQ(Label(s, page.label)->text.x, 30);
        EXPECT_EQ(Label(s, page.label)->text.top, only.top + 2);
    }
}

// The stored settings are read again on every pass of the five settings
// pages, layout passes too (they change outside the page while it is open),
// and the switches show what was just read; the menus read nothing.
TEST(SettingsPages, StoredSettingsReadAgainOnEveryPassOfTheSettingsPagesOnly) {
    for (int32_t subFrame : {8, 9, 10, 11, 12, 13, 15, 16}) {
        SCOPED_TRACE(subFrame);
        RecordingSurface s;
        AsLoaded(s);
        PageSettings stored = s.settings;
        stored.appAutoLaunch = stored.scanPowerScan = stored.parentalControl = stored.adBlocker = 1;
        stored.updateMode = 1;
        s.stored = stored;
        TabAreaPages pages(s);
        pages.Paint(subFrame, true);
        ASSERT_EQ(pages.LastFailure(), "");
        const bool settingsPage = subFrame >= 11;
        EXPECT_EQ(s.refreshes, settingsPage ? 1 : 0);
        if (!settingsPage) continue;
        EXPECT_TRUE(s.At(L"RadSett", 0).flags.at(L"Value"));
        // Turned off outside the page: the next layout pass shows it.
        stored.appAutoLaunch = stored.scanPowerScan = stored.parentalControl = stored.adBlocker = 0;
        stored.updateMode = 2;
        s.stored = stored;
        pages.Paint(subFrame, false);
        ASSERT_EQ(pages.LastFailure(), "");
        EXPECT_EQ(s.refreshes, 2);
        EXPECT_FALSE(s.At(L"RadSett", 0).flags.at(L"Value"));
    }
}

TEST(SettingsPages, LanguageButtonNamesTheLanguageInUse) {
    const struct {
        int32_t stored;
        const wchar_t* shown;
    } cases[] = {{1, L"English"}, {2, L"Deutsch"}, {0, L"English"}, {3, L"English"}, {-7, L"English"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        RecordingSurface s;
        AsLoaded(s);
        s.settings.language = c.stored;
        TabAreaPages pages(s);
        pages.Paint(11, true);
        ASSERT_EQ(pages.LastFailure(), "");
        EXPECT_EQ(s.At(L"CmdMain", 6).texts.at(L"Caption"), c.shown);
        EXPECT_EQ(s.settings.language, c.stored);  // the stored setting stays as it is
    }
}

// A layout pass after a resize: everything follows the new size; the
// captions stay; the switches show the stored settings, the user's click
// (which the switch handler stored) and a change made outside the page.
TEST(SettingsPages, LayoutPassShowsTheStoredSwitchesAndKeepsTheCaptions) {
    RecordingSurface s;
    AsLoaded(s);
    TabAreaPages pages(s);
    pages.Paint(11, true);
    s.At(L"RadSett", 1).flags[L"Value"] = true;  // the user's click, stored
    s.settings.warningMsgs = 1;
    s.settings.appSounds = 1;  // switched on outside the page
    s.languages[1] = L"renamed";
    const std::wstring caption = s.At(L"CmdMain", 6).texts.at(L"Caption");
    s.picHeadScale = s.picHeadOuter = {0, 0, 600, 300};
    s.drawn.clear();
    pages.Paint(11, false);
    ASSERT_EQ(pages.LastFailure(), "");
    EXPECT_EQ(s.refreshes, 2);
    EXPECT_TRUE(s.At(L"RadSett", 1).flags.at(L"Value"));
    EXPECT_TRUE(s.At(L"RadSett", 2).flags.at(L"Value"));
    EXPECT_EQ(s.At(L"CmdMain", 6).texts.at(L"Caption"), caption);
    EXPECT_EQ(s.At(L"PicInDraw").pictureDraws, 1);
    const Box back = s.At(L"CmdMain", 3).place, sounds = s.At(L"RadSett", 2).place;
    EXPECT_EQ(back.left + back.width, 590);
    EXPECT_EQ(back.top + back.height, 290);
    EXPECT_EQ(sounds.left + sounds.width, 584);
    EXPECT_EQ(Label(s, L"TEXT_SOUND_EFFECTS")->text.x, 320);
    EXPECT_EQ(s.drawn.size(), 7u);  // title, description, five labels
}

// A failing control ends the paint with its reason; the title's weight is
// back to regular.
TEST(SettingsPages, FailingSwitchEndsThePaint) {
    RecordingSurface s;
    AsLoaded(s);
    s.failingControl = L"RadSett";
    TabAreaPages pages(s);
    pages.Paint(12, true);
    EXPECT_NE(pages.LastFailure(), "");
    EXPECT_FALSE(s.bold[0] || s.bold[1]);
}

}  // namespace
}  // namespace veltrane::app::pages
