/*
 * Takes the program through its configuration step: LoadConfig opens the configuration database,
 * checks it and its version rows, loads the registry settings, starts the background process, then
 * opens the threat database and the scan request file. Each part runs only when the one before it
 * succeeded, and a failure ends the step with false. The settings are loaded from inside the
 * version step, so one Step result covers both. CloseConfig closes what was opened, while the
 * WriteSetting functions write to the registry without touching the settings held in memory.
 */
#include "app/core/config/mod_config.h"

#include "suite/config/config_entries.h"

#include "app/core/config/background_start.h"
#include "app/core/config/scan_params_seam.h"
#include "app/core/shared/fatal_error_box.h"
#include "libs/win32/program_paths.h"
#include "libs/win32/test_fault.h"
#include "outside/dbaccess/schema.h"
#include "outside/dbaccess/sql_text.h"

namespace veltrane::app {

namespace {

constexpr wchar_t kConfigTable[] = L"PROGCONFIG";
constexpr wchar_t kConfigFields[] = L"ConfigID,ConfigData";

}  // namespace

ModConfig::ModConfig(std::wstring programFolder, FatalErrorSink fatalError)
    : programFolder_(std::move(programFolder)), fatalError_(std::move(fatalError)) {}

// An empty sink means the system box, so Config(), which passes none, shows real boxes.
void ModConfig::Fatal(int32_t code) const {
    if (fatalError_)
        fatalError_(code);
    else
        ShowFatalError(code);
}

// emplace replaces an object that is already there, so a repeated LoadConfig starts with new ones.
// The threat database is left out because malwareDb() makes it on demand.
void ModConfig::CreateConfigObjects() {
    regObj_.emplace();
    configDb_.emplace();
}

// Creates the object but does not open the database; LoadConfigSteps does that. The reference
// stays valid after CloseConfig, which closes this database but keeps its object.
db::DbAccess& ModConfig::malwareDb() {
    if (!malwareDb_) malwareDb_.emplace();
    return *malwareDb_;
}

// Turns an exception from any step into the same fatal code as a failing call. Nothing is rolled
// back on failure: databases already opened stay open until CloseConfig.
bool ModConfig::LoadConfig() {
    try {
        return LoadConfigSteps();
    } catch (...) {
        Fatal(kFatalConfiguration);
        return false;
    }
}

bool ModConfig::LoadConfigSteps() {
    CreateConfigObjects();
    settings_.CfgLanguage = 0;
    if (!configDb_->OpenDatabase(programFolder_ + L"\\" + db::schema::kConfigFile, L"",
                                 db::schema::kConfigPassword, L"")) {
        Fatal(kFatalConfiguration);
        return false;
    }
    if (!configDb_->ReadDBSet(kConfigTable, kConfigFields, L"")) {
        Fatal(kFatalConfiguration);
        return false;
    }
    // An exception raised here passes through LoadConfigSteps and ends in the catch of LoadConfig,
    // with the configuration database already open.
    win32::ThrowAtTestFault(L"app-config");
    // The result may come from LoadSettings too, so kFatalConfigurationDatabase can also mean that
    // the settings marker is missing from the registry.
    switch (LoadVersionInfo()) {
        case Step::Ok: break;
        case Step::Invalid: Fatal(kFatalConfigurationDatabase); return false;
        case Step::Error: Fatal(kFatalConfiguration); return false;
    }
    if (!malwareDb().OpenDatabase2(programFolder_ + L"\\" + db::schema::kThreatFile, L"",
                                   db::schema::kThreatPassword, L"")) {
        Fatal(kFatalConfiguration);
        return false;
    }
    // A scan request file that cannot be opened ends start-up without a box.
    return OpenScanParamsFileStep();
}

// Can be called after a LoadConfig that stopped half-way, since each database is closed only if
// its object exists. Afterwards GetConfig gives empty texts and SetConfig gives false, because
// configDb_ is gone.
bool ModConfig::CloseConfig() {
    if (configDb_) configDb_->CloseDatabase();
    if (malwareDb_) malwareDb_->CloseDatabase();
    configDb_.reset();
    regObj_.reset();
    return CloseScanParamsFileStep();
}

std::wstring ModConfig::GetConfig(const std::wstring& key) {
    return configDb_ ? app::GetConfig(*configDb_, key) : std::wstring();
}

bool ModConfig::SetConfig(const std::wstring& key, const std::wstring& value) {
    return configDb_ && app::SetConfig(*configDb_, key, value);
}

// An unreadable queue counts as 0 here; callers that must tell the two apart use
// PendingThreatCount.
int32_t ModConfig::CountPendingThreats() { return PendingThreatCount().value_or(0); }

std::optional<int32_t> ModConfig::PendingThreatCount() {
    db::DbAccess& db = malwareDb();
    std::optional<int32_t> count;
    if (db.ReadDBSet(L"MALQUEUE", L"MALARCH", L"AVACTION='0'")) count = db.ReadDBCount();
    // Flushed after a failed read as well, so both outcomes leave through the same clean-up.
    db.ReadDBFlush();
    return count;
}

// Checks the validation row first, because GetConfig gives an empty text for a missing row and a
// wrong database would otherwise show up only as a bad number. The rows are gathered in a local
// object and moved to versions_ once all three numbers have parsed, so a failure leaves the
// earlier versions whole.
ModConfig::Step ModConfig::LoadVersionInfo() {
    if (GetConfig(L"CONFIG_DATABASE_VALIDATE") != kConfigDatabaseValidation) return Step::Invalid;
    VersionInfo v;
    if (!ParseWholeNumber(GetConfig(L"PROGRAM_VERSION"), v.ProgramVersion)) return Step::Error;
    v.ProgramVerStr = GetConfig(L"PROGRAM_VERSTR");
    if (!ParseWholeNumber(GetConfig(L"ENGINE_VERSION"), v.EngineVersion)) return Step::Error;
    v.EngineVerStr = GetConfig(L"ENGINE_VERSTR");
    if (!ParseWholeNumber(GetConfig(L"DATABASE_VERSION"), v.DatabaseVersion)) return Step::Error;
    v.DatabaseVerStr = GetConfig(L"DATABASE_VERSTR");
    v.ProgramName = GetConfig(L"PROGRAM_NAME");
    v.ProgramDesc = GetConfig(L"PROGRAM_DESC");
    v.CompanyName = GetConfig(L"COMPANY_NAME");
    versions_ = std::move(v);
    return LoadSettings();
}

// Changes only the copy in memory; the PROGCONFIG rows stay as they are.
void ModConfig::SetDatabaseVersion(int32_t version, const std::wstring& text) {
    versions_.DatabaseVersion = version;
    versions_.DatabaseVerStr = text;
}

// Needs regObj_ to exist, as it is used unchecked; LoadSettings and RefreshSettings create it
// first when it is missing.
int32_t ModConfig::ReadLong(const wchar_t* name, int32_t fallback) const {
    return regObj_->ReadLong(kHiveLocalMachine, kSettingsKey, name).value_or(fallback);
}

std::wstring ModConfig::ReadText(const wchar_t* name, const std::wstring& fallback) const {
    return regObj_->ReadText(kHiveLocalMachine, kSettingsKey, name).value_or(fallback);
}

// Fills settings_ and the registry key with the first-run values. The results of the single writes
// are not looked at: LoadSettings reads the marker again and falls back to a default for a value
// that is missing.
bool ModConfig::WriteFirstRunDefaults() {
    const RegAccess& reg = *regObj_;
    // Must be read before the setup key is deleted below; a missing value reaches FirstRunLanguage
    // as a null pointer.
    const auto setupLanguage = reg.ReadLong(kHiveLocalMachine, kSetupKey, kSetupLanguageValue);
    settings_ = FirstRunDefaults(FirstRunLanguage(setupLanguage ? &*setupLanguage : nullptr));
    reg.DeleteValue(kHiveLocalMachine, kSetupKey, kSetupLanguageValue);
    reg.DeleteKey(kHiveLocalMachine, kSetupKey);

    const Settings& s = settings_;
    auto put = [&](const wchar_t* name, int32_t value) { reg.WriteLong(kHiveLocalMachine, kSettingsKey, name, value); };
    reg.WriteText(kHiveLocalMachine, kSettingsKey, L"", kSettingsMarker);
    put(L"WindowWidth", s.CfgWindowWidth);
    put(L"WindowHeight", s.CfgWindowHeight);
    put(L"Language", s.CfgLanguage);
    put(L"AppAutoLaunch", s.CfgAppAutoLaunch);
    put(L"AppSounds", s.CfgAppSounds);
    put(L"ScanPowerScan", s.CfgScanPowerScan);
    put(L"ScanAutoClean", s.CfgScanAutoClean);
    put(L"RTProtection", s.CfgRTProtection);
    reg.WriteText(kHiveLocalMachine, kSettingsKey, L"ScanPrioLoc", s.CfgScanPrioLoc);
    reg.WriteText(kHiveLocalMachine, kSettingsKey, L"ScanExclLoc", s.CfgScanExclLoc);
    put(L"FullScanRun", s.CfgFullScanRun);
    put(L"ParentalControl", s.CfgParentalControl);
    put(L"AdBlocker", s.CfgAdBlocker);
    put(L"ScanQuarantine", s.CfgScanQuarantine);
    put(L"UpdateMode", s.CfgUpdateMode);
    put(L"AppEffects", s.CfgAppEffects);
    put(L"PushMsgs", s.CfgPushMsgs);
    put(L"HTIProgram", s.CfgHTIProgram);
    put(L"WarningMsgs", s.CfgWarningMsgs);
    put(L"LScreen", 0);
    return true;
}

// Writes first-run defaults if the marker is missing, starts the background process, then reads
// everything back from the registry, even values written a moment ago. A failed start gives Error
// before any setting is read.
ModConfig::Step ModConfig::LoadSettings() {
    if (!regObj_) regObj_.emplace();
    startFrame_ = 10;
    {
        const auto marker = regObj_->ReadText(kHiveLocalMachine, kSettingsKey, L"");
        if (!HasSettingsMarker(marker ? &*marker : nullptr)) WriteFirstRunDefaults();
    }
    if (!StartBackgroundProcess(programFolder_)) return Step::Error;

    startFrame_ = StartScreen(ReadLong(L"LScreen", 0));
    startSubFrame_ = 0;

    // Read a second time to learn whether the defaults really reached the registry: if the marker
    // could not be written, it is still missing here and the result is Invalid.
    const auto marker = regObj_->ReadText(kHiveLocalMachine, kSettingsKey, L"");
    if (!HasSettingsMarker(marker ? &*marker : nullptr)) return Step::Invalid;

    // A value missing from a key that has the marker keeps its first-run
    // default rather than some arbitrary number (a window 0 pixels wide).
    const Settings d = FirstRunDefaults(2);
    Settings& s = settings_;
    s.CfgWindowWidth = ReadLong(L"WindowWidth", d.CfgWindowWidth);
    s.CfgWindowHeight = ReadLong(L"WindowHeight", d.CfgWindowHeight);
    s.CfgLanguage = ReadLong(L"Language", d.CfgLanguage);
    s.CfgAppAutoLaunch = ReadLong(L"AppAutoLaunch", d.CfgAppAutoLaunch);
    s.CfgAppSounds = ReadLong(L"AppSounds", d.CfgAppSounds);
    s.CfgScanPowerScan = ReadLong(L"ScanPowerScan", d.CfgScanPowerScan);
    s.CfgScanAutoClean = ReadLong(L"ScanAutoClean", d.CfgScanAutoClean);
    s.CfgRTProtection = ReadLong(L"RTProtection", d.CfgRTProtection);
    s.CfgScanPrioLoc = ReadText(L"ScanPrioLoc", d.CfgScanPrioLoc);
    s.CfgScanExclLoc = ReadText(L"ScanExclLoc", d.CfgScanExclLoc);
    s.CfgFullScanRun = ReadLong(L"FullScanRun", d.CfgFullScanRun);
    // The lists are derived from the two texts just read, so they must be rebuilt whenever those
    // texts change.
    s.PrioLocList = SplitList(s.CfgScanPrioLoc);
    s.ExclLocList = SplitList(s.CfgScanExclLoc);
    s.CfgParentalControl = ReadLong(L"ParentalControl", d.CfgParentalControl);
    s.CfgAdBlocker = ReadLong(L"AdBlocker", d.CfgAdBlocker);
    s.CfgScanQuarantine = ReadLong(L"ScanQuarantine", d.CfgScanQuarantine);
    s.CfgUpdateMode = ReadLong(L"UpdateMode", d.CfgUpdateMode);
    s.CfgAppEffects = ReadLong(L"AppEffects", d.CfgAppEffects);
    s.CfgPushMsgs = ReadLong(L"PushMsgs", d.CfgPushMsgs);
    s.CfgHTIProgram = ReadLong(L"HTIProgram", d.CfgHTIProgram);
    s.CfgWarningMsgs = ReadLong(L"WarningMsgs", d.CfgWarningMsgs);
    s.CfgLScreen = ReadLong(L"LScreen", 0);
    return Step::Ok;
}

// Each fallback is the value now in memory, not a first-run default: if AppSounds is 0 and its
// registry value disappears, it stays 0. Also works after CloseConfig, since the registry object
// is made again.
void ModConfig::RefreshSettings() {
    if (!regObj_) regObj_.emplace();
    Settings& s = settings_;
    s.CfgLanguage = ReadLong(L"Language", s.CfgLanguage);
    s.CfgAppAutoLaunch = ReadLong(L"AppAutoLaunch", s.CfgAppAutoLaunch);
    s.CfgAppSounds = ReadLong(L"AppSounds", s.CfgAppSounds);
    s.CfgScanPowerScan = ReadLong(L"ScanPowerScan", s.CfgScanPowerScan);
    s.CfgScanAutoClean = ReadLong(L"ScanAutoClean", s.CfgScanAutoClean);
    s.CfgRTProtection = ReadLong(L"RTProtection", s.CfgRTProtection);
    s.CfgFullScanRun = ReadLong(L"FullScanRun", s.CfgFullScanRun);
    s.CfgParentalControl = ReadLong(L"ParentalControl", s.CfgParentalControl);
    s.CfgAdBlocker = ReadLong(L"AdBlocker", s.CfgAdBlocker);
    s.CfgScanQuarantine = ReadLong(L"ScanQuarantine", s.CfgScanQuarantine);
    s.CfgUpdateMode = ReadLong(L"UpdateMode", s.CfgUpdateMode);
    s.CfgAppEffects = ReadLong(L"AppEffects", s.CfgAppEffects);
    s.CfgPushMsgs = ReadLong(L"PushMsgs", s.CfgPushMsgs);
    s.CfgHTIProgram = ReadLong(L"HTIProgram", s.CfgHTIProgram);
    s.CfgWarningMsgs = ReadLong(L"WarningMsgs", s.CfgWarningMsgs);
}

// Built on the first call, which also fixes the program folder for the rest of the run.
ModConfig& Config() {
    static ModConfig config(win32::ProgramFolder());
    return config;
}

// Separate from the regObj_ of ModConfig, so single settings can be written before LoadConfig and
// after CloseConfig.
const RegAccess& SettingsRegObj() {
    static const RegAccess reg;
    return reg;
}

// settings() keeps the old value until RefreshSettings or LoadSettings reads the registry again,
// and RefreshSettings covers only some of the names.
bool WriteSetting(const wchar_t* name, int32_t value) {
    return SettingsRegObj().WriteLong(kHiveLocalMachine, kSettingsKey, name, value);
}

bool WriteSettingText(const wchar_t* name, const std::wstring& text) {
    return SettingsRegObj().WriteText(kHiveLocalMachine, kSettingsKey, name, text);
}

}  // namespace veltrane::app
