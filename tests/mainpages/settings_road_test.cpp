// A settings switch end to end on the real window: the scanner settings
// page painted from the stored settings (writing none), a click on a switch stored in the
// settings key by the program's switch handler, and the next full pass of
// the page showing what was stored (read again from the key, not from the
// program's copy); a repaint in between keeps the switch as clicked. A
// setting changed in the key from outside the window (the background
// program's quick settings panel) shows on the home page's next paint and the
// next full pass of its page, and on a page left open with the window's
// periodic repaint; a click on the open page then toggles the value stored.
// The real-time protection step, in English and German, follows protection
// switched outside the same way.
#include "app/core/config/mod_config.h"
#include "app/core/shared/mod_shared.h"
#include "app/mainwindow/main_list_part.h"
#include "app/mainpages/page_colours.h"
#include "libs/comkit/bstr.h"
#include "libs/forms/twips.h"
#include "outside/langstore/text_parts.h"
#include "tests/mainpages/road_window.h"
#include "tests/support/settings_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace veltrane::app::pages {
namespace {

namespace vt = veltrane::testing;

class SettingsRoadTest : public ::testing::Test {
protected:
    // The window with the program's list part and its own settings, read
    // from the settings key; painted once more after its first slide. The
    // texts are the keys, or the shipped table of a language (1 English,
    // 2 German).
    void Open(PageState start, int language = 0) {
        vt::RoadWindow::Options options;
        options.start = start;
        if (language != 0) {
            options.text = [texts = vt::ShippedTexts(language)](const std::wstring& key) {
                const auto found = texts.find(key);
                return found == texts.end() ? key : found->second;
            };
            options.textPart = [text = options.text](const std::wstring& key, int32_t piece) {
                return langstore::TextPart(text(key), piece);
            };
        }
        text = options.text;
        options.configRow = [this](const std::wstring& row) { return row == L"LAST_UPDATE" ? lastUpdate : L""; };
        options.listPart = [](FrmMain& form) { return MakeMainListPart(form); };
        options.settings = nullptr;
        ASSERT_NO_FATAL_FAILURE(window.Open(std::move(options)));
        form = &window.Form();
        pages = &window.Pages();
        form->ObjectPaintEx(0);
    }
    void TearDown() override {
        window.Close();
        Config().settings() = saved;
    }
    // A click on switch `index` with the pointer over it (the switch answers
    // a press only then).
    void ClickSwitch(int index) {
        forms::HostedControl* control = form->Ctl(L"RadSett", index);
        RECT box{};
        GetClientRect(control->Window(), &box);
        POINT pointer{box.right / 2, box.bottom / 2};
        ClientToScreen(control->Window(), &pointer);
        SetCursorPos(pointer.x, pointer.y);
        vt::ClickWindowCentre(control->Window());
    }
    bool SwitchOn(int index) {
        comkit::Variant value;
        if (FAILED(form->Ctl(L"RadSett", index)->Get(L"Value", &value))) return false;
        return value.get().vt == VT_BOOL && value.get().boolVal != VARIANT_FALSE;
    }

    // What the real-time protection step shows: on when its state line is
    // in green and its switch offers to turn protection off in orange; off
    // when the line is in orange and the switch offers to turn it on in
    // green; nothing when it shows neither whole.
    std::optional<bool> ProtectionShown() {
        forms::HostedControl* toggle = form->Ctl(L"CmdMain", 1);
        comkit::Variant caption, back;
        if (FAILED(toggle->Get(L"Caption", &caption)) || caption.get().vt != VT_BSTR ||
            FAILED(toggle->Get(L"BackColor", &back)) || FAILED(VariantChangeType(&back.get(), &back.get(), 0, VT_I4)))
            return std::nullopt;
        const std::wstring offer = caption.get().bstrVal ? caption.get().bstrVal : L"";
        // The state line stands in the 30 pixels and its height above the switch.
        const RECT place = toggle->Placement();
        const int switchTop = forms::TwipsToPixelsY(place.top);
        const auto pixel = [](uint32_t colour) {
            return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
        };
        int green = 0, orange = 0;
        for (int y = std::max(0, switchTop - 70); y < switchTop; ++y)
            for (int x = 280; x < 700; ++x) {
                green += form->Surface().PixelAt(x, y) == pixel(kGood);
                orange += form->Surface().PixelAt(x, y) == pixel(kWarning);
            }
        const uint32_t backColour = static_cast<uint32_t>(back.get().lVal);
        if (offer == text(L"BUTTON_TURN_OFF_RTP") && backColour == kWarning && green > 10 && orange == 0) return true;
        if (offer == text(L"BUTTON_TURN_ON_RTP") && backColour == kGood && orange > 10 && green == 0) return false;
        return std::nullopt;
    }

    vt::SettingsKey key;
    std::function<std::wstring(const std::wstring&)> text;
    const std::wstring lastUpdate = NowText();  // updated just now
    const Settings saved = Config().settings();
    vt::RoadWindow window;
    FrmMain* form = nullptr;
    MainWindowPages* pages = nullptr;
};

TEST_F(SettingsRoadTest, ClickedSwitchIsStoredAndShownOnTheNextFullPass) {
    key.SetDword(L"ScanPowerScan", 0);
    key.Remove(L"ScanAutoClean");  // not stored: the program's copy stands
    key.SetDword(L"ScanQuarantine", 1);
    Config().settings().CfgScanAutoClean = 0;
    Config().settings().CfgScanPowerScan = 1;  // the program's copy differs: the page shows the stored value
    ASSERT_NO_FATAL_FAILURE(Open({screen::kMain, subscreen::kScanSettings, screen::kMain, subscreen::kSettingsMenu}));
    ASSERT_EQ(pages->TabArea().LastFailure(), "");
    ASSERT_TRUE(form->Ctl(L"RadSett", 0)->Visible());
    EXPECT_FALSE(SwitchOn(0));
    EXPECT_TRUE(SwitchOn(2));
    // Showing the page wrote nothing (a switch's value set by the page raises no click).
    EXPECT_FALSE(key.GetDword(L"ScanAutoClean").has_value());

    // The user turns power scan on: the handler stores it.
    ClickSwitch(0);
    ASSERT_TRUE(win32::WaitUntil([this] { return key.GetDword(L"ScanPowerScan") == 1u; }, 3000));
    EXPECT_EQ(key.GetDword(L"ScanAutoClean"), 0u);  // the click stores the page's every switch
    EXPECT_TRUE(SwitchOn(0));
    form->ObjectPaintEx(0);  // a repaint keeps it
    EXPECT_TRUE(SwitchOn(0));

    // The program's copy forgets it; the next entry to the page reads the key.
    Config().settings().CfgScanPowerScan = 0;
    form->HidePageControls();
    form->ObjectPaintEx(0);
    ASSERT_EQ(pages->TabArea().LastFailure(), "");
    EXPECT_TRUE(form->Ctl(L"RadSett", 0)->Visible());
    EXPECT_TRUE(SwitchOn(0));
    EXPECT_TRUE(SwitchOn(2));
    EXPECT_EQ(Config().settings().CfgScanPowerScan, 1);
}

// Each setting the quick settings panel writes, as its page reads it back:
// the home page's protection level, the switch of the page.
struct OutsideChange {
    const char* name;
    int32_t subFrame;
    const wchar_t* value;
};

const OutsideChange kOutsideChanges[] = {
    {"real-time protection on the home page", subscreen::kHome, L"RTProtection"},
    {"parental control", subscreen::kParentalControl, L"ParentalControl"},
    {"ad blocker", subscreen::kAdBlocker, L"AdBlocker"},
};

TEST_F(SettingsRoadTest, SettingsChangedOutsideTheWindowShow) {
    key.SetDword(L"FullScanRun", 1);
    for (const OutsideChange& c : kOutsideChanges) key.SetDword(c.value, 1);
    Config().RefreshSettings();
    ASSERT_NO_FATAL_FAILURE(Open({screen::kMain, subscreen::kHome, screen::kMain, subscreen::kHomeEntry}));
    for (const OutsideChange& c : kOutsideChanges) {
        SCOPED_TRACE(c.name);
        // The page entered: its first full pass.
        form->pages.activeSubFrame = c.subFrame;
        form->HidePageControls();
        form->ObjectPaintEx(0);
        const bool home = c.subFrame == subscreen::kHome;
        const auto shown = [&] { return home ? pages->TabArea().Home().statusLevel == 2 : SwitchOn(0); };
        ASSERT_EQ(pages->TabArea().LastFailure(), "");
        EXPECT_TRUE(shown());

        key.SetDword(c.value, 0);
        if (!home) form->HidePageControls();  // the page's next full pass
        form->ObjectPaintEx(0);
        ASSERT_EQ(pages->TabArea().LastFailure(), "");
        EXPECT_FALSE(shown());
    }
}

// A page left open follows a setting written outside the window, as the
// quick settings panel writes it: the window's periodic repaint shows the
// stored value on the open page (no new entry), and a click then toggles
// that value.
struct OpenPageChange {
    const char* name;
    int32_t subFrame, prevSubFrame;
    const wchar_t* value;  // switched off outside, on again by the click
    int switchIndex;
};

const OpenPageChange kOpenPageChanges[] = {
    {"ad blocker", subscreen::kAdBlocker, subscreen::kExtrasMenu, L"AdBlocker", 0},
    {"parental control", subscreen::kParentalControl, subscreen::kExtrasMenu, L"ParentalControl", 0},
    {"update settings", subscreen::kUpdateSettings, subscreen::kSettingsMenu, L"UpdateMode", 0},
    {"application settings", subscreen::kAppSettings, subscreen::kSettingsMenu, L"WarningMsgs", 1},
};

TEST_F(SettingsRoadTest, AnOpenPageShowsASettingChangedOutsideAndItsClickTogglesTheCurrentValue) {
    for (const OpenPageChange& c : kOpenPageChanges) {
        SCOPED_TRACE(c.name);
        key.SetDword(c.value, 1);
        ASSERT_NO_FATAL_FAILURE(Open({screen::kMain, c.subFrame, screen::kMain, c.prevSubFrame}));
        ASSERT_EQ(pages->TabArea().LastFailure(), "");
        ASSERT_TRUE(SwitchOn(c.switchIndex));

        key.SetDword(c.value, 0);
        // The page stays open; the window's next periodic repaint shows it.
        ASSERT_TRUE(win32::WaitUntil([&] { return !SwitchOn(c.switchIndex); }, 30000));
        EXPECT_EQ(pages->TabArea().LastFailure(), "");
        EXPECT_EQ(form->pages.activeSubFrame, c.subFrame);
        ClickSwitch(c.switchIndex);
        ASSERT_TRUE(win32::WaitUntil([&] { return key.GetDword(c.value) == 1u; }, 3000));
        EXPECT_TRUE(SwitchOn(c.switchIndex));
        window.Close();
    }
}

// A click before the next repaint: the page's other switches still show the
// values of its entry, and one of them was switched outside since. The click
// stores the clicked switch as the user turned it and leaves the outside
// change stored (and shown), instead of storing the old value back.
TEST_F(SettingsRoadTest, AClickBeforeTheNextRepaintKeepsAnotherSwitchChangedOutside) {
    key.SetDword(L"WarningMsgs", 0);
    key.SetDword(L"AppSounds", 0);
    ASSERT_NO_FATAL_FAILURE(
        Open({screen::kMain, subscreen::kAppSettings, screen::kMain, subscreen::kSettingsMenu}));
    form->TimerRefresh().SetEnabled(false);  // held: no repaint of its own
    ASSERT_FALSE(SwitchOn(1));
    ASSERT_FALSE(SwitchOn(2));

    key.SetDword(L"AppSounds", 1);
    ClickSwitch(1);
    ASSERT_TRUE(win32::WaitUntil([this] { return key.GetDword(L"WarningMsgs") == 1u; }, 3000));
    EXPECT_EQ(key.GetDword(L"AppSounds"), 1u);
    EXPECT_TRUE(SwitchOn(1));
    EXPECT_TRUE(SwitchOn(2));
}

// The real-time protection step opened from the home page's "Change status"
// (the first-run wizard's step is the same page), with the shipped English
// and German texts: protection switched outside the window while the step
// is open, as the quick settings panel writes it, shows there with the
// window's periodic repaint, in either direction; the switch's click then
// turns protection the way the step now offers.
TEST_F(SettingsRoadTest, TheProtectionStepShowsProtectionSwitchedOutside) {
    for (const int language : {1, 2}) {
        SCOPED_TRACE(language == 2 ? "German" : "English");
        key.SetDword(L"RTProtection", 1);
        Config().RefreshSettings();  // as read at start
        ASSERT_NO_FATAL_FAILURE(Open({screen::kRtpStep, 0, screen::kMain, subscreen::kHome}, language));
        ASSERT_EQ(pages->Wizard().LastFailure(), "");
        ASSERT_EQ(ProtectionShown(), std::optional<bool>(true));

        for (const bool on : {false, true}) {
            key.SetDword(L"RTProtection", on ? 1 : 0);
            // The step stays open; the window's next periodic repaint shows it.
            ASSERT_TRUE(win32::WaitUntil([&] { return ProtectionShown() == on; }, 30000)) << on;
            EXPECT_EQ(form->pages.activeFrame, screen::kRtpStep);
        }
        ASSERT_NO_FATAL_FAILURE(window.Click(L"CmdMain", 1));  // turn off
        ASSERT_TRUE(win32::WaitUntil([this] { return key.GetDword(L"RTProtection") == 0u; }, 3000));
        EXPECT_EQ(ProtectionShown(), std::optional<bool>(false));
        EXPECT_EQ(pages->Wizard().LastFailure(), "");
        window.Close();
    }
}

}  // namespace
}  // namespace veltrane::app::pages
