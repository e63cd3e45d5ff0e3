// A private program folder for the main program's tests: "config.sys" with
// the PROGCONFIG rows, an empty "trtexp.sys", language tables under
// "Locales", and a stand-in for the background process that notes how it
// was started.
#pragma once

#include "tests/support/temp_folder.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace veltrane::testing {

struct TestLanguage {
    std::wstring name;
    std::vector<std::pair<std::string, std::string>> texts;  // key, UTF-8 text
};

std::map<std::wstring, std::wstring> DefaultConfigRows();
// English, Deutsch and Francais, each with a few texts of its own.
std::vector<TestLanguage> DefaultLanguages();

struct ProgramFixtureOptions {
    std::map<std::wstring, std::wstring> configRows = DefaultConfigRows();
    bool configDatabase = true;
    bool threatDatabase = true;
    bool backgroundProgram = true;
    std::vector<TestLanguage> languages = DefaultLanguages();
};

class ProgramFixture {
public:
    explicit ProgramFixture(const ProgramFixtureOptions& options = {});

    const std::filesystem::path& path() const { return folder_.path(); }
    std::wstring wpath() const { return folder_.wpath(); }
    const TempFolder& folder() const { return folder_; }
    // Copies a program of the test folder (or the staged program folder) in.
    void AddProgram(const std::filesystem::path& from, const wchar_t* name) const;
    // The argument the background stand-in was started with; waits a while
    // for it, empty when it was never started.
    std::string BackgroundArguments(int waitMs = 5000) const;

private:
    TempFolder folder_;
};

// The folder of the running test program.
std::filesystem::path TestBinFolder();

// The program folder that tests/appcore/run-with-explorer-entry installed
// with its Explorer entry, as the Windows side sees it (drive Z: is the
// Linux root); empty when the test was not run through it.
std::filesystem::path InstallFolder();

// Puts the stand-in program (it notes how it was started and ends) in the
// place of an installed program.
void ReplaceWithStandIn(const std::filesystem::path& program);

}  // namespace veltrane::testing
