// RadSett_Click through the program's settings writer: what each click
// leaves in HKLM "SOFTWARE\Veltrane\Config", read back from the registry.
#include "app/core/config/mod_config.h"
#include "app/mainwindow/settings_switches.h"
#include "tests/support/settings_key.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

using namespace veltrane::app;
using namespace veltrane::testing;

namespace {

struct Switches final : SettingSwitchArray {
    std::array<bool, 9> values{};
    bool Value(int index) const override { return values.at(static_cast<size_t>(index)); }
    void SetValue(int index, bool value) override { values.at(static_cast<size_t>(index)) = value; }
};

TEST(SettingsSwitchesRegistry, ClicksLeaveThePageInTheRegistry) {
    SettingsKey key;
    Settings settings;
    int reloads = 0;
    SettingsSwitches handler(settings, &WriteSetting, [&] { ++reloads; });
    Switches switches;
    struct Click {
        int32_t frame, sub;
        std::array<bool, 9> shown;
        int index;
        std::map<const wchar_t*, DWORD> stored;
    } clicks[] = {
        // Quarantine on while clean-up is on: clean-up goes off.
        {10, 12, {true, true, true}, 2, {{L"ScanPowerScan", 1}, {L"ScanAutoClean", 0}, {L"ScanQuarantine", 1}}},
        // Clean-up on: quarantine goes off.
        {10, 12, {true, true, true}, 1, {{L"ScanAutoClean", 1}, {L"ScanQuarantine", 0}}},
        {10, 13, {true, false}, 0, {{L"UpdateMode", 1}}},
        {10, 13, {true, true}, 1, {{L"UpdateMode", 2}}},
        {10, 13, {false, false}, 1, {{L"UpdateMode", 0}}},
        // The sounds switch rewrites the whole page as shown.
        {10, 11, {true, true, false, true}, 2,
         {{L"AppAutoLaunch", 1}, {L"WarningMsgs", 1}, {L"AppSounds", 0}, {L"AppEffects", 1}}},
        {10, 15, {true}, 0, {{L"ParentalControl", 1}}},
        {10, 16, {true}, 0, {{L"AdBlocker", 1}}},
        {10, 16, {false}, 0, {{L"AdBlocker", 0}}},
    };
    for (const Click& c : clicks) {
        switches.values = c.shown;
        EXPECT_TRUE(handler.RadSettClick(c.index, c.frame, c.sub, switches));
        for (const auto& [name, value] : c.stored) EXPECT_EQ(key.GetDword(name), value) << c.sub << " " << name;
    }
    EXPECT_EQ(settings.CfgAdBlocker, 0);
    EXPECT_EQ(settings.CfgUpdateMode, 0);
    EXPECT_EQ(settings.CfgScanAutoClean, 1);
    EXPECT_EQ(reloads, 0);

    // The reports screen stores nothing and reloads its list.
    key.Remove(L"AdBlocker");
    switches.values = {true};
    EXPECT_TRUE(handler.RadSettClick(0, 24, 16, switches));
    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(key.GetDword(L"AdBlocker"));
}

}  // namespace
