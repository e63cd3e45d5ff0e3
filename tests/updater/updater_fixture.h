// A whole run of Update.exe in a private program folder (databases, Zelvor,
// stand-ins for the background process and an engine) against the local
// update server, with every pause shortened to nothing and every Status
// written noted in a file.
#pragma once

#include "tests/support/program_folder.h"
#include "tests/support/settings_key.h"
#include "tests/support/temp_folder.h"
#include "tests/updater/test_server.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::testing {

struct Versions {
    std::optional<int32_t> progVar = 2;
    std::optional<int32_t> dbVar = 0;
    std::optional<int32_t> updateMode = 1;
};

class UpdaterFixture : public ::testing::Test {
protected:
    UpdaterFixture();
    ~UpdaterFixture() override;

    void SetVersions(const Versions& versions) const;
    // Runs Update.exe with the arguments and waits for it to end.
    void RunUpdater(const std::wstring& arguments) const;
    // The same, giving its exit code (none when it did not end).
    std::optional<DWORD> RunUpdaterForExitCode(const std::wstring& arguments) const;
    std::vector<int> StatusSequence() const;

    std::optional<int32_t> ReadValue(const wchar_t* key, const wchar_t* name) const;
    std::optional<int32_t> UpdateValue(const wchar_t* name) const;
    std::optional<int32_t> VersionValue(const wchar_t* name) const;

    // SIGNATURE -> "HLEN|NAME" of every VIRSIGS row of the installed database.
    std::map<std::string, std::string> SignatureRows() const;
    std::string ConfigRow(const wchar_t* id) const;
    std::string PatternFile() const;
    std::filesystem::path WorkFolder() const;

    // Starts a stand-in under that name in the program folder.
    void StartStandIn(const wchar_t* name) const;
    // The command lines a stand-in of the program folder was started with.
    std::vector<std::string> StandInStarts(const wchar_t* name) const;
    // The same, once there are at least count of them (or after a while).
    std::vector<std::string> WaitForStandInStarts(const wchar_t* name, size_t count) const;
    bool StandInRunning(const wchar_t* name) const;

    TestServer server_;
    TempFolder windows_;
    WindowsFolderOverride windowsOverride_{windows_.path()};
    ProgramFolder program_{L"config.sys", L"System", L"Libraries", L"Update.exe"};
    SettingsKey settings_;
    TempFolder scratch_;
};

}  // namespace veltrane::testing
