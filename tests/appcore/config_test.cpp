/*
 * Takes the configuration step through a first run, a key that is already set up, broken program
 * folders and shut-down. A ConfigTest case prepares registry values and usually a ProgramFixture
 * folder, then calls Load, which builds a new ModConfig on that folder and gathers the fatal codes
 * it reports. The test then compares the settings in memory with the registry and the database
 * rows. The list of codes keeps what earlier loads added, so a loop that expects codes has to
 * clear it in each round. BackgroundStartTest stands apart and uses neither registry nor folder.
 */
#include "app/core/config/mod_config.h"

#include "app/core/config/background_start.h"
#include "app/core/shared/fatal_error_text.h"
#include "outside/dbaccess/connection.h"
#include "outside/dbaccess/schema.h"
#include "tests/appcore/program_fixture.h"
#include "tests/support/settings_key.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

using namespace veltrane;
using namespace veltrane::app;
using veltrane::testing::ProgramFixture;
using veltrane::testing::ProgramFixtureOptions;
using veltrane::testing::SettingsKey;

namespace {

class ConfigTest : public ::testing::Test {
protected:
    // The setup key goes before and after each test, since a leftover language hint would change
    // the default language of the next first run.
    void SetUp() override { reg.DeleteKey(kHiveLocalMachine, kSetupKey); }
    void TearDown() override { reg.DeleteKey(kHiveLocalMachine, kSetupKey); }

    // Runs the configuration step on the folder; the fatal codes it showed.
    std::vector<int32_t> Load(const ProgramFixture& folder, bool expectOk = true) {
        // emplace destroys the ModConfig of an earlier load before it builds the new one. The
        // callback holds a pointer to this fixture, which owns config and so outlives it.
        config.emplace(folder.wpath(), [this](int32_t code) { codes.push_back(code); });
        const bool ok = config->LoadConfig();
        EXPECT_EQ(ok, expectOk) << "codes shown: " << ::testing::PrintToString(codes);
        return codes;
    }
    // An empty name reads the key's default value, where the marker is kept. nullopt means that
    // the value is missing, which differs from an empty text.
    std::optional<std::wstring> Text(const wchar_t* name) const {
        return reg.ReadText(kHiveLocalMachine, kSettingsKey, name);
    }
    std::optional<int32_t> Long(const wchar_t* name) const {
        return reg.ReadLong(kHiveLocalMachine, kSettingsKey, name);
    }

    // Declared first, so it is made before config and destroyed after it; both work on the same
    // registry key.
    SettingsKey key;  // an empty settings key: no marker yet
    RegAccess reg;
    std::optional<ModConfig> config;
    std::vector<int32_t> codes;
};

TEST_F(ConfigTest, FirstRunWritesEveryDefault) {
    ProgramFixture folder;
    EXPECT_TRUE(Load(folder).empty());
    EXPECT_EQ(Text(L""), L"Veltrane_Configs");
    const struct {
        const wchar_t* name;
        int32_t value;
    } longs[] = {{L"WindowWidth", 900}, {L"WindowHeight", 600}, {L"Language", 2},   {L"AppAutoLaunch", 0},
                 {L"AppSounds", 1},     {L"ScanPowerScan", 0},  {L"ScanAutoClean", 0}, {L"RTProtection", 0},
                 {L"FullScanRun", 0},   {L"ParentalControl", 0}, {L"AdBlocker", 0},  {L"ScanQuarantine", 0},
                 {L"UpdateMode", 0},    {L"AppEffects", 1},     {L"PushMsgs", 1},    {L"HTIProgram", 1},
                 {L"WarningMsgs", 0},   {L"LScreen", 0}};
    for (const auto& v : longs) EXPECT_EQ(Long(v.name), v.value) << v.name;
    // A location list without entries is stored as a single blank, and it reads back as a list
    // that has no items.
    EXPECT_EQ(Text(L"ScanPrioLoc"), L" ");
    EXPECT_EQ(Text(L"ScanExclLoc"), L" ");

    const Settings& s = config->settings();
    EXPECT_EQ(s.CfgWindowWidth, 900);
    EXPECT_EQ(s.CfgLanguage, 2);
    EXPECT_EQ(s.CfgAppEffects, 1);
    EXPECT_FALSE(s.PrioLocList.hasItems);
    EXPECT_EQ(config->startFrame(), 0);
    EXPECT_EQ(config->startSubFrame(), 0);

    const VersionInfo& v = config->versions();
    EXPECT_EQ(v.ProgramVersion, 210);
    EXPECT_EQ(v.EngineVersion, 57);
    EXPECT_EQ(v.DatabaseVersion, 3);
    // The number 3 from the database row is turned into this three-part text.
    EXPECT_EQ(v.DatabaseVerStr, L"0.0.3");
    EXPECT_EQ(v.CompanyName, L"Veltrane Labs");

    // LoadConfig also starts the background program, and these are the arguments it was given.
    EXPECT_EQ(folder.BackgroundArguments(), "-Embedding");
    EXPECT_TRUE(config->CloseConfig());
}

TEST_F(ConfigTest, InstallerLanguageHintIsConsumed) {
    // The hints 3, 1 and 4 are taken as they are. 0, 5 and -1 fall outside 1 to 4 and give the
    // default 2, as does a missing hint.
    const struct {
        std::optional<int32_t> hint;
        int32_t language;
    } cases[] = {{3, 3}, {1, 1}, {4, 4}, {0, 2}, {5, 2}, {-1, 2}, {std::nullopt, 2}};
    for (const auto& c : cases) {
        // Without the settings key every round is a first run; the marker left by the round before
        // would otherwise keep that round's language.
        reg.DeleteKey(kHiveLocalMachine, kSettingsKey);
        if (c.hint) reg.WriteLong(kHiveLocalMachine, kSetupKey, kSetupLanguageValue, *c.hint);
        ProgramFixture folder;
        codes.clear();
        EXPECT_TRUE(Load(folder).empty());
        // The -99 only labels the case without a hint in a failure message.
        EXPECT_EQ(Long(L"Language"), c.language) << c.hint.value_or(-99);
        EXPECT_EQ(config->settings().CfgLanguage, c.language);
        // The hint is gone after one load even when it was out of range, so it cannot act on a
        // later start.
        EXPECT_FALSE(reg.ReadLong(kHiveLocalMachine, kSetupKey, kSetupLanguageValue));
        EXPECT_FALSE(reg.ReadText(kHiveLocalMachine, kSetupKey, L""));
        config->CloseConfig();
    }
}

TEST_F(ConfigTest, OnlyTheExactMarkerAtTheStartCountsAsSetUp) {
    const struct {
        const wchar_t* marker;
        bool setUp;
    } cases[] = {{L"Veltrane_Configs", true},
                 {L"Veltrane_Configs v2 and more", true},
                 {L"veltrane_configs", false},
                 {L" Veltrane_Configs", false},
                 {L"Veltrane_Config", false}};
    for (const auto& c : cases) {
        key.SetString(L"", c.marker);
        key.SetDword(L"WindowWidth", 1000);
        // 7 is no valid installer hint, yet a key that is set up keeps it: a stored language is
        // not held to the range of the hints.
        key.SetDword(L"Language", 7);
        ProgramFixture folder;
        codes.clear();
        EXPECT_TRUE(Load(folder).empty());
        // With the marker accepted, the 1000 and the 7 stay. With it refused, the load counts as a
        // first run and writes 900 and 2 over them, along with a fresh marker.
        EXPECT_EQ(Long(L"WindowWidth"), c.setUp ? 1000 : 900) << c.marker;
        EXPECT_EQ(config->settings().CfgLanguage, c.setUp ? 7 : 2) << c.marker;
        EXPECT_EQ(Text(L"").value_or(L""), c.setUp ? std::wstring(c.marker) : L"Veltrane_Configs");
        config->CloseConfig();
    }
}

TEST_F(ConfigTest, SettingsOfAKeyThatIsSetUp) {
    key.SetString(L"", L"Veltrane_Configs");
    key.SetDword(L"RTProtection", 1);
    key.SetDword(L"UpdateMode", 2);
    // An entry counts only when a bar closes it: this text holds two, while the next one has no
    // bar and gives an empty list.
    key.SetString(L"ScanPrioLoc", L"C:\\data\\|D:\\work\\|");
    key.SetString(L"ScanExclLoc", L"C:\\skip\\");
    // WindowWidth and the rest are missing: they keep their first-run defaults.
    ProgramFixture folder;
    EXPECT_TRUE(Load(folder).empty());
    const Settings& s = config->settings();
    EXPECT_EQ(s.CfgRTProtection, 1);
    EXPECT_EQ(s.CfgUpdateMode, 2);
    EXPECT_EQ(s.CfgWindowWidth, 900);
    EXPECT_EQ(s.CfgAppSounds, 1);
    EXPECT_EQ(s.PrioLocList.count, 2);
    EXPECT_EQ(s.PrioLocList.items[1], L"D:\\work\\");
    EXPECT_FALSE(s.ExclLocList.hasItems);
    EXPECT_FALSE(Long(L"WindowWidth"));  // nothing written to a key that is set up
}

TEST_F(ConfigTest, StartScreenIsClamped) {
    const struct {
        // The frame is held to 0 through 10, so 14 becomes 10 and -3 becomes 0, while both limits
        // pass unchanged.
        int32_t lScreen, frame;
    } cases[] = {{14, 10}, {-3, 0}, {5, 5}, {10, 10}, {0, 0}};
    for (const auto& c : cases) {
        key.SetString(L"", L"Veltrane_Configs");
        // The registry stores an unsigned DWORD, so -3 goes in as its 32-bit pattern and is
        // negative again once read as int32_t.
        key.SetDword(L"LScreen", static_cast<DWORD>(c.lScreen));
        ProgramFixture folder;
        EXPECT_TRUE(Load(folder).empty());
        EXPECT_EQ(config->startFrame(), c.frame) << c.lScreen;
        config->CloseConfig();
    }
}

TEST_F(ConfigTest, BrokenConfigurationsFailWithTheirCode) {
    // Starts from the default rows and changes a single one; with remove set the row is dropped
    // and value is ignored.
    auto rows = [](const wchar_t* key, const wchar_t* value, bool remove = false) {
        auto r = veltrane::testing::DefaultConfigRows();
        if (remove)
            r.erase(key);
        else
            r[key] = value;
        return r;
    };
    struct Case {
        const char* what;
        ProgramFixtureOptions options;
        int32_t code;
    };
    std::vector<Case> cases;
    // Each case starts from fresh default options, so a folder has one fault and the code shown
    // can be traced to it.
    auto add = [&](const char* what, auto change, int32_t code) {
        ProgramFixtureOptions o;
        change(o);
        cases.push_back({what, o, code});
    };
    // Faults in the validation row have a code of their own; the other cases here share
    // kFatalConfiguration.
    add("validation in other case", [&](auto& o) { o.configRows = rows(L"CONFIG_DATABASE_VALIDATE", L"configdb"); },
        kFatalConfigurationDatabase);
    add("validation row missing", [&](auto& o) { o.configRows = rows(L"CONFIG_DATABASE_VALIDATE", L"", true); },
        kFatalConfigurationDatabase);
    add("non-numeric version", [&](auto& o) { o.configRows = rows(L"PROGRAM_VERSION", L"2.1"); },
        kFatalConfiguration);
    add("empty version", [&](auto& o) { o.configRows = rows(L"DATABASE_VERSION", L""); }, kFatalConfiguration);
    add("version row missing", [&](auto& o) { o.configRows = rows(L"ENGINE_VERSION", L"", true); },
        kFatalConfiguration);
    add("no config.sys", [](auto& o) { o.configDatabase = false; }, kFatalConfiguration);
    add("no trtexp.sys", [](auto& o) { o.threatDatabase = false; }, kFatalConfiguration);
    add("no background program", [](auto& o) { o.backgroundProgram = false; }, kFatalConfiguration);
    for (const auto& c : cases) {
        ProgramFixture folder(c.options);
        codes.clear();
        const auto shown = Load(folder, false);
        // A failed start shows exactly one code. The assertion also guards the index below, which
        // needs an element.
        ASSERT_EQ(shown.size(), 1u) << c.what;
        EXPECT_EQ(shown[0], c.code) << c.what;
        EXPECT_TRUE(config->CloseConfig()) << c.what;  // shut-down after a failed start
    }
}

// An exception inside the step (memory running out, say) is a failed start
// with its box, not the end of the program.
TEST_F(ConfigTest, AnExceptionWhileLoadingShowsCodeTwo) {
    ProgramFixture folder;
    // The variable belongs to the whole process, so it is removed right after the load; left in
    // place, it would reach later tests.
    SetEnvironmentVariableW(L"VELTRANE_TEST_FAULT", L"app-config");
    const auto shown = Load(folder, false);
    SetEnvironmentVariableW(L"VELTRANE_TEST_FAULT", nullptr);
    EXPECT_EQ(shown, std::vector<int32_t>{kFatalConfiguration});
    EXPECT_TRUE(config->CloseConfig());
}

TEST_F(ConfigTest, DatabaseWithAnotherPasswordIsRefused) {
    ProgramFixtureOptions o;
    // Keeps the fixture from making its own config.sys, so the file created below with another
    // password is the one that Load finds.
    o.configDatabase = false;
    ProgramFixture folder(o);
    auto db = db::Connection::Create(folder.path() / L"config.sys", L"other", db::JournalMode::Rollback);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->ExecuteScript(db::schema::kConfigTables));
    // Closed before the load, so the refusal comes from the password and not from a connection
    // that is still open.
    db.reset();
    EXPECT_EQ(Load(folder, false), std::vector<int32_t>{kFatalConfiguration});
}

// A start of the background process that fails is tried again, so a start
// that fails for a moment does not end start-up; one that always fails does.
TEST(BackgroundStartTest, AFailedStartIsTriedAgain) {
    const struct {
        int failures;  // starts that fail before one succeeds
        bool started;
        int tries;
    } cases[] = {{0, true, 1}, {1, true, 2}, {kBackgroundStartTries - 1, true, kBackgroundStartTries},
                 {1000, false, kBackgroundStartTries}};
    // One failure below the limit still succeeds on the last try; with 1000 failures the tries
    // stop at the limit and the start is reported as failed.
    for (const auto& c : cases) {
        int tries = 0;
        std::vector<std::wstring> commandLines;
        const bool started = StartBackgroundProcess(L"C:\\Program Files\\Veltrane", [&](std::wstring& commandLine) {
            commandLines.push_back(commandLine);
            // CreateProcessW may write into its command line, so the callback spoils the string
            // here. The check after the loop then proves that every try got a freshly built one.
            commandLine.assign(L"written over by the system");
            // With failures at 1, the first call compares 1 > 1 and fails, the second 2 > 1 and
            // succeeds.
            return ++tries > c.failures;
        });
        EXPECT_EQ(started, c.started) << c.failures;
        EXPECT_EQ(tries, c.tries) << c.failures;
        for (const auto& commandLine : commandLines)
            EXPECT_EQ(commandLine, L"\"C:\\Program Files\\Veltrane\\Drovask.exe\" -Embedding") << c.failures;
    }
}

TEST_F(ConfigTest, ConfigRowsReadAndRewritten) {
    ProgramFixture folder;
    ASSERT_TRUE(Load(folder).empty());
    EXPECT_EQ(config->GetConfig(L"PROGRAM_NAME"), L"Veltrane");
    EXPECT_EQ(config->GetConfig(L"NO_SUCH_KEY"), L"");
    EXPECT_TRUE(config->SetConfig(L"LAST_SCAN", L"2026-12-12 10:00:00"));
    EXPECT_EQ(config->GetConfig(L"LAST_SCAN"), L"2026-12-12 10:00:00");
    // A missing key changes nothing (rows are never added).
    EXPECT_TRUE(config->SetConfig(L"NO_SUCH_KEY", L"x"));
    EXPECT_EQ(config->GetConfig(L"NO_SUCH_KEY"), L"");
    // Values with an apostrophe are stored as they are, never as SQL.
    EXPECT_TRUE(config->SetConfig(L"LAST_UPDATE", L"x', ConfigData='y"));
    EXPECT_EQ(config->GetConfig(L"LAST_UPDATE"), L"x', ConfigData='y");
    // The other row still has its earlier value, so the update touched only the row of its key.
    EXPECT_EQ(config->GetConfig(L"LAST_SCAN"), L"2026-12-12 10:00:00");
    config->CloseConfig();
    EXPECT_EQ(config->GetConfig(L"PROGRAM_NAME"), L"");  // closed: nothing to read
}

TEST_F(ConfigTest, PendingThreatsAreQueueRowsWithoutAction) {
    ProgramFixture folder;
    {
        // The inner block closes this connection before Load opens the same folder.
        auto db = db::Connection::Open(folder.path() / L"trtexp.sys", db::schema::kThreatPassword,
                                       db::Access::ReadWrite);
        ASSERT_TRUE(db);
        // Three of these five rows have action 0. The AVSCAN row below has it too but lies in
        // another table, so the count stays 3.
        for (const char* action : {"0", "1", "0", "2", "0"})
            ASSERT_TRUE(db->Execute(std::string("INSERT INTO MALQUEUE(MALNAME,MALARCH,MALPATH,AVACTION) "
                                                "VALUES('W32.Test','','C:\\x.exe','") + action + "');"));
        ASSERT_TRUE(db->Execute("INSERT INTO AVSCAN(MALNAME,MALARCH,MALPATH,AVACTION) VALUES('a','','b','0');"));
    }
    ASSERT_TRUE(Load(folder).empty());
    EXPECT_EQ(config->CountPendingThreats(), 3);
    config->CloseConfig();
}

TEST_F(ConfigTest, RefreshReadsTheSwitchesOnly) {
    ProgramFixture folder;
    ASSERT_TRUE(Load(folder).empty());
    key.SetDword(L"RTProtection", 1);
    key.SetDword(L"AdBlocker", 1);
    key.SetDword(L"WindowWidth", 1200);
    key.SetString(L"ScanPrioLoc", L"C:\\a\\|");
    // Both switches take their new values, while the window width and the location list keep what
    // the load read, although the registry now differs.
    config->RefreshSettings();
    const Settings& s = config->settings();
    EXPECT_EQ(s.CfgRTProtection, 1);
    EXPECT_EQ(s.CfgAdBlocker, 1);
    EXPECT_EQ(s.CfgWindowWidth, 900);
    EXPECT_EQ(s.CfgScanPrioLoc, L" ");
    config->CloseConfig();
}

TEST_F(ConfigTest, SingleSettingsWrittenByTheWindows) {
    // These are free functions that write straight to the registry, so no ModConfig has to be
    // loaded first.
    EXPECT_TRUE(WriteSetting(L"PushMsgs", 0));
    EXPECT_TRUE(WriteSettingText(L"ScanExclLoc", L"C:\\x\\|"));
    EXPECT_EQ(key.GetDword(L"PushMsgs"), 0u);
    EXPECT_EQ(Text(L"ScanExclLoc"), L"C:\\x\\|");
}

}  // namespace
