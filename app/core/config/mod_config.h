// ModConfig: the configuration step of start-up and shut-down. It opens the
// program folder's "config.sys" (table PROGCONFIG) and "trtexp.sys" (the
// detection tables), reads the version rows, loads the settings from the
// registry (writing first-run defaults when the key was never set up), starts
// the background process, and gives single rows of PROGCONFIG to the rest of
// the program.
#pragma once

#include "suite/config/settings.h"
#include "outside/dbaccess/db_access.h"
#include "outside/regaccess/reg_access.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace veltrane::app {

inline constexpr wchar_t kConfigDatabaseValidation[] = L"ConfigDB";

class ModConfig {
public:
    // Shows a fatal start-up box; the program's one shows the system box,
    // tests record the code instead.
    using FatalErrorSink = std::function<void(int32_t code)>;

    explicit ModConfig(std::wstring programFolder, FatalErrorSink fatalError = {});
    ModConfig(const ModConfig&) = delete;
    ModConfig& operator=(const ModConfig&) = delete;

    void CreateConfigObjects();
    // The whole configuration step; on failure the fatal box has been shown
    // (code 2 or 6; 2 also for an exception), except when the scan request
    // file could not be opened.
    bool LoadConfig();
    // Closes both databases and the scan request file; the result is the
    // closing of the scan request file.
    bool CloseConfig();

    // ConfigData of the PROGCONFIG row of the key; empty when there is none.
    std::wstring GetConfig(const std::wstring& key);
    // Rewrites the row of the key (a missing key changes nothing); the
    // update's ok flag.
    bool SetConfig(const std::wstring& key, const std::wstring& value);
    // MALQUEUE rows of "trtexp.sys" on which no action was taken yet.
    int32_t CountPendingThreats();
    // The same count, or nothing when the queue cannot be read (a page that
    // shows protection must not read an unreadable queue as empty).
    std::optional<int32_t> PendingThreatCount();

    // The outcome of a loading step: Invalid is a configuration that is
    // readable but wrong (code 6), Error a failing call or value (code 2).
    enum class Step { Ok, Invalid, Error };
    Step LoadVersionInfo();
    Step LoadSettings();
    // Re-reads the switches (not the window size, the lists or LScreen).
    void RefreshSettings();

    Settings& settings() { return settings_; }
    const VersionInfo& versions() const { return versions_; }
    void SetDatabaseVersion(int32_t version, const std::wstring& text);
    // The screen to open first (ActiveFrame) and its tab (ActiveSubFrame).
    int32_t startFrame() const { return startFrame_; }
    int32_t startSubFrame() const { return startSubFrame_; }

    db::DbAccess* configDb() { return configDb_ ? &*configDb_ : nullptr; }
    // "trtexp.sys", created on first use (the threat lists use it too).
    db::DbAccess& malwareDb();
    const std::wstring& programFolder() const { return programFolder_; }

private:
    void Fatal(int32_t code) const;
    bool LoadConfigSteps();
    bool WriteFirstRunDefaults();
    int32_t ReadLong(const wchar_t* name, int32_t fallback) const;
    std::wstring ReadText(const wchar_t* name, const std::wstring& fallback) const;

    std::wstring programFolder_;
    FatalErrorSink fatalError_;
    std::optional<db::DbAccess> configDb_;
    std::optional<db::DbAccess> malwareDb_;
    std::optional<RegAccess> regObj_;
    Settings settings_;
    VersionInfo versions_;
    int32_t startFrame_ = 10;
    int32_t startSubFrame_ = 0;
};

// The program's one configuration (its program folder is the folder of the
// running program; fatal errors show the system box).
ModConfig& Config();

// The registry object through which the windows write single settings.
const RegAccess& SettingsRegObj();
bool WriteSetting(const wchar_t* name, int32_t value);
bool WriteSettingText(const wchar_t* name, const std::wstring& text);

}  // namespace veltrane::app
