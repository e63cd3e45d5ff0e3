/*
 * Tests how ModLang loads language tables from a program folder, picks one, answers texts by key
 * and piece, and changes the language. Each test builds a ProgramFixture folder, gets its ModLang
 * from Make and calls LoadLanguages before anything else, because the texts and language names
 * come from the loaded tables. ModLang reports error codes, message boxes and the stored choice
 * through three callbacks, which write into vectors of the test object for the checks that follow.
 * Boxes are answered from a queue instead of by a user.
 */
#include "app/core/lang/mod_lang.h"

#include "app/core/shared/message_box_params.h"
#include "tests/appcore/program_fixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace veltrane::app;
using veltrane::testing::DefaultLanguages;
using veltrane::testing::ProgramFixture;
using veltrane::testing::ProgramFixtureOptions;
using veltrane::testing::TestLanguage;

namespace {

// Stands in for the list that FillLanguageList fills, which needs Clear and AddItem. Counting the
// clears apart from the items shows that the list was emptied exactly once, not merely that it
// ended up right.
struct RecordingList {
    std::vector<std::wstring> items;
    int clears = 0;
    void Clear() {
        ++clears;
        items.clear();
    }
    void AddItem(const std::wstring& text) { items.push_back(text); }
};

class LangTest : public ::testing::Test {
protected:
    // The callbacks capture this, so the ModLang must not outlive the test object. The tests
    // declare the folder before the ModLang, which is therefore destroyed first, while its folder
    // object still exists.
    std::unique_ptr<ModLang> Make(const ProgramFixture& folder) {
        return std::make_unique<ModLang>(
            folder.wpath(), [this](int32_t code) { codes.push_back(code); },
            [this](HWND) {
                // Keeps a copy taken while the box would be on screen, so that a later box cannot
                // change what this one said.
                shown.push_back(CurrentMessageBox());
                // Answers are used up in order, one for each box. With none left the box gets 4,
                // which also keeps front() from being called on an empty vector.
                const int32_t answer = answers.empty() ? 4 : answers.front();
                if (!answers.empty()) answers.erase(answers.begin());
                return answer;
            },
            [this](int32_t language) { written.push_back(language); });
    }

    std::vector<int32_t> codes;
    std::vector<MessageBoxParams> shown;
    std::vector<int32_t> answers;
    std::vector<int32_t> written;
};

TEST_F(LangTest, ActivatesTheConfiguredLanguageAndCachesPageTexts) {
    ProgramFixture folder;
    auto lang = Make(folder);
    int32_t language = 2;
    ASSERT_TRUE(lang->LoadLanguages(language));
    EXPECT_TRUE(codes.empty());
    EXPECT_EQ(language, 2);
    EXPECT_EQ(lang->GetText(L"MAIN_WINDOW_TITLE"), L"Veltrane DE");
    EXPECT_EQ(lang->LangText(L"TEXT_SETTINGS"), L"Deutsch settings");
    // LangText reads the page cache by key and zero-based piece, while GetText looks in the active
    // table itself. A key outside the cache gives an empty text, not an error.
    EXPECT_EQ(lang->LangText(L"TDESC_WELCOME_PAGE", 0), L"Deutsch welcome");
    EXPECT_EQ(lang->LangText(L"TDESC_WELCOME_PAGE", 1), L"body");
    EXPECT_EQ(lang->LangText(L"TDESC_WELCOME_PAGE", 2), L"");  // piece 2 is not among the cached ones
    EXPECT_EQ(lang->LangText(L"TEXT_NOT_CACHED"), L"");
}

TEST_F(LangTest, LanguageOutsideTheListFallsBackToTheFirst) {
    // Languages count from 1 and the fixture has three, so 4 is the first number past the end and
    // 0 the first before the start. The number goes in by reference and comes back as 1, so the
    // caller learns which language is really in use.
    for (int32_t configured : {7, 4, 0, -1}) {
        ProgramFixture folder;
        auto lang = Make(folder);
        int32_t language = configured;
        ASSERT_TRUE(lang->LoadLanguages(language)) << configured;
        EXPECT_EQ(language, 1) << configured;
        EXPECT_EQ(lang->GetText(L"MAIN_WINDOW_TITLE"), L"Veltrane");
    }
    EXPECT_TRUE(written.empty());  // in memory only
}

TEST_F(LangTest, FailingStoresShowTheirCode) {
    TestLanguage damaged = DefaultLanguages()[0];
    damaged.texts.push_back({"lower_case_key", "not a table line"});  // the header still lists it
    const struct {
        const char* what;
        std::vector<TestLanguage> languages;
        int32_t code;
    } cases[] = {
        {"no tables", {}, 4},
        {"damaged table", {damaged}, 5},
    };
    for (const auto& c : cases) {
        ProgramFixtureOptions options;
        options.languages = c.languages;
        ProgramFixture folder(options);
        // The vectors belong to the test object and not to the case, so the 4 of the first case
        // would otherwise still stand before the 5 of the second.
        codes.clear();
        auto lang = Make(folder);
        int32_t language = 1;
        EXPECT_FALSE(lang->LoadLanguages(language)) << c.what;
        EXPECT_EQ(codes, std::vector<int32_t>{c.code}) << c.what;
    }
}

TEST_F(LangTest, TablesOfAnotherPasswordAreNotListed) {
    ProgramFixtureOptions options;
    options.languages = {};
    ProgramFixture folder(options);
    // This table has a header, a name and a text, but its lock is not one the fixture made. It is
    // passed over rather than reported as damaged: the code is 4, as for a folder without tables,
    // and not 5.
    folder.folder().WriteFile(L"Locales\\other.lang",
                              "@VELTRANE-LANGUAGE=1\n@NAME=Other\n@LOCK=0123456789abcdef:" + std::string(64, 'a') +
                                  "\nTEXT_X=x\n");
    auto lang = Make(folder);
    int32_t language = 1;
    EXPECT_FALSE(lang->LoadLanguages(language));
    EXPECT_EQ(codes, std::vector<int32_t>{4});
}

TEST_F(LangTest, TextPieces) {
    ProgramFixture folder;
    auto lang = Make(folder);
    int32_t language = 1;
    ASSERT_TRUE(lang->LoadLanguages(language));
    // Pieces count from 0. A piece past the end, a negative piece and an unknown key all give an
    // empty text, so a caller cannot tell these cases apart.
    const struct {
        const wchar_t* key;
        int32_t piece;
        const wchar_t* text;
    } cases[] = {
        {L"TDESC_LANGUAGE_SET_OK", 0, L"Done"},  {L"TDESC_LANGUAGE_SET_OK", 1, L"Language set"},
        {L"TDESC_LANGUAGE_SET_OK", 2, L""},      {L"TDESC_LANGUAGE_SET_OK", -1, L""},
        {L"TEXT_SETTINGS", 0, L"English settings"}, {L"TEXT_SETTINGS", 1, L""},
        {L"NO_SUCH_KEY", 0, L""},
    };
    for (const auto& c : cases) EXPECT_EQ(lang->GetTextPart(c.key, c.piece), c.text) << c.key << " " << c.piece;
}

TEST_F(LangTest, LanguageListInStoreOrder) {
    ProgramFixture folder;
    auto lang = Make(folder);
    int32_t language = 1;
    ASSERT_TRUE(lang->LoadLanguages(language));
    RecordingList list;
    // Without clearing first, the result would hold four items with this one in front.
    list.items = {L"stale"};
    lang->FillLanguageList(list);
    EXPECT_EQ(list.clears, 1);
    EXPECT_EQ(list.items, (std::vector<std::wstring>{L"English", L"Deutsch", L"Francais"}));
    EXPECT_EQ(lang->GetLanguageName(3), L"Francais");
}

TEST_F(LangTest, ChangeConfirmsInThePreviousLanguageAndStoresTheChoice) {
    ProgramFixture folder;
    auto lang = Make(folder);
    int32_t language = 1;
    ASSERT_TRUE(lang->LoadLanguages(language));
    answers = {1};
    // The box carries pieces 0 and 1 of the English text as its title and text, although language
    // 3 is the one chosen.
    EXPECT_TRUE(lang->ChangeLanguage(3, nullptr, language));
    EXPECT_EQ(language, 3);
    EXPECT_EQ(written, std::vector<int32_t>{3});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, L"Done");
    EXPECT_EQ(shown[0].text, L"Language set");
    EXPECT_EQ(shown[0].color, 0xFF00u);
    EXPECT_EQ(shown[0].button1, L"OK");
    EXPECT_EQ(shown[0].button2, L"");
    // Direct lookups see the new language at once; the page cache waits for LoadTexts.
    EXPECT_EQ(lang->GetText(L"MAIN_WINDOW_TITLE"), L"Veltrane FR");
    EXPECT_EQ(lang->LangText(L"TEXT_SETTINGS"), L"English settings");
    lang->LoadTexts();
    EXPECT_EQ(lang->LangText(L"TEXT_SETTINGS"), L"Francais settings");
}

TEST_F(LangTest, RefusedChangeIsOfferedAgainUntilDeclined) {
    ProgramFixture folder;
    auto lang = Make(folder);
    int32_t language = 2;
    ASSERT_TRUE(lang->LoadLanguages(language));
    answers = {1, 1, 2};  // retry, retry, give up
    // Number 9 is not among the three languages. Each answer 1 leads to another attempt and so
    // another box, and the 2 ends it: three answers, three boxes.
    EXPECT_FALSE(lang->ChangeLanguage(9, nullptr, language));
    EXPECT_EQ(language, 2);
    EXPECT_TRUE(written.empty());
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].title, L"Failed");
    EXPECT_EQ(shown[0].text, L"Try again?");
    EXPECT_EQ(shown[0].color, 0x80FFFFu);
    EXPECT_EQ(shown[0].button1, L"Yes");
    EXPECT_EQ(shown[0].button2, L"No");
    EXPECT_EQ(shown[0].button3, L"");
    EXPECT_EQ(lang->GetText(L"MAIN_WINDOW_TITLE"), L"Veltrane DE");  // the previous table stays
}

TEST_F(LangTest, ReleasedStoreAnswersNothing) {
    ProgramFixture folder;
    auto lang = Make(folder);
    int32_t language = 1;
    ASSERT_TRUE(lang->LoadLanguages(language));
    // The object can still be called after the release: lookups give an empty text and a change
    // fails.
    lang->ReleaseLanguageObject();
    EXPECT_EQ(lang->GetText(L"MAIN_WINDOW_TITLE"), L"");
    EXPECT_FALSE(lang->ChangeLanguage(2, nullptr, language));
}

}  // namespace
