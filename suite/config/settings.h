// The user's settings under HKLM "SOFTWARE\Veltrane\Config" and the version
// values of the configuration table, as the main program holds them. The
// engine, the background process and the updater read and write the same
// values, so their names, types and first-run defaults live here only.
#pragma once

#include "suite/text/list_text.h"

#include <cstdint>
#include <string>

namespace veltrane::app {

inline constexpr wchar_t kSettingsKey[] = L"SOFTWARE\\Veltrane\\Config";
// The updater's status values (Status, Progress, LstApp, LstDB ...).
inline constexpr wchar_t kUpdateStatusKey[] = L"SOFTWARE\\Veltrane\\Update";
// The key's default value begins with this once the settings exist.
inline constexpr wchar_t kSettingsMarker[] = L"Veltrane_Configs";
// The installer leaves the language chosen during setup here (DWORD "ATmp").
inline constexpr wchar_t kSetupKey[] = L"SOFTWARE\\zTmpVeltrane";
inline constexpr wchar_t kSetupLanguageValue[] = L"ATmp";

// A switch is on for a stored 1 only. Any other value (another version's,
// or one an administrator wrote) is off for every program alike: the
// background process runs no protection for it, so no view may show it on.
constexpr bool SwitchOn(int32_t stored) { return stored == 1; }

// Each member is named after its registry value with the prefix Cfg.
// Switches are 1 (on) and 0 (off); SwitchOn reads them.
struct Settings {
    int32_t CfgWindowWidth = 900;
    int32_t CfgWindowHeight = 600;
    int32_t CfgLanguage = 2;
    int32_t CfgAppAutoLaunch = 0;
    int32_t CfgAppSounds = 1;
    int32_t CfgScanPowerScan = 0;
    int32_t CfgScanAutoClean = 0;
    int32_t CfgRTProtection = 0;
    std::wstring CfgScanPrioLoc = L" ";
    std::wstring CfgScanExclLoc = L" ";
    int32_t CfgFullScanRun = 0;
    int32_t CfgParentalControl = 0;
    int32_t CfgAdBlocker = 0;
    int32_t CfgScanQuarantine = 0;
    int32_t CfgUpdateMode = 0;  // 0 off, 1 check, 2 automatic
    int32_t CfgAppEffects = 1;
    int32_t CfgPushMsgs = 1;
    int32_t CfgHTIProgram = 1;
    int32_t CfgWarningMsgs = 0;
    int32_t CfgLScreen = 0;

    // The two folder lists split into entries (made at the end of loading).
    SplitListResult PrioLocList;
    SplitListResult ExclLocList;
};

// The rows of PROGCONFIG read at start-up.
struct VersionInfo {
    int32_t ProgramVersion = 0;
    int32_t EngineVersion = 0;
    int32_t DatabaseVersion = 0;
    std::wstring ProgramVerStr, EngineVerStr, DatabaseVerStr;
    std::wstring ProgramName, ProgramDesc, CompanyName;
};

// The first-run defaults (the window size and language included).
Settings FirstRunDefaults(int32_t language);

// True when the stored default value begins with the marker (case counts).
bool HasSettingsMarker(const std::wstring* defaultValue);

// The installer's language hint when it is 1 to 4, else language 2.
int32_t FirstRunLanguage(const int32_t* setupLanguage);

// The screen to open at start: LScreen clamped to 0..10, the main screen
// (10) for 2 and 3, which are no screens.
int32_t StartScreen(int32_t lScreen);

// A whole number as the version rows hold it: blanks around it, an optional
// sign, decimal digits, within 32 bits. Nothing for anything else (an empty
// or non-numeric version fails start-up).
bool ParseWholeNumber(const std::wstring& text, int32_t& value);

}  // namespace veltrane::app
