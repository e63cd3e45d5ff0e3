#include "app/mainwindow/settings_switches.h"

#include "app/mainwindow/page_state.h"

#include <array>

namespace veltrane::app {

namespace {

using subscreen::kAdBlocker, subscreen::kAppSettings, subscreen::kParentalControl, subscreen::kScanSettings,
    subscreen::kUpdateSettings;

// One switch saved as one setting, in the order the page saves them.
struct SwitchSetting {
    int32_t page;
    int index;
    const wchar_t* name;
    int32_t Settings::*member;
};

constexpr std::array<SwitchSetting, 9> kSwitchSettings{{
    {kAppSettings, 0, L"AppAutoLaunch", &Settings::CfgAppAutoLaunch},
    {kAppSettings, 1, L"WarningMsgs", &Settings::CfgWarningMsgs},
    {kAppSettings, 2, L"AppSounds", &Settings::CfgAppSounds},
    {kAppSettings, 3, L"AppEffects", &Settings::CfgAppEffects},
    {kScanSettings, 0, L"ScanPowerScan", &Settings::CfgScanPowerScan},
    {kScanSettings, 1, L"ScanAutoClean", &Settings::CfgScanAutoClean},
    {kScanSettings, 2, L"ScanQuarantine", &Settings::CfgScanQuarantine},
    {kParentalControl, 0, L"ParentalControl", &Settings::CfgParentalControl},
    {kAdBlocker, 0, L"AdBlocker", &Settings::CfgAdBlocker},
}};

// Pairs of switches of which at most one is on: clicking one turns the
// other off, whichever state the click gave the clicked one.
struct ExclusivePair {
    int32_t page;
    int first, second;
};
constexpr std::array<ExclusivePair, 2> kExclusivePairs{{{kScanSettings, 1, 2}, {kUpdateSettings, 0, 1}}};

// UpdateMode from the update page's two switches: 1 check, 2 automatic, 0 off.
int32_t UpdateModeOf(bool check, bool automatic) {
    if (check && !automatic) return 1;
    if (automatic && !check) return 2;
    return 0;
}

}  // namespace

SettingsSwitches::SettingsSwitches(Settings& settings, WriteLong write, std::function<void()> reloadReports)
    : settings_(settings), write_(std::move(write)), reloadReports_(std::move(reloadReports)) {}

bool SettingsSwitches::Save(int index, const wchar_t* name, int32_t Settings::*member,
                            const SettingSwitchArray& switches) {
    settings_.*member = switches.Value(index) ? 1 : 0;
    return write_ && write_(name, settings_.*member);
}

bool SettingsSwitches::RadSettClick(int index, int32_t activeFrame, int32_t activeSubFrame,
                                    SettingSwitchArray& switches) {
    if (activeFrame == screen::kReports) {
        if (reloadReports_) reloadReports_();
        return true;
    }
    if (activeFrame != screen::kMain) return true;

    for (const ExclusivePair& pair : kExclusivePairs) {
        if (pair.page != activeSubFrame) continue;
        if (index == pair.first) switches.SetValue(pair.second, false);
        if (index == pair.second) switches.SetValue(pair.first, false);
    }
    bool written = true;
    if (activeSubFrame == kUpdateSettings) {
        // A click on another switch of the page leaves the mode as it was.
        if (index == 0 || index == 1) settings_.CfgUpdateMode = UpdateModeOf(switches.Value(0), switches.Value(1));
        written = write_ && write_(L"UpdateMode", settings_.CfgUpdateMode);
    }
    for (const SwitchSetting& row : kSwitchSettings)
        if (row.page == activeSubFrame) written = Save(row.index, row.name, row.member, switches) && written;
    return written;
}

}  // namespace veltrane::app
