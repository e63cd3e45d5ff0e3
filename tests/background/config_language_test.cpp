// The configuration rows (GetConfig, SetConfig) and the language texts of
// the background process, on files of a private program folder.
#include "suite/config/config_entries.h"
#include "background/program/mod_lng.h"
#include "outside/dbaccess/connection.h"
#include "outside/dbaccess/schema.h"
#include "outside/langstore/table_lock.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace veltrane::background {
namespace {
using app::GetConfig;
using app::SetConfig;

using testing::TempFolder;

// Gives each test a fresh configuration database with one filled row and one empty row, opened
// through the same DbAccess type that GetConfig and SetConfig work on.
class ConfigEntriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto file = folder_.path() / db::schema::kConfigFile;
        {
            // The inner block ends the creating connection before the file is opened a second time
            // below.
            auto db = db::Connection::Create(file, db::schema::kConfigPassword, db::JournalMode::Rollback);
            ASSERT_TRUE(db);
            ASSERT_TRUE(db->ExecuteScript(std::string(db::schema::kConfigTables) +
                                          "INSERT INTO PROGCONFIG VALUES('DATABASE_VERSION','12');"
                                          "INSERT INTO PROGCONFIG VALUES('LAST_UPDATE','');"));
        }
        ASSERT_TRUE(db_.OpenDatabase2(file.wstring(), L"", db::schema::kConfigPassword));
    }
    // Closed before the members are destroyed, since Windows does not normally let an open
    // database file be deleted with its folder.
    void TearDown() override { db_.CloseDatabase(); }

    TempFolder folder_;
    db::DbAccess db_;
};

TEST_F(ConfigEntriesTest, GetConfigGivesTheRowOrAnEmptyText) {
    EXPECT_EQ(GetConfig(db_, L"DATABASE_VERSION"), L"12");
    // A missing row and a row holding an empty text give the same answer, so a caller cannot tell
    // them apart by it.
    EXPECT_EQ(GetConfig(db_, L"NO_SUCH_ROW"), L"");
    EXPECT_EQ(GetConfig(db_, L"LAST_UPDATE"), L"");
}

TEST_F(ConfigEntriesTest, SetConfigRewritesAnExistingRowOnly) {
    EXPECT_TRUE(SetConfig(db_, L"DATABASE_VERSION", L"13"));
    EXPECT_EQ(GetConfig(db_, L"DATABASE_VERSION"), L"13");
    // The return value is left unchecked for a missing row; what counts is that no row has been
    // added afterwards.
    SetConfig(db_, L"NO_SUCH_ROW", L"1");
    EXPECT_EQ(GetConfig(db_, L"NO_SUCH_ROW"), L"");
}

// An apostrophe in a value or an id is data, never SQL.
TEST_F(ConfigEntriesTest, QuotesInTextsAreStoredAsTheyAre) {
    EXPECT_TRUE(SetConfig(db_, L"LAST_UPDATE", L"it's 12:00"));
    EXPECT_EQ(GetConfig(db_, L"LAST_UPDATE"), L"it's 12:00");
    // Pasted into the SQL text, this id would make the condition true for every row and overwrite
    // the version with 0. The 12 read back shows that it was only compared as a text.
    SetConfig(db_, L"x' OR '1'='1", L"0");
    EXPECT_EQ(GetConfig(db_, L"DATABASE_VERSION"), L"12");
}

class ModLngTest : public ::testing::Test {
protected:
    // Writes one language file with a single text. The lock line is computed by MakeTableLock from
    // the arguments given here, not written out as a fixed text.
    void AddLanguage(const std::string& file, const std::string& name, const std::string& text) {
        folder_.WriteFile(std::filesystem::path("Locales") / file,
                          "@VELTRANE-LANGUAGE=1\n@NAME=" + name + "\n@LOCK=" +
                              langstore::MakeTableLock(L"KWDtong", "0123456789abcdef") + "\nUPDATE_UPDATENOW=" +
                              text + "\n");
    }
    TempFolder folder_;
};

TEST_F(ModLngTest, ANumberOutsideTheListActivatesTheFirstLanguageInMemoryOnly) {
    AddLanguage("01-english.lang", "English", "Update now");
    AddLanguage("02-german.lang", "Deutsch", "Jetzt aktualisieren");
    ModLng lng(folder_.wpath());
    // Two languages are present, so 1 and 2 are valid and 3 is the first number past the end.
    // LoadLanguages changes its argument, hence the fresh copy for each round.
    for (const int32_t setting : {0, -3, 3}) {
        int32_t language = setting;
        EXPECT_TRUE(lng.LoadLanguages(language)) << setting;
        EXPECT_EQ(language, 1) << setting;
        EXPECT_EQ(lng.GetText(L"UPDATE_UPDATENOW"), L"Update now") << setting;
    }
    // Numbers count from 1, so 2 is the second file, and loading again on the same object replaces
    // the active texts.
    int32_t german = 2;
    EXPECT_TRUE(lng.LoadLanguages(german));
    EXPECT_EQ(german, 2);
    EXPECT_EQ(lng.GetText(L"UPDATE_UPDATENOW"), L"Jetzt aktualisieren");
    lng.ReleaseLanguageObject();
    // After the release a text is empty, not the German one left from before.
    EXPECT_EQ(lng.GetText(L"UPDATE_UPDATENOW"), L"");
}

TEST_F(ModLngTest, AnEmptyStoreGivesFalseAndNoTexts) {
    std::filesystem::create_directories(folder_.path() / "Locales");
    ModLng lng(folder_.wpath());
    int32_t language = 2;
    EXPECT_FALSE(lng.LoadLanguages(language));
    // With nothing to activate the number stays 2; it is not set to 1 as it is for a number
    // outside a filled list.
    EXPECT_EQ(language, 2);
    EXPECT_EQ(lng.GetText(L"UPDATE_UPDATENOW"), L"");
}

}  // namespace
}  // namespace veltrane::background
