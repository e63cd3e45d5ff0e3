// The background process's copy of the user's settings and the rules by
// which it reads them and acts on changes. Reading goes through a function
// so the rules are the same for the registry and for tests.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace veltrane::background {

struct BackgroundSettings {
    bool RTProtection = false;
    bool AdBlocker = false;
    bool ParentalControl = false;
    bool ScanAutoClean = false;
    bool ScanQuarantine = false;
    bool AppAutoLaunch = false;
    bool AppEffects = false;
    int32_t Language = 0;
};

// One DWORD value of the settings key; nothing when it is missing.
using SettingReader = std::function<std::optional<int32_t>(const wchar_t* name)>;
// Writes one DWORD value of the settings key; false when it was not written.
using SettingWriter = std::function<bool(const wchar_t* name, int32_t value)>;

// Refreshes every field from its value. A missing value keeps what the field
// held and the others are read all the same: one absent switch must not
// freeze (or switch off) the rest. A switch is on only for exactly 1.
void ReadSettings(BackgroundSettings& settings, const SettingReader& read);

// What the settings watch has to do after a fresh read, compared with the
// settings it acted on last.
struct SettingsChanges {
    bool siteBlock = false;  // AdBlocker or ParentalControl changed
    bool engines = false;    // ScanAutoClean, ScanQuarantine or AppEffects changed
};
SettingsChanges CompareSettings(const BackgroundSettings& applied, const BackgroundSettings& current);

}  // namespace veltrane::background
