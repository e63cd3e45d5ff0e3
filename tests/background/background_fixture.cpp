/*
 * Builds the throwaway folders the background tests run in, and the waits and process helpers they
 * use on what gets started there. The program folder's constructor lays out the engine file and
 * both databases, so a test can start work in it at once. Started engines are then found again
 * through marker files in that same folder, whose names give the process ids that ProcessRunning
 * and KillProcess take.
 */
#include "tests/background/background_fixture.h"

#include "outside/dbaccess/connection.h"
#include "outside/dbaccess/schema.h"
#include "tests/support/child_process.h"
#include "tests/support/program_folder.h"

#include <gtest/gtest.h>

namespace veltrane::testing {

std::filesystem::path TestProgramsFolder() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return std::filesystem::path(self).parent_path();
}

BackgroundProgramFolder::BackgroundProgramFolder(bool withDrovask) {
    std::filesystem::copy_file(TestProgramsFolder() / "background_stub_engine.exe", path() / "Engine.dll");
    if (withDrovask) std::filesystem::copy_file(StagedProgramFolder() / "Drovask.exe", path() / "Drovask.exe");
    auto config = db::Connection::Create(path() / db::schema::kConfigFile, db::schema::kConfigPassword,
                                         db::JournalMode::Rollback);
    // ASSERT_TRUE cannot be used in a constructor, so a failed database is reported here and
    // construction goes on.
    EXPECT_TRUE(config && config->ExecuteScript(db::schema::kConfigTables));
    auto threats = db::Connection::Create(path() / db::schema::kThreatFile, db::schema::kThreatPassword,
                                          db::JournalMode::Rollback);
    EXPECT_TRUE(threats && threats->ExecuteScript(db::schema::kThreatTables));
}

std::set<DWORD> BackgroundProgramFolder::EngineMarks(int driveCode) const {
    std::set<DWORD> ids;
    const std::string prefix = "engine-" + std::to_string(driveCode) + "-";
    for (const auto& entry : std::filesystem::directory_iterator(path())) {
        const std::string name = entry.path().filename().string();
        // "engine-97-4120.started" gives 4120 for code 97, as stoul stops at the dot. The hyphen
        // closing the prefix keeps code 9 from matching 97.
        if (name.rfind(prefix, 0) == 0 && entry.path().extension() == ".started")
            ids.insert(static_cast<DWORD>(std::stoul(name.substr(prefix.size()))));
    }
    return ids;
}

background::SettingReader SettingTableReader(SettingValues values) {
    return [values = std::move(values)](const wchar_t* name) -> std::optional<int32_t> {
        const auto found = values->find(name);
        if (found == values->end()) return std::nullopt;
        return found->second;
    };
}

PrivateWindowsFolder::PrivateWindowsFolder() {
    std::filesystem::create_directories(path() / "Temp");
    std::filesystem::create_directories(etc());
}

bool WaitWhilePumping(const std::function<bool()>& condition, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!condition()) {
        // The unsigned difference stays right when the tick count wraps to zero. The condition is
        // asked once more, as it may have come true during the last pump.
        if (GetTickCount() - start >= timeoutMs) return condition();
        PumpMessagesFor(20);
    }
    return true;
}

bool ProcessRunning(DWORD processId) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (!process) return false;
    // An ended process can still be opened while someone holds a handle to it, so only the
    // unsignalled wait proves that it runs.
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

void KillProcess(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId);
    if (!process) return;
    TerminateProcess(process, 0);
    // TerminateProcess returns before the process is gone, so up to five seconds are given for its
    // end.
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
}

}  // namespace veltrane::testing
