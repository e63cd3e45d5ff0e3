// The databases laid out in the program folder by tools/make-databases: each
// opens with its own password only and holds the tables of schema.h.
#include "outside/dbaccess/db_access.h"
#include "outside/dbaccess/schema.h"
#include "tests/dbaccess/database_fixture.h"
#include "tests/support/program_folder.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

using namespace veltrane;
using namespace veltrane::db;
using veltrane::testing::ProgramFolder;
using veltrane::testing::TempFolder;

namespace {

// The CREATE statements of a database's tables and indexes, in name order.
std::vector<std::string> SchemaOf(const std::filesystem::path& file, const std::wstring& password) {
    // A failed open comes back as a one-entry list, so a comparison with a readable schema fails
    // with a visible reason.
    auto connection = Connection::Open(file, password, Access::ReadOnly);
    if (!connection) return {"cannot open"};
    // SQLite stores no SQL text for the indexes it makes itself for UNIQUE or PRIMARY KEY, hence
    // the NULL check. Ordering by name keeps the order of creation out of the comparison.
    auto set = connection->Select("SELECT sql FROM sqlite_master WHERE name <> 'DBGUARD' AND sql IS NOT NULL ORDER BY name;");
    std::vector<std::string> statements;
    for (const auto& row : set->rows()) statements.push_back(ValueText(row[0]));
    return statements;
}

// One database under test. The script in tables builds the reference database that the staged file
// is compared with.
struct StagedCase {
    const wchar_t* file;
    const wchar_t* password;
    const char* tables;
};

class StagedDatabase : public ::testing::TestWithParam<StagedCase> {};

TEST_P(StagedDatabase, OpensWithItsPasswordOnlyAndMatchesTheSchema) {
    const auto& c = GetParam();
    ProgramFolder program({c.file});
    const auto file = program / c.file;
    DbAccess access;
    // The wrong password is tried first and on the same object, so a failed open must also leave
    // the object fit for the next one.
    EXPECT_FALSE(access.OpenDatabase2(file.wstring(), L"", L"wrong"));
    EXPECT_TRUE(access.OpenDatabase2(file.wstring(), L"", c.password));
    access.CloseDatabase();

    TempFolder reference;
    const auto made = reference.path() / L"reference.db";
    // The reference gets the same password, and SchemaOf then compares the stored statement text.
    // A changed column type or column order therefore shows up as a difference.
    veltrane::testing::MakeDatabase(made, c.password, c.tables);
    EXPECT_EQ(SchemaOf(file, c.password), SchemaOf(made, c.password));
}

INSTANTIATE_TEST_SUITE_P(
    ProgramFolder, StagedDatabase,
    ::testing::Values(StagedCase{schema::kConfigFile, schema::kConfigPassword, schema::kConfigTables},
                      StagedCase{schema::kThreatFile, schema::kThreatPassword, schema::kThreatTables},
                      StagedCase{schema::kSignatureFile, schema::kSignaturePassword, schema::kSignatureTables}));

TEST(StagedDatabases, ConfigurationHoldsTheValidationAndVersionRows) {
    ProgramFolder program({schema::kConfigFile});
    DbAccess config;
    ASSERT_TRUE(config.OpenDatabase((program / schema::kConfigFile).wstring(), L"", schema::kConfigPassword));
    ASSERT_TRUE(config.ReadDBSet(L"PROGCONFIG", L"ConfigID,ConfigData", L""));
    // A find moves the current record of the set read above, and ReadDBSingleRecord takes its
    // value from that record.
    ASSERT_TRUE(config.ReadDBFindRecord(L"ConfigID='CONFIG_DATABASE_VALIDATE'"));
    EXPECT_EQ(config.ReadDBSingleRecord(L"ConfigData"), L"ConfigDB");
    for (const wchar_t* key : {L"PROGRAM_VERSION", L"ENGINE_VERSION", L"DATABASE_VERSION"}) {
        // The set is searched again for each key without being read again. The assertion has to
        // come first, because the next line dereferences the value of the record found.
        ASSERT_TRUE(config.ReadDBFindRecord(std::wstring(L"ConfigID='") + key + L"'")) << key;
        EXPECT_GT(std::stoi(*config.ReadDBSingleRecord(L"ConfigData")), 0) << key;
    }
    EXPECT_TRUE(config.UpdateRecord(L"PROGCONFIG", L"ConfigID='LAST_SCAN',ConfigData='12.12.2026 10:00:00'",
                                    L"ConfigID='LAST_SCAN'"));
}

TEST(StagedDatabases, ThreatDatabaseIsInWalMode) {
    ProgramFolder program({schema::kThreatFile});
    auto connection = Connection::Open(program / schema::kThreatFile, schema::kThreatPassword, Access::ReadWrite);
    ASSERT_TRUE(connection);
    auto mode = connection->Select("PRAGMA journal_mode;");
    ASSERT_TRUE(mode && mode->RecordCount() == 1);
    EXPECT_EQ(ValueText(mode->rows()[0][0]), "wal");
}

}  // namespace
