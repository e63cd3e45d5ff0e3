// Two processes write the threat database at the same moment, as the
// real-time engines of two drives do: no row may be lost to a busy database,
// and a path written by both ends with exactly one row.
#include "outside/dbaccess/schema.h"
#include "tests/dbaccess/database_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace veltrane;
using namespace veltrane::testing;

namespace {

// The writer program is looked for in the folder of the running test program, so the current
// directory does not matter.
std::filesystem::path HelperProgram() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return std::filesystem::path(self).parent_path() / L"dbaccess_queue_writer.exe";
}

TEST(ConcurrentWriters, TwoProcessesLoseNoRow) {
    constexpr int kRows = 600;
    TempFolder folder;
    const auto file = folder.path() / L"trtexp.sys";
    {
        // The returned connection is a temporary and closes at the end of the statement, before
        // the writers start.
        MakeDatabase(file, db::schema::kThreatPassword, db::schema::kThreatTables, db::JournalMode::Wal);
    }
    // The process id keeps test runs at the same time from releasing each other's writers.
    const std::wstring eventName = L"Local\\VeltraneQueueWriters" + std::to_wstring(GetCurrentProcessId());
    // A manual-reset event stays set after SetEvent, so it releases both writers, even one that
    // reaches its wait late. An auto-reset event would let a single one through.
    HANDLE start = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
    ASSERT_TRUE(start);
    const std::wstring common = L"\"" + file.wstring() + L"\" ";
    ChildProcess first(HelperProgram(), common + L"A " + std::to_wstring(kRows) + L" " + eventName);
    ChildProcess second(HelperProgram(), common + L"B " + std::to_wstring(kRows) + L" " + eventName);
    ASSERT_TRUE(first.started() && second.started());
    SetEvent(start);
    const auto firstExit = first.WaitForExit(120000);
    const auto secondExit = second.WaitForExit(120000);
    // The writers find the event by name, so the handle is kept open until both waits are over.
    CloseHandle(start);
    EXPECT_EQ(firstExit, 0u);
    EXPECT_EQ(secondExit, 0u);

    auto check = db::Connection::Open(file, db::schema::kThreatPassword, db::Access::ReadOnly);
    ASSERT_TRUE(check);
    // With kRows at 600, 300 rows are expected under each writer's own folder and 300 under the
    // shared one, 900 together. The last query looks for paths that have more than one row.
    EXPECT_EQ(CountRows(*check, "SELECT COUNT(*) FROM MALQUEUE WHERE MALPATH LIKE 'C:\\own\\A\\%';"), kRows / 2);
    EXPECT_EQ(CountRows(*check, "SELECT COUNT(*) FROM MALQUEUE WHERE MALPATH LIKE 'C:\\own\\B\\%';"), kRows / 2);
    EXPECT_EQ(CountRows(*check, "SELECT COUNT(*) FROM MALQUEUE WHERE MALPATH LIKE 'C:\\shared\\%';"), kRows / 2);
    EXPECT_EQ(CountRows(*check, "SELECT COUNT(*) FROM (SELECT MALPATH FROM MALQUEUE GROUP BY MALPATH HAVING COUNT(*) > 1);"), 0);
}

}  // namespace
