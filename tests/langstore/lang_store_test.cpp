/*
 * Takes a LangStore through its working order: set the folder and password, call LoadLanguages to
 * list the tables, then ActivateLanguage to make one table's texts available. Tables are numbered
 * from 1 by file name, and 0 stands for no active table. A lookup that finds nothing gives an
 * empty text. The tests mostly write small tables into a temporary folder; the last one opens the
 * shipped ones.
 */
#include "outside/langstore/lang_store.h"
#include "outside/langstore/store_password.h"
#include "outside/langstore/table_lock.h"
#include "tests/support/program_folder.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrane::langstore {
namespace {

using veltrane::testing::TempFolder;

// Builds a complete table around the given text lines, which bring their own line feeds. Another
// password still gives a well-formed table, but one whose lock the store's password does not open.
std::string Table(const std::string& name, const std::string& texts, const std::wstring& password = kLanguageStorePassword) {
    return "@VELTRANE-LANGUAGE=1\n@NAME=" + name + "\n@LOCK=" + MakeTableLock(password, "a148faa8d76b100a") +
           "\n" + texts;
}

// A store opened on a folder the way every program of the suite opens it.
LangStore OpenStore(const std::wstring& folder) {
    LangStore store;
    // Folder and password have to be set before LoadLanguages, which reads the one and checks
    // locks with the other. Callers pass the folder with and without a trailing backslash, and
    // both must work.
    store.SetLocalesFolder(folder);
    store.SetPassword(kLanguageStorePassword);
    store.LoadLanguages();
    return store;
}

TEST(LangStore, MissingOrEmptyFolderListsNoLanguage) {
    TempFolder temp;
    // The first folder does not exist, the second exists but holds no files; both must look the
    // same to the caller.
    for (const std::wstring& folder : {temp.wpath() + L"\\missing\\", temp.wpath() + L"\\"}) {
        LangStore store = OpenStore(folder);
        EXPECT_EQ(store.GetLanguageCount(), 0);
        EXPECT_FALSE(store.ActivateLanguage(1));
        EXPECT_EQ(store.GetText(L"TEXT_A"), L"");
    }
}

TEST(LangStore, NothingIsListedBeforeLoading) {
    LangStore store;
    EXPECT_EQ(store.GetLanguageCount(), 0);
    EXPECT_EQ(store.GetLanguageName(1), L"");
    EXPECT_EQ(store.GetText(L"TEXT_A"), L"");
    EXPECT_FALSE(store.FindText(L"TEXT_A"));
}

TEST(LangStore, ListsTablesInFileNameOrderAndSkipsStrangers) {
    TempFolder temp;
    // Written in reverse order, so the expected numbering cannot come from the order of creation.
    // Of the other three, one has a foreign lock, one has no header, and one is a valid table with
    // the wrong extension.
    temp.WriteFile(L"02-second.lang", Table("Second", "TEXT_A=two\n"));
    temp.WriteFile(L"01-first.lang", Table("First", "TEXT_A=one\n"));
    temp.WriteFile(L"03-locked.lang", Table("Locked", "TEXT_A=x\n", L"another password"));
    temp.WriteFile(L"04-garbage.lang", "not a language table");
    temp.WriteFile(L"05-notes.txt", Table("Notes", "TEXT_A=x\n"));
    LangStore store = OpenStore(temp.wpath());
    ASSERT_EQ(store.GetLanguageCount(), 2);
    EXPECT_EQ(store.GetLanguageName(1), L"First");
    EXPECT_EQ(store.GetLanguageName(2), L"Second");
    // With two tables listed, 0 and 3 are the nearest numbers outside the range.
    EXPECT_EQ(store.GetLanguageName(0), L"");
    EXPECT_EQ(store.GetLanguageName(3), L"");
}

TEST(LangStore, WrongPasswordListsNothing) {
    TempFolder temp;
    temp.WriteFile(L"01-first.lang", Table("First", "TEXT_A=one\n"));
    LangStore store;
    store.SetLocalesFolder(temp.wpath() + L"\\");
    // The table itself is good; the password is the only thing that differs from the other tests.
    store.SetPassword(L"guess");
    store.LoadLanguages();
    EXPECT_EQ(store.GetLanguageCount(), 0);
}

TEST(LangStore, SwitchingLanguagesChangesEveryLookup) {
    TempFolder temp;
    temp.WriteFile(L"01-first.lang", Table("First", "TEXT_A=one\nTEXT_ONLY_FIRST=here\n"));
    temp.WriteFile(L"02-second.lang", Table("Second", "TEXT_A=two\n"));
    LangStore store = OpenStore(temp.wpath() + L"\\");
    // Loading only lists the tables, so there are no texts before the first activation.
    EXPECT_EQ(store.ActiveLanguage(), 0);
    EXPECT_EQ(store.GetText(L"TEXT_A"), L"");

    ASSERT_TRUE(store.ActivateLanguage(1));
    EXPECT_EQ(store.ActiveLanguage(), 1);
    EXPECT_EQ(store.GetText(L"TEXT_A"), L"one");
    // Lookups ignore case, although the keys in a table are upper-case.
    EXPECT_EQ(store.GetText(L"text_a"), L"one");
    EXPECT_EQ(store.GetText(L"TEXT_ONLY_FIRST"), L"here");

    ASSERT_TRUE(store.ActivateLanguage(2));
    EXPECT_EQ(store.GetText(L"TEXT_A"), L"two");
    // The new table replaces the old one entirely, with no fallback to texts that only the earlier
    // language had.
    EXPECT_EQ(store.GetText(L"TEXT_ONLY_FIRST"), L"");
    // FindText tells a missing key apart from an empty text, which GetText alone cannot do.
    EXPECT_FALSE(store.FindText(L"TEXT_ONLY_FIRST"));
    EXPECT_EQ(store.GetText(L"TEXT_\u00C4"), L"");
}

TEST(LangStore, RefusedActivationKeepsTheActiveTable) {
    TempFolder temp;
    temp.WriteFile(L"01-good.lang", Table("Good", "TEXT_A=good\n"));
    // The header lists it; the damaged texts make its activation fail.
    temp.WriteFile(L"02-damaged.lang", Table("Damaged", "TEXT_A=bad\nTEXT_A=twice\n"));
    LangStore store = OpenStore(temp.wpath());
    ASSERT_EQ(store.GetLanguageCount(), 2);
    ASSERT_TRUE(store.ActivateLanguage(1));
    // One refusal for damaged texts and two for numbers outside 1 to 2. None of them may clear the
    // table in use.
    EXPECT_FALSE(store.ActivateLanguage(2));
    EXPECT_FALSE(store.ActivateLanguage(0));
    EXPECT_FALSE(store.ActivateLanguage(3));
    EXPECT_EQ(store.ActiveLanguage(), 1);
    EXPECT_EQ(store.GetText(L"TEXT_A"), L"good");
}

TEST(LangStore, TableRemovedAfterListingFailsActivation) {
    TempFolder temp;
    const auto file = temp.WriteFile(L"01-gone.lang", Table("Gone", "TEXT_A=a\n"));
    LangStore store = OpenStore(temp.wpath());
    ASSERT_EQ(store.GetLanguageCount(), 1);
    // The list made earlier still counts the table, but activation needs the file itself and fails
    // without it.
    std::filesystem::remove(file);
    EXPECT_FALSE(store.ActivateLanguage(1));
}

TEST(LangStore, ReloadingForgetsTheActiveTable) {
    TempFolder temp;
    temp.WriteFile(L"01-first.lang", Table("First", "TEXT_A=one\n"));
    LangStore store = OpenStore(temp.wpath());
    ASSERT_TRUE(store.ActivateLanguage(1));
    // Loading again resets the active number to 0, so a caller has to activate a language once
    // more before looking up texts.
    store.LoadLanguages();
    EXPECT_EQ(store.ActiveLanguage(), 0);
    EXPECT_EQ(store.GetText(L"TEXT_A"), L"");
}

TEST(LangStore, ShippedTablesOpenInBothLanguages) {
    LangStore store = OpenStore((veltrane::testing::StagedProgramFolder() / L"Locales").wstring() + L"\\");
    ASSERT_EQ(store.GetLanguageCount(), 2);
    EXPECT_EQ(store.GetLanguageName(1), L"English");
    EXPECT_EQ(store.GetLanguageName(2), L"Deutsch");
    ASSERT_TRUE(store.ActivateLanguage(1));
    EXPECT_EQ(store.GetText(L"TEXT_CRITICAL"), L"Critical");
    // The store hands out the "/RPL1/" marker as it stands; filling it in is left to the caller.
    EXPECT_EQ(store.GetText(L"BUTTON_LOCATIONS"), L"Locations: /RPL1/");
    ASSERT_TRUE(store.ActivateLanguage(2));
    EXPECT_EQ(store.GetText(L"TEXT_CRITICAL"), L"Kritisch");
    EXPECT_EQ(store.GetText(L"BUTTON_CLOSE"), L"Schlie\u00DFen");
}

}  // namespace
}  // namespace veltrane::langstore
