/*
 * Builds private program folders for tests and locates the test and install folders. The
 * ProgramFixture constructor writes the two databases, copies in the helper program as the
 * background process and writes one table per language, each part steered by the options. The
 * helper leaves a note in that folder, which BackgroundArguments polls for. ReplaceWithStandIn
 * puts the same helper into an installed folder instead.
 */
#include "tests/appcore/program_fixture.h"

#include "outside/dbaccess/connection.h"
#include "outside/dbaccess/schema.h"
#include "outside/dbaccess/sql_text.h"
#include "outside/langstore/table_lock.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace veltrane::testing {

namespace {

// A failed ASSERT_TRUE returns from this function only: the test is marked as failed, but the
// fixture's constructor goes on with its next step.
void WriteConfigDatabase(const std::filesystem::path& file, const std::map<std::wstring, std::wstring>& rows) {
    auto db = db::Connection::Create(file, db::schema::kConfigPassword, db::JournalMode::Rollback);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->ExecuteScript(db::schema::kConfigTables));
    for (const auto& [id, data] : rows)
        ASSERT_TRUE(db->Execute(db::ToUtf8(L"INSERT INTO PROGCONFIG(ConfigID,ConfigData) VALUES(" +
                                           db::SqlQuote(id) + L"," + db::SqlQuote(data) + L");")));
}

void WriteThreatDatabase(const std::filesystem::path& file) {
    auto db = db::Connection::Create(file, db::schema::kThreatPassword, db::JournalMode::Rollback);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->ExecuteScript(db::schema::kThreatTables));
}

std::string LanguageFile(const TestLanguage& language) {
    // Each wide character is cut to one byte, so a language name has to be plain ASCII.
    std::string name(language.name.begin(), language.name.end());
    std::string text = "@VELTRANE-LANGUAGE=1\n@NAME=" + name + "\n@LOCK=" +
                       langstore::MakeTableLock(L"KWDtong", "0123456789abcdef") + "\n";
    for (const auto& [key, value] : language.texts) text += key + "=" + value + "\n";
    return text;
}

}  // namespace

std::filesystem::path TestBinFolder() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return std::filesystem::path(self).parent_path();
}

std::filesystem::path InstallFolder() {
    const char* linux = std::getenv("VELTRANE_EXPLORER_INSTALL");
    // A variable that is set but empty counts as not set.
    if (!linux || !*linux) return {};
    std::wstring path = L"Z:";
    // For example, "/opt/app" becomes "Z:\opt\app".
    for (const char* c = linux; *c; ++c) path += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    return path;
}

void ReplaceWithStandIn(const std::filesystem::path& program) {
    // copy_file without an overwrite option throws when the target exists, so the old program goes
    // first. Removing a file that is not there is no error.
    std::filesystem::remove(program);
    std::filesystem::copy_file(TestBinFolder() / L"appcore_exec_helper.exe", program);
}

std::map<std::wstring, std::wstring> DefaultConfigRows() {
    return {
        {L"CONFIG_DATABASE_VALIDATE", L"ConfigDB"},
        {L"PROGRAM_VERSION", L"210"},
        {L"PROGRAM_VERSTR", L"2.1.0"},
        {L"ENGINE_VERSION", L"57"},
        {L"ENGINE_VERSTR", L"5.7"},
        {L"DATABASE_VERSION", L"3"},
        {L"DATABASE_VERSTR", L"0.0.3"},
        {L"PROGRAM_NAME", L"Veltrane"},
        {L"PROGRAM_DESC", L"Malware protection"},
        {L"COMPANY_NAME", L"Veltrane Labs"},
        {L"PROGRAM_PE_EXTENSIONS", L"0.exe***0.dll***"},
        {L"LAST_SCAN", L""},
        {L"LAST_UPDATE", L""},
    };
}

// The title, the help folder, the settings text and the welcome text differ per language, so a
// test can tell which table was loaded; the button and result texts are the same in each.
std::vector<TestLanguage> DefaultLanguages() {
    auto language = [](const char* name, const char* title, const char* help) {
        TestLanguage l;
        l.name = std::wstring(name, name + std::strlen(name));
        l.texts = {{"MAIN_WINDOW_TITLE", title},
                   {"HELP_DIRECTORY", help},
                   {"TEXT_SETTINGS", std::string(name) + " settings"},
                   {"TDESC_WELCOME_PAGE", std::string(name) + " welcome<#>body<#>tail"},
                   {"TDESC_LANGUAGE_SET_OK", "Done<#>Language set"},
                   {"TDESC_LANGUAGE_SET_FAILED", "Failed<#>Try again?"},
                   {"BUTTON_OK", "OK"},
                   {"BUTTON_YES_LANG", "Yes"},
                   {"BUTTON_NO_LANG", "No"}};
        return l;
    };
    return {language("English", "Veltrane", "en"), language("Deutsch", "Veltrane DE", "de"),
            language("Francais", "Veltrane FR", "fr")};
}

ProgramFixture::ProgramFixture(const ProgramFixtureOptions& options) {
    if (options.configDatabase) WriteConfigDatabase(path() / L"config.sys", options.configRows);
    if (options.threatDatabase) WriteThreatDatabase(path() / L"trtexp.sys");
    if (options.backgroundProgram) AddProgram(TestBinFolder() / L"appcore_exec_helper.exe", L"Drovask.exe");
    std::filesystem::create_directories(path() / L"Locales");
    // Files are numbered from 1 in the order of the list: with the defaults, lang1.lang is
    // English, lang2.lang Deutsch and lang3.lang Francais.
    int n = 0;
    for (const auto& language : options.languages)
        folder_.WriteFile(std::filesystem::path(L"Locales") / (L"lang" + std::to_wstring(++n) + L".lang"),
                          LanguageFile(language));
}

void ProgramFixture::AddProgram(const std::filesystem::path& from, const wchar_t* name) const {
    std::filesystem::copy_file(from, path() / name, std::filesystem::copy_options::overwrite_existing);
}

std::string ProgramFixture::BackgroundArguments(int waitMs) const {
    const auto note = path() / L"background-arguments.txt";
    // The note is read before the time is checked, so a wait of 0 still reads it once. The default
    // of 5000 allows 200 sleeps of 25 ms; only the sleeps are counted, not the time spent reading.
    for (int waited = 0;; waited += 25) {
        const std::string text = ReadWholeFile(note);
        if (!text.empty() || waited >= waitMs) return text;
        Sleep(25);
    }
}

}  // namespace veltrane::testing
