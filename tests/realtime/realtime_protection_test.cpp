// Real-time protection of one drive: collecting what the watcher reports
// and scanning it once a second, on the engine's one thread.
#include "engine/realtime/realtime_protection.h"

#include "libs/comkit/thread_timer.h"
#include "suite/files/engine_work_folders.h"
#include "tests/rtprotect/spare_drive.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <thread>

using namespace veltrane::engine::realtime;
using namespace veltrane::testing;
using veltrane::files::EngineWorkFolders;

namespace {

// The action numbers of ReadDirectoryChangesW: 1 added, 3 modified, 5 the new name of a rename.
// The tests also pass 2, removed, and 4, the old name, as plain numbers.
constexpr std::uint32_t kAdded = 1;
constexpr std::uint32_t kModified = 3;
constexpr std::uint32_t kNewName = 5;

// Creates missing parent folders first. An existing file is replaced, and the stream is closed on
// return, so the file is complete when the caller goes on.
void WriteBytes(const std::wstring& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    out << bytes;
}

// Collecting and scanning driven by hand, as the watcher and the timer would.
class RealtimeCollectTest : public ::testing::Test {
protected:
    // The callback stands in for the scanner: it notes each path, and its result tells the
    // protection whether the file was detected. Here any path containing "evil" is.
    RealtimeCollectTest()
        : protection(IgnoredFolders(), [this](const std::wstring& path) {
              scanned.push_back(path);
              return path.find(L"evil") != std::wstring::npos;
          }) {}

    // Called while protection is being constructed, so it may use only members declared before it.
    std::vector<std::wstring> IgnoredFolders() const {
        auto folders = EngineWorkFolders(windows.wpath());
        folders.push_back(install.wpath() + L"\\Quarantine");
        return folders;
    }
    std::wstring File(const wchar_t* name, const std::string& bytes = "MZ") const {
        const std::wstring path = temp.wpath() + L"\\" + name;
        WriteBytes(path, bytes);
        return path;
    }

    // The order matters: the folders and the scanned list come before protection, whose
    // construction reads the folder paths and whose callback writes to the list. They are also
    // destroyed after it.
    TempFolder temp, windows, install;
    std::vector<std::wstring> scanned;
    RealtimeProtection protection;
};

// Reports of one path are merged while it waits, even when their actions differ. The second pass
// finds nothing, because the first has emptied the list.
TEST_F(RealtimeCollectTest, AFileReportedThreeTimesIsScannedOnceAtTheNextTick) {
    const std::wstring file = File(L"setup.exe");
    protection.OnActionTaken(file, kModified, 0);
    protection.OnActionTaken(file, kModified, 0);
    protection.OnActionTaken(file, kNewName, 0);
    protection.ScanFileList();
    EXPECT_EQ(scanned, std::vector<std::wstring>{file});
    protection.ScanFileList();
    EXPECT_EQ(scanned.size(), 1u);
}

TEST_F(RealtimeCollectTest, OnlyModifiedOrRenamedFilesAreCollected) {
    // The file exists, so for the first three reports only the action can be the reason for
    // leaving it out.
    const std::wstring file = File(L"a.exe");
    protection.OnActionTaken(file, kAdded, 0);
    protection.OnActionTaken(file, 2, 0);
    protection.OnActionTaken(file, 4, 0);
    protection.OnActionTaken(temp.wpath(), kModified, 0);  // a folder
    // This file was never created: a modified path must exist as a file at the moment it is
    // reported.
    protection.OnActionTaken(temp.wpath() + L"\\gone.exe", kModified, 0);
    EXPECT_EQ(protection.PendingCount(), 0u);
}

TEST_F(RealtimeCollectTest, FilesOfTheWorkFoldersAndTheQuarantineAreNeverCollected) {
    for (const std::wstring& path : {windows.wpath() + L"\\Temp\\___avtemparch077\\member.exe",
                                     windows.wpath() + L"\\Temp\\___avtemparch01767\\member.exe",
                                     install.wpath() + L"\\Quarantine\\held.bin"}) {
        // The files are really written, so that being missing cannot be why they are not
        // collected.
        WriteBytes(path, "MZ");
        protection.OnActionTaken(path, kModified, 0);
    }
    EXPECT_EQ(protection.PendingCount(), 0u);
    // A folder that only resembles a work folder is watched like any other.
    const std::wstring lookalike = windows.wpath() + L"\\Temp\\___avtemparch077.old\\member.exe";
    // The name goes on after the work folder's own name, so comparing only the beginning of the
    // path would leave this file unscanned.
    WriteBytes(lookalike, "MZ");
    protection.OnActionTaken(lookalike, kModified, 0);
    EXPECT_EQ(protection.PendingCount(), 1u);
}

TEST_F(RealtimeCollectTest, AFileDeletedBeforeTheTickIsDroppedSilently) {
    const std::wstring gone = File(L"gone.exe");
    const std::wstring kept = File(L"kept.exe");
    protection.OnActionTaken(gone, kModified, 0);
    protection.OnActionTaken(kept, kModified, 0);
    // Deleted after being collected, so this is met by the pass and not by the check at the
    // report. The other file must still get its turn.
    DeleteFileW(gone.c_str());
    protection.ScanFileList();
    EXPECT_EQ(scanned, std::vector<std::wstring>{kept});
}

// Detected paths are remembered across passes and compared whole. The neighbour "evil.exe.txt"
// starts with the detected path and is still scanned.
TEST_F(RealtimeCollectTest, ADetectedFileIsNotScannedAgainButItsNeighboursAre) {
    const std::wstring evil = File(L"evil.exe");
    const std::wstring longer = File(L"evil.exe.txt");
    protection.OnActionTaken(evil, kModified, 0);
    protection.ScanFileList();
    ASSERT_EQ(scanned, std::vector<std::wstring>{evil});

    // Modified again, and a file whose name begins with the detected path.
    protection.OnActionTaken(evil, kModified, 0);
    protection.OnActionTaken(longer, kModified, 0);
    protection.ScanFileList();
    // The first entry comes from the earlier pass, so the second pass has added only the
    // neighbour.
    EXPECT_EQ(scanned, (std::vector<std::wstring>{evil, longer}));
}

// The same rule for files still waiting: "tool.exe2" must not be taken for a repeat of "tool.exe".
// The result also shows that they are scanned in the order reported.
TEST_F(RealtimeCollectTest, APathThatIsAPrefixOfAnotherDoesNotHideIt) {
    const std::wstring shorter = File(L"tool.exe");
    const std::wstring longer = File(L"tool.exe2");
    protection.OnActionTaken(shorter, kModified, 0);
    protection.OnActionTaken(longer, kModified, 0);
    protection.ScanFileList();
    EXPECT_EQ(scanned, (std::vector<std::wstring>{shorter, longer}));
}

// The whole road on a spare drive: the watcher reports, the timer scans.
TEST(RealtimeDriveTest, WrittenFilesAreScannedOnTheEnginesThreadExceptWorkFolderFiles) {
    SpareDrive drive;
    ASSERT_TRUE(drive.mapped());
    const std::wstring root = drive.root();
    const std::wstring member = root + L"Windows\\Temp\\___avtemparch01782\\member.exe";
    const std::wstring evil = root + L"evil.exe";
    const std::wstring last = root + L"last.exe";

    std::vector<std::wstring> scanned;
    std::set<DWORD> threads;
    // A manual-reset event stays set, so the writer gets through even if the scan ends before it
    // starts to wait.
    HANDLE evilScanned = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    RealtimeProtection* running = nullptr;
    RealtimeProtection protection(EngineWorkFolders(root + L"Windows"), [&](const std::wstring& path) {
        scanned.push_back(path);
        threads.insert(GetCurrentThreadId());
        if (path == evil) SetEvent(evilScanned);
        // The last file ends the run from inside the scan callback. It is the last one written, so
        // the earlier files have had their chance by then.
        if (path == last) running->StopRTP();
        return path == evil;
    });
    // Must be set before StartRTP, because the callback uses the pointer once the last file comes.
    running = &protection;

    std::thread writer;
    comkit::ThreadTimer startWriter, deadline;
    bool timedOut = false;
    // StartRTP holds this thread until StopRTP is called, so the writing is set off by a timer
    // started beforehand, giving the watcher time to begin.
    startWriter.Start(30, [&] {
        // Stopped first, so that the timer fires once. A second firing would assign to a thread
        // that is still joinable, which ends the program.
        startWriter.Stop();
        writer = std::thread([&] {
            WriteBytes(member, "MZ member");
            WriteBytes(evil, "MZ evil");
            // Waits for the first scan, so that the next write is a fresh change to a file already
            // detected and not a repeat merged into the same pass.
            WaitForSingleObject(evilScanned, 20000);
            WriteBytes(evil, "MZ evil again");
            WriteBytes(last, "MZ last");
        });
    });
    // Ends the run if the last file never arrives, so a failure shows as timedOut and not as a
    // test that hangs.
    deadline.Start(30000, [&] {
        timedOut = true;
        protection.StopRTP();
    });
    EXPECT_TRUE(protection.StartRTP(root));
    // The writer may never have been started if the run ended early, and joining such a thread
    // would throw.
    if (writer.joinable()) writer.join();
    // Closed only after the join, as the writer may still be waiting on it.
    CloseHandle(evilScanned);

    EXPECT_FALSE(timedOut);
    // Written twice but scanned once, as its first scan detected it.
    EXPECT_EQ(std::count(scanned.begin(), scanned.end(), evil), 1);
    EXPECT_EQ(std::count(scanned.begin(), scanned.end(), last), 1);
    EXPECT_EQ(std::count(scanned.begin(), scanned.end(), member), 0);
    // Every scan ran on the thread that called StartRTP, which is why the callback can fill the
    // lists without a lock.
    EXPECT_EQ(threads, std::set<DWORD>{GetCurrentThreadId()});
    // The code is the character number of the lower-case drive letter in decimal: drive X would
    // give "120".
    EXPECT_EQ(protection.watcher().DriveCode(), std::to_wstring(static_cast<int>(towlower(drive.letter()))));
}

// A pass longer than a slice lets the watcher read on between its slices: a
// file written as the pass begins reaches the engine while most of the pass
// is still before it, and is scanned after it, first come, first scanned.
TEST(RealtimeDriveTest, ALongPassIsScannedInSlicesWhileTheWatcherReadsOn) {
    SpareDrive drive;
    ASSERT_TRUE(drive.mapped());
    const std::wstring root = drive.root();
    // At 10 ms or more for each scan, 200 files keep the pass busy for at least two seconds, long
    // enough for a report to arrive in the middle of it.
    constexpr size_t kBacklog = 200;
    std::vector<std::wstring> order;
    for (size_t i = 0; i < kBacklog; ++i) {
        order.push_back(root + L"backlog" + std::to_wstring(i) + L".bin");
        WriteBytes(order.back(), "data");
    }
    const std::wstring late = root + L"late.exe";
    // The list doubles as the expected result: the backlog in its order, then the late file.
    order.push_back(late);

    std::vector<std::wstring> scanned;
    std::optional<size_t> scannedWhenLateCame;
    RealtimeProtection* running = nullptr;
    RealtimeProtection protection({}, [&](const std::wstring& path) {
        scanned.push_back(path);
        // Written from within the first scan, so the change happens when the pass has surely
        // begun.
        if (scanned.size() == 1) WriteBytes(late, "MZ late");
        if (path == late) running->StopRTP();
        Sleep(10);  // a scan that takes its time
        return false;
    });
    running = &protection;
    // What the watcher reports reaches the engine through here.
    protection.watcher().OnActionTaken([&](const std::wstring& path, std::uint32_t action, std::int32_t reserved) {
        // Only the first report counts, as one write can bring several and later ones would raise
        // the number.
        if (path == late && !scannedWhenLateCame) scannedWhenLateCame = scanned.size();
        protection.OnActionTaken(path, action, reserved);
    });
    // Handed in directly before the start, so the whole backlog is waiting when the first pass
    // begins.
    for (size_t i = 0; i < kBacklog; ++i) protection.OnActionTaken(order[i], kModified, 0);

    comkit::ThreadTimer deadline;
    bool timedOut = false;
    deadline.Start(60000, [&] {
        timedOut = true;
        protection.StopRTP();
    });
    EXPECT_TRUE(protection.StartRTP(root));
    EXPECT_FALSE(timedOut);
    ASSERT_TRUE(scannedWhenLateCame.has_value());
    // Fewer than 100 scans may be done when the report arrives. If the watcher were read only
    // after the pass, the number would be 200.
    EXPECT_LT(*scannedWhenLateCame, kBacklog / 2) << "the late file was reported only once the pass was over";
    EXPECT_EQ(scanned, order);
}

// With nothing to scan, the timer's ticks still come: the engine's idle work
// (kept detection rows tried again) runs at each, after a pass is done and
// never in the middle of one, on the engine's thread.
TEST(RealtimeDriveTest, IdleTicksComeOnceThePassIsDone) {
    SpareDrive drive;
    ASSERT_TRUE(drive.mapped());
    const std::wstring root = drive.root();
    const std::wstring file = root + L"waiting.exe";
    WriteBytes(file, "MZ waiting");

    std::vector<std::wstring> events;
    std::set<DWORD> threads;
    RealtimeProtection protection({}, [&](const std::wstring& path) {
        events.push_back(path);
        return false;
    });
    // Queued before the start, so there is a pass to finish before the first idle tick.
    protection.OnActionTaken(file, kModified, 0);
    protection.OnIdleTick([&] {
        events.push_back(L"tick");
        threads.insert(GetCurrentThreadId());
        // The tick is added before counting, so the second one stops the run. Waiting for two
        // shows that ticks go on coming and are not a single call after the pass.
        if (std::count(events.begin(), events.end(), L"tick") == 2) protection.StopRTP();
    });
    comkit::ThreadTimer deadline;
    bool timedOut = false;
    deadline.Start(30000, [&] {
        timedOut = true;
        protection.StopRTP();
    });
    EXPECT_TRUE(protection.StartRTP(root));
    EXPECT_FALSE(timedOut);
    // Scans and ticks share one list, so their order is checked too: a tick before or during the
    // pass would come ahead of the file.
    EXPECT_EQ(events, (std::vector<std::wstring>{file, L"tick", L"tick"}));
    EXPECT_EQ(threads, std::set<DWORD>{GetCurrentThreadId()});
}

}  // namespace
