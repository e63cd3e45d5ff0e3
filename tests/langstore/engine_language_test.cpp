/*
 * Loads EngineLanguage from a program folder and checks the two kinds of lookup one load feeds:
 * GetText for plain texts, and GetRiskLevel, which returns the type for a threat name and writes
 * its risk through the second argument. Settings count from 1, and a setting outside the shipped
 * tables still loads, with the first language. The failure cases build their own folders and
 * expect a false result with empty texts.
 */
#include "engine/language/engine_language.h"
#include "tests/support/program_folder.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace veltrane::engine {
namespace {

using veltrane::testing::ProgramFolder;
using veltrane::testing::TempFolder;

struct SettingCase {
    // Position of the language, from 1. With the two tables the tests expect, 0, -3 and 7 lie
    // outside 1 to 2.
    std::int32_t setting;
    const wchar_t* critical;  // the active language's "TEXT_CRITICAL"
};

class EngineLanguageSetting : public ::testing::TestWithParam<SettingCase> {};

TEST_P(EngineLanguageSetting, OutOfRangeSettingTakesTheFirstLanguage) {
    ProgramFolder folder{L"Locales"};
    EngineLanguage language;
    ASSERT_TRUE(language.LoadEngineLanguage(folder.path().wstring(), GetParam().setting));
    EXPECT_EQ(language.GetText(L"TEXT_CRITICAL"), GetParam().critical);
    // The type table was filled from the same language.
    std::wstring risk;
    // Risk names are texts of the active language too, so a type table left from another language
    // would show here.
    language.GetRiskLevel(L"Worm.Win32.X", risk);
    EXPECT_EQ(risk, GetParam().critical);
}

INSTANTIATE_TEST_SUITE_P(Settings, EngineLanguageSetting,
                         ::testing::Values(SettingCase{1, L"Critical"}, SettingCase{2, L"Kritisch"},
                                           SettingCase{0, L"Critical"}, SettingCase{-3, L"Critical"},
                                           SettingCase{7, L"Critical"}));

TEST(EngineLanguage, TypeAndRiskFollowTheLanguage) {
    ProgramFolder folder{L"Locales"};
    EngineLanguage language;
    std::wstring risk;
    ASSERT_TRUE(language.LoadEngineLanguage(folder.path().wstring(), 1));
    EXPECT_EQ(language.GetRiskLevel(L"Worm.Win32.X", risk), L"Worm");
    EXPECT_EQ(language.GetRiskLevel(L"Eicar.Test.File", risk), L"Test file");
    EXPECT_EQ(risk, L"Normal");
    // Reloads the same object on purpose: the second load must replace the type names as well as
    // the texts.
    ASSERT_TRUE(language.LoadEngineLanguage(folder.path().wstring(), 2));
    EXPECT_EQ(language.GetRiskLevel(L"Worm.Win32.X", risk), L"Wurm");
    // Without the dot after "Eicar" the name is not taken for the test file and gets the Trojan
    // type at critical risk.
    EXPECT_EQ(language.GetRiskLevel(L"EicarTest", risk), L"Trojan");
    EXPECT_EQ(risk, L"Kritisch");
}

TEST(EngineLanguage, FolderWithoutTablesFailsAndFillsNothing) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / L"Locales");
    EngineLanguage language;
    EXPECT_FALSE(language.LoadEngineLanguage(folder.wpath(), 1));
    EXPECT_EQ(language.GetText(L"TEXT_CRITICAL"), L"");
    // Starts non-empty so that the empty result proves the call overwrites it. The type falls back
    // to "Trojan" even with no table loaded.
    std::wstring risk = L"untouched";
    EXPECT_EQ(language.GetRiskLevel(L"Worm.A", risk), L"Trojan");
    EXPECT_EQ(risk, L"");
}

TEST(EngineLanguage, MissingLocalesFolderFails) {
    TempFolder folder;
    EngineLanguage language;
    EXPECT_FALSE(language.LoadEngineLanguage(folder.wpath(), 1));
}

TEST(EngineLanguage, DamagedOnlyTableFailsActivation) {
    TempFolder folder;
    const std::string shipped =
        veltrane::testing::ReadWholeFile(veltrane::testing::StagedProgramFolder() / L"Locales" / L"01-english.lang");
    // The header stays intact and only the last line, which has no equals sign, is bad, so the
    // failure comes from reading the texts.
    folder.WriteFile(L"Locales\\01-english.lang", shipped + "BROKEN LINE\n");
    EngineLanguage language;
    EXPECT_FALSE(language.LoadEngineLanguage(folder.wpath(), 1));
    EXPECT_EQ(language.GetText(L"TEXT_CRITICAL"), L"");
}

TEST(EngineLanguage, TextsAreEmptyWithoutAStore) {
    EngineLanguage language;
    EXPECT_EQ(language.GetText(L"TEXT_CRITICAL"), L"");
    ProgramFolder folder{L"Locales"};
    ASSERT_TRUE(language.LoadEngineLanguage(folder.path().wstring(), 1));
    // A newly created store starts without texts, so a load has to follow before lookups give
    // anything again.
    language.ReleaseLanguageObject();
    EXPECT_EQ(language.GetText(L"TEXT_CRITICAL"), L"");
    language.CreateLanguageObject();
    EXPECT_EQ(language.GetText(L"TEXT_CRITICAL"), L"");
}

}  // namespace
}  // namespace veltrane::engine
