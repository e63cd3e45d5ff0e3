// The watcher on a spare drive mapped to a temporary folder: files written
// there are reported with their full paths on the watching thread.
#include "outside/rtprotect/rt_protect.h"

#include "libs/comkit/thread_timer.h"
#include "libs/win32/scoped_handles.h"
#include "tests/rtprotect/spare_drive.h"
#include "tests/support/linux_link.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>

using namespace veltrane;
using namespace veltrane::testing;

namespace {

constexpr std::uint32_t kAdded = 1;
constexpr std::uint32_t kModified = 3;
constexpr std::uint32_t kOldName = 4;
constexpr std::uint32_t kNewName = 5;

using Seen = std::map<std::wstring, std::set<std::uint32_t>>;

void WriteBytes(const std::wstring& path, const std::string& bytes) {
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    out << bytes;
}

// Runs one watch: the writer starts on a worker thread once the watch is
// running; the watch ends when `complete` holds or after the time-out.
struct WatchRun {
    bool started = false;
    bool result = false;
    bool timedOut = false;
    DWORD error = 0;  // why the watch failed
    Seen seen;
    std::set<DWORD> reportingThreads;
};

WatchRun Watch(RTProtect& watcher, const std::wstring& root, std::function<void()> writer,
               std::function<bool(const Seen&)> complete, UINT timeoutMs = 60000) {
    WatchRun run;
    watcher.OnActionTaken([&](const std::wstring& path, std::uint32_t action, std::int32_t reserved) {
        EXPECT_EQ(reserved, 0);
        run.seen[path].insert(action);
        run.reportingThreads.insert(GetCurrentThreadId());
        if (complete(run.seen)) watcher.StopWatch();
    });
    std::thread writing;
    comkit::ThreadTimer startWriter;
    comkit::ThreadTimer deadline;
    startWriter.Start(30, [&] {
        startWriter.Stop();
        run.started = true;
        writing = std::thread(std::move(writer));
    });
    deadline.Start(timeoutMs, [&] {
        run.timedOut = true;
        watcher.StopWatch();
    });
    run.result = watcher.StartWatch(root.c_str());
    run.error = watcher.LastError();
    if (writing.joinable()) writing.join();
    return run;
}

std::function<bool(const Seen&)> SeenAll(std::set<std::wstring> paths, std::uint32_t action) {
    return [paths = std::move(paths), action](const Seen& seen) {
        for (const auto& path : paths) {
            auto found = seen.find(path);
            if (found == seen.end() || !found->second.count(action)) return false;
        }
        return true;
    };
}

class RTProtectTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(drive.mapped()) << "no spare drive letter could be mapped"; }
    SpareDrive drive;
};

TEST_F(RTProtectTest, ReportsWrittenFilesWithTheirFullPathsOnTheWatchingThread) {
    const std::wstring root = drive.root();
    RTProtect watcher;
    watcher.SetDriveCode(std::to_wstring(static_cast<int>(towlower(drive.letter()))));
    const std::set<std::wstring> expected{root + L"new.exe", root + L"sub\\deeper\\inner.dll"};
    WatchRun run = Watch(
        watcher, root,
        [root] {
            WriteBytes(root + L"new.exe", "MZ payload");
            std::filesystem::create_directories(std::filesystem::path(root + L"sub\\deeper"));
            WriteBytes(root + L"sub\\deeper\\inner.dll", "MZ inner");
        },
        SeenAll(expected, kModified));
    EXPECT_TRUE(run.result) << "error " << run.error;
    EXPECT_FALSE(run.timedOut);
    for (const auto& path : expected) EXPECT_TRUE(run.seen[path].count(kModified)) << path.c_str();
    EXPECT_TRUE(run.seen[root + L"new.exe"].count(kAdded));
    EXPECT_EQ(run.reportingThreads, std::set<DWORD>{GetCurrentThreadId()});
    EXPECT_EQ(watcher.DriveCode(), std::to_wstring(static_cast<int>(towlower(drive.letter()))));
}

TEST_F(RTProtectTest, ARenamedFileIsReportedUnderItsNewName) {
    const std::wstring root = drive.root();
    WriteBytes(root + L"download.part", "MZ");
    RTProtect watcher;
    WatchRun run = Watch(
        watcher, root, [root] { MoveFileW((root + L"download.part").c_str(), (root + L"download.exe").c_str()); },
        SeenAll({root + L"download.exe"}, kNewName));
    EXPECT_FALSE(run.timedOut);
    EXPECT_TRUE(run.seen[root + L"download.exe"].count(kNewName));
    EXPECT_TRUE(run.seen[root + L"download.part"].count(kOldName));
}

// Folders made by the host with a file in them at once, faster than Wine
// adds its watch to each new folder: the file is reported all the same.
TEST_F(RTProtectTest, AFileInFoldersMadeAtOnceIsReported) {
    const std::wstring root = drive.root();
    const std::wstring host(drive.hostFolder().begin(), drive.hostFolder().end());
    RTProtect watcher;
    WatchRun run = Watch(
        watcher, root,
        [host] {
            const std::wstring folder = host + L"/made/at/once/and/deep/down";
            EXPECT_TRUE(StartLinuxCommand(L"Z:\\bin\\sh -c \"mkdir -p '" + folder + L"' && echo MZ > '" + folder +
                                          L"/inner.dll'\""));
        },
        SeenAll({root + L"made\\at\\once\\and\\deep\\down\\inner.dll"}, kModified), 20000);
    EXPECT_TRUE(run.result) << "error " << run.error;
    EXPECT_FALSE(run.timedOut) << "the file in the new folders was reported";
}

// The burst's files, in a folder of their own that the writer makes (or,
// with an empty folder name, straight in the root).
std::set<std::wstring> BurstNames(const std::wstring& root, int count, const std::wstring& folder = L"burst\\") {
    std::set<std::wstring> names;
    for (int i = 0; i < count; ++i) names.insert(root + folder + L"file" + std::to_wstring(i) + L".bin");
    return names;
}

void WriteBurst(const std::wstring& root, int count, const std::wstring& folder = L"burst\\") {
    if (!folder.empty()) CreateDirectoryW((root + folder).c_str(), nullptr);
    for (int i = 0; i < count; ++i) WriteBytes(root + folder + L"file" + std::to_wstring(i) + L".bin", "burst data");
}

TEST_F(RTProtectTest, EveryFileOfABurstOfTwoThousandIsReported) {
    constexpr int kFiles = 2000;
    const std::wstring root = drive.root();
    const auto expected = BurstNames(root, kFiles);
    RTProtect watcher;
    WatchRun run = Watch(watcher, root, [root] { WriteBurst(root, kFiles); }, SeenAll(expected, kModified));
    EXPECT_TRUE(run.started) << "the writer ran";
    EXPECT_TRUE(run.result) << "the watch ended intact, error " << run.error;
    EXPECT_FALSE(run.timedOut);
    int missing = 0;
    for (const auto& path : expected) missing += run.seen[path].count(kModified) ? 0 : 1;
    EXPECT_EQ(missing, 0);
    RecordProperty("overflows", static_cast<int>(watcher.Overflows()));
}

TEST_F(RTProtectTest, AnOverflowingBufferIsMadeGoodByARescan) {
    constexpr int kFiles = 2000;
    const std::wstring root = drive.root();
    // An old file in a quiet folder that the rescan must not report.
    const std::wstring old = root + L"quiet\\old.txt";
    CreateDirectoryW((root + L"quiet").c_str(), nullptr);
    WriteBytes(old, "old");
    FILETIME longAgo{0x2AC18000, 0x01B0E4F2};  // the year 1990
    for (const std::wstring& path : {old, root + L"quiet"}) {
        HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        SetFileTime(file, &longAgo, &longAgo, &longAgo);
        CloseHandle(file);
    }
    // Straight in the root: a new folder would be walked as it appears,
    // before its files could overflow anything.
    const auto expected = BurstNames(root, kFiles, L"");
    RTProtect watcher(512);  // room for a handful of records only
    // The first report holds the watching thread until the whole burst is
    // written: the changes pile up meanwhile, far more than the next read
    // can take, however fast the watcher would otherwise keep up.
    win32::ScopedHandle written(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_NE(written.get(), nullptr);
    auto seenAll = SeenAll(expected, kModified);
    WatchRun run = Watch(
        watcher, root,
        [root, event = written.get()] {
            WriteBurst(root, kFiles, L"");
            SetEvent(event);
        },
        [&](const Seen& seen) {
            WaitForSingleObject(written.get(), 60000);
            return seenAll(seen);
        });
    EXPECT_FALSE(run.timedOut);
    EXPECT_GT(watcher.Overflows(), 0u);
    int missing = 0;
    for (const auto& path : expected) missing += run.seen[path].count(kModified) ? 0 : 1;
    EXPECT_EQ(missing, 0);
    EXPECT_FALSE(run.seen.count(old));
}

TEST_F(RTProtectTest, WindowMessagesKeepFlowingAndQuitEndsTheWatch) {
    RTProtect watcher;
    int ticks = 0;
    comkit::ThreadTimer timer;
    timer.Start(10, [&] {
        if (++ticks == 5) PostQuitMessage(7);
    });
    EXPECT_TRUE(watcher.StartWatch(drive.root().c_str()));
    EXPECT_EQ(ticks, 5);
    // The quit message is left for the caller's own loop.
    MSG message{};
    EXPECT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 7u);
}

TEST(RTProtectStartTest, AFolderThatCannotBeWatchedFailsAtOnce) {
    RTProtect watcher;
    TempFolder temp;
    EXPECT_FALSE(watcher.StartWatch((temp.wpath() + L"\\missing").c_str()));
    EXPECT_FALSE(watcher.Watching());
    EXPECT_TRUE(watcher.LastError() == ERROR_FILE_NOT_FOUND || watcher.LastError() == ERROR_PATH_NOT_FOUND)
        << watcher.LastError();
}

TEST(RTProtectStartTest, StopBeforeStartEndsTheWatchAtOnceAndOnlyOnce) {
    TempFolder temp;
    RTProtect watcher;
    EXPECT_TRUE(watcher.StopWatch());
    EXPECT_TRUE(watcher.StartWatch(temp.wpath().c_str())) << "error " << watcher.LastError();
    // The stop was used up: the next watch runs until it is stopped again.
    comkit::ThreadTimer stopper;
    bool stopped = false;
    stopper.Start(50, [&] {
        stopper.Stop();
        stopped = true;
        watcher.StopWatch();
    });
    EXPECT_TRUE(watcher.StartWatch(temp.wpath().c_str()));
    EXPECT_TRUE(stopped);
}

}  // namespace
