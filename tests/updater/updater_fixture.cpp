/*
 * Gives a test a registry, an environment and a local server of its own making, runs Update.exe as
 * a child process and reads back what it left. The constructor points the updater at server_ and
 * at a status log in scratch_; a test then sets the installed versions, runs the updater and
 * compares the log, the stores and the registry values. The log outlives a run, so a test that
 * runs the updater twice deletes it in between to see the second sequence alone. The registry
 * values belong to the whole machine, so two of these tests must not run at the same time.
 */
#include "tests/updater/updater_fixture.h"

#include "suite/processes/program_processes.h"
#include "outside/dbaccess/db_access.h"
#include "outside/dbaccess/schema.h"
#include "outside/dbaccess/sql_text.h"
#include "outside/regaccess/reg_access.h"
#include "tests/support/child_process.h"

#include <sstream>

namespace veltrane::testing {

namespace {

constexpr wchar_t kVersionsKey[] = L"SOFTWARE\\Veltrane";
constexpr wchar_t kUpdateKey[] = L"SOFTWARE\\Veltrane\\Update";

std::filesystem::path TestBin() {
    wchar_t self[MAX_PATH * 2];
    GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
    return std::filesystem::path(self).parent_path();
}

// Removes the whole Update subkey but just the two version values of its parent, so whatever else
// stands there stays. Results are ignored because on a first run there may be nothing to delete.
void ClearUpdaterValues() {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kUpdateKey);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kVersionsKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueW(key, L"ProgVar");
        RegDeleteValueW(key, L"DBVar");
        RegCloseKey(key);
    }
}

}  // namespace

// Clearing comes first: it would otherwise take ServerHost and ServerPort away again, as both live
// under the deleted subkey.
UpdaterFixture::UpdaterFixture() {
    ClearUpdaterValues();
    const RegAccess registry;
    registry.WriteText(kHiveLocalMachine, kUpdateKey, L"ServerHost", L"127.0.0.1");
    registry.WriteLong(kHiveLocalMachine, kUpdateKey, L"ServerPort", server_.port());
    SetEnvironmentVariableW(L"VELTRANE_UPDATE_WAIT_SCALE", L"0");
    SetEnvironmentVariableW(L"VELTRANE_UPDATE_STATUS_LOG", (scratch_.path() / L"status.log").wstring().c_str());
    server_.Control({});
    server_.DefaultUpdateText();
    server_.ForgetRequests();
}

UpdaterFixture::~UpdaterFixture() {
    for (const wchar_t* name : {L"Drovask.exe", L"Engine.dll"}) app::EndProgramProcesses(program_.path().wstring(), name, 5000);
    ClearUpdaterValues();
    SetEnvironmentVariableW(L"VELTRANE_UPDATE_WAIT_SCALE", nullptr);
    SetEnvironmentVariableW(L"VELTRANE_UPDATE_STATUS_LOG", nullptr);
}

// An empty optional leaves the value as it is and does not delete it. Fields not named keep the
// defaults of Versions: {.dbVar = 5} also writes ProgVar 2 and UpdateMode 1.
void UpdaterFixture::SetVersions(const Versions& versions) const {
    const RegAccess registry;
    if (versions.progVar) registry.WriteLong(kHiveLocalMachine, kVersionsKey, L"ProgVar", *versions.progVar);
    if (versions.dbVar) registry.WriteLong(kHiveLocalMachine, kVersionsKey, L"DBVar", *versions.dbVar);
    if (versions.updateMode) settings_.SetDword(L"UpdateMode", static_cast<DWORD>(*versions.updateMode));
}

void UpdaterFixture::RunUpdater(const std::wstring& arguments) const {
    // A failed ASSERT leaves just this function; the calling test goes on to its own checks.
    ASSERT_TRUE(RunUpdaterForExitCode(arguments).has_value()) << "the updater did not end";
}

std::optional<DWORD> UpdaterFixture::RunUpdaterForExitCode(const std::wstring& arguments) const {
    ChildProcess updater(program_ / L"Update.exe", arguments, program_.path());
    EXPECT_TRUE(updater.started());
    return updater.started() ? updater.WaitForExit(120000) : std::nullopt;
}

std::vector<int> UpdaterFixture::StatusSequence() const {
    std::vector<int> sequence;
    std::istringstream lines(ReadWholeFile(scratch_.path() / L"status.log"));
    // std::stoi stops at the first character that is no digit, so "31\r" gives 31.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line != "\r") sequence.push_back(std::stoi(line));
    return sequence;
}

std::optional<int32_t> UpdaterFixture::ReadValue(const wchar_t* key, const wchar_t* name) const {
    return RegAccess().ReadLong(kHiveLocalMachine, key, name);
}
std::optional<int32_t> UpdaterFixture::UpdateValue(const wchar_t* name) const { return ReadValue(kUpdateKey, name); }
std::optional<int32_t> UpdaterFixture::VersionValue(const wchar_t* name) const {
    return ReadValue(kVersionsKey, name);
}

std::map<std::string, std::string> UpdaterFixture::SignatureRows() const {
    std::map<std::string, std::string> rows;
    db::DbAccess database;
    EXPECT_TRUE(database.Open((program_ / L"System" / L"sigexf.db").wstring(), db::schema::kSignaturePassword,
                              db::Access::ReadOnly));
    // An empty map after a failed open; the EXPECT above has already marked the test as failed.
    if (!database.IsLoaded()) return rows;
    auto set = database.connection()->Select("SELECT SIGNATURE,HLEN,NAME FROM VIRSIGS");
    if (!set) return rows;
    for (const auto& row : set->rows())
        rows[db::ValueText(row[0])] = db::ValueText(row[1]) + "|" + db::ValueText(row[2]);
    return rows;
}

std::string UpdaterFixture::ConfigRow(const wchar_t* id) const {
    db::DbAccess config;
    EXPECT_TRUE(config.Open((program_ / L"config.sys").wstring(), db::schema::kConfigPassword, db::Access::ReadOnly));
    const auto value = config.ReadRecordInDirect(L"PROGCONFIG", L"ConfigData", db::SqlEquals(L"ConfigID", id),
                                                 L"ConfigData");
    // "<error>" keeps a record that could not be read apart from one that is empty.
    return value ? db::ToUtf8(*value) : std::string("<error>");
}

std::string UpdaterFixture::PatternFile() const { return ReadWholeFile(program_ / L"System" / L"bytexf.db"); }

std::filesystem::path UpdaterFixture::WorkFolder() const {
    return windows_.path() / L"Temp" / L"__qo_system_tmpuse_c";
}

void UpdaterFixture::StartStandIn(const wchar_t* name) const {
    const auto target = program_ / name;
    // Copied at the first start under this name; later starts use the same file.
    if (!std::filesystem::exists(target)) std::filesystem::copy_file(TestBin() / L"updater_standin.exe", target);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // Counted before the start, so that the loop below waits for this start's note and not for an
    // earlier one. It gives up after 200 × 25 ms, five seconds.
    const size_t startsBefore = StandInStarts(name).size();
    std::wstring commandLine = L"\"" + target.wstring() + L"\" -test";
    ASSERT_TRUE(CreateProcessTwice(target.wstring().c_str(), commandLine, FALSE, 0, nullptr, startup, info));
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    // Running once its note is written.
    for (int i = 0; i < 200 && StandInStarts(name).size() == startsBefore; ++i) Sleep(25);
}

std::vector<std::string> UpdaterFixture::StandInStarts(const wchar_t* name) const {
    std::vector<std::string> starts;
    std::istringstream lines(ReadWholeFile(program_ / (std::wstring(name) + L".started")));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) starts.push_back(line);
    }
    return starts;
}

// Polls for up to 400 × 25 ms, ten seconds, then returns what there is. The result can be shorter
// or longer than count, so callers check its size.
std::vector<std::string> UpdaterFixture::WaitForStandInStarts(const wchar_t* name, size_t count) const {
    // A started program writes its note a moment after its starter returns.
    for (int i = 0; i < 400; ++i) {
        auto starts = StandInStarts(name);
        if (starts.size() >= count) return starts;
        Sleep(25);
    }
    return StandInStarts(name);
}

bool UpdaterFixture::StandInRunning(const wchar_t* name) const {
    return !app::FindProgramProcesses(program_.path().wstring(), name).empty();
}

}  // namespace veltrane::testing
