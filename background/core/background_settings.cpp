/*
 * Reads the stored switches and language through a caller-supplied function and sorts differences
 * between two settings copies into two kinds of follow-up work; it keeps no state, so the caller
 * must record what it applied.
 */
#include "background/core/background_settings.h"

#include "suite/config/settings.h"

namespace veltrane::background {

void ReadSettings(BackgroundSettings& settings, const SettingReader& read) {
    auto flag = [&](const wchar_t* name, bool& field) {
        // A stored 0 is still a value and turns the switch off; only an empty optional skips the
        // assignment.
        if (const auto value = read(name)) field = app::SwitchOn(*value);
    };
    flag(L"ParentalControl", settings.ParentalControl);
    flag(L"RTProtection", settings.RTProtection);
    flag(L"AdBlocker", settings.AdBlocker);
    flag(L"ScanAutoClean", settings.ScanAutoClean);
    flag(L"ScanQuarantine", settings.ScanQuarantine);
    flag(L"AppAutoLaunch", settings.AppAutoLaunch);
    flag(L"AppEffects", settings.AppEffects);
    if (const auto language = read(L"Language")) settings.Language = *language;
}

SettingsChanges CompareSettings(const BackgroundSettings& applied, const BackgroundSettings& current) {
    SettingsChanges changes;
    changes.siteBlock =
        applied.AdBlocker != current.AdBlocker || applied.ParentalControl != current.ParentalControl;
    // RTProtection is not compared: Timer2Tick checks it against enginesStarted_. After a change
    // found here it ends the engines, and its next tick restarts them if RTProtection is on.
    changes.engines = applied.ScanAutoClean != current.ScanAutoClean ||
                      applied.ScanQuarantine != current.ScanQuarantine || applied.AppEffects != current.AppEffects;
    return changes;
}

}  // namespace veltrane::background
