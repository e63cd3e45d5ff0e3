// The watcher on a spare drive mapped to a temporary folder: files written
// there are reported with their full paths on the watching thread. At the
// end, what the platform's own watch leaves out under Wine.
#include "outside/rtprotect/rt_protect.h"

#include "outside/rtprotect/notify_records.h"

#include "libs/comkit/thread_timer.h"
#include "libs/win32/scoped_handles.h"
#include "tests/rtprotect/spare_drive.h"
#include "tests/support/linux_link.h"
#include "tests/support/old_tree.h"
#include "suite/text/literal_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <vector>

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

// Runs one watch: the writer starts on a worker thread once the watch tells
// it is armed; the watch ends when `complete` holds or after the time-out.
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
    comkit::ThreadTimer deadline;
    watcher.OnArmed([&] {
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

// The watch tells once when it is armed, before any report: a file written
// at that very moment is reported.
TEST_F(RTProtectTest, TheWatchTellsWhenItIsArmedAndSeesAFileWrittenThen) {
    const std::wstring root = drive.root();
    const std::wstring written = root + L"at-arming.exe";
    RTProtect watcher;
    int armed = 0;
    int reportsBeforeArmed = 0;
    watcher.OnArmed([&] {
        ++armed;
        WriteBytes(written, "MZ");
    });
    watcher.OnActionTaken([&](const std::wstring& path, std::uint32_t action, std::int32_t) {
        if (armed == 0) ++reportsBeforeArmed;
        if (path == written && action == kModified) watcher.StopWatch();
    });
    bool timedOut = false;
    comkit::ThreadTimer deadline;
    deadline.Start(60000, [&] {
        timedOut = true;
        watcher.StopWatch();
    });
    EXPECT_TRUE(watcher.StartWatch(root.c_str())) << watcher.LastError();
    EXPECT_FALSE(timedOut) << "the file written as the watch was armed was not reported";
    EXPECT_EQ(armed, 1);
    EXPECT_EQ(reportsBeforeArmed, 0);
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
// adds its watch to each new folder: the file is reported all the same, also
// when the folders' names end in a dot or blank (walked as they are named).
TEST_F(RTProtectTest, AFileInFoldersMadeAtOnceIsReported) {
    const std::wstring root = drive.root();
    const std::wstring host(drive.hostFolder().begin(), drive.hostFolder().end());
    for (const std::wstring folders : {L"made/at/once/and/deep/down", L"dots./and /blanks./deep. /down"}) {
        SCOPED_TRACE(std::string(folders.begin(), folders.end()));
        std::wstring windowsFolders = folders;
        std::replace(windowsFolders.begin(), windowsFolders.end(), L'/', L'\\');
        RTProtect watcher;
        WatchRun run = Watch(
            watcher, root,
            [folder = host + L"/" + folders] {
                EXPECT_TRUE(StartLinuxCommand(L"Z:\\bin\\sh -c \"mkdir -p '" + folder + L"' && echo MZ > '" + folder +
                                              L"/inner.dll'\""));
            },
            SeenAll({root + windowsFolders + L"\\inner.dll"}, kModified), 20000);
        EXPECT_TRUE(run.result) << "error " << run.error;
        EXPECT_FALSE(run.timedOut) << "the file in the new folders was reported";
    }
}

// What arrives without a write is reported as modified all the same: a file
// moved in from outside the drive (the platform reports it as added only),
// and every file of a folder that appears, however old its times and however
// deep (moved in, or renamed on the drive, where it was before the watch),
// also while another program holds the folder with delete access, as one
// that moves a folder may for a moment.
TEST_F(RTProtectTest, WhatArrivesWithoutAWriteIsReportedAsModified) {
    struct Arrival {
        const char* name;
        bool onTheDrive;  // made there before the watch, then renamed
        bool held;        // held open with delete access, all shared, until the end
        std::wstring top, arrivesAs;
        std::wstring file;  // under top
    };
    std::wstring chain;
    for (int i = 0; i < 300; ++i) chain += L"d\\";
    const Arrival arrivals[] = {
        {"a file moved in", false, false, L"moved.com", L"moved.com", L"moved.com"},
        {"a folder with old times moved in", false, false, L"downloads", L"downloads", L"downloads\\a\\b\\test.com"},
        {"a chain of 300 folders moved in", false, false, L"d", L"d", chain + L"run.com"},
        {"a folder renamed", true, false, L"old-name", L"new-name", L"old-name\\a\\test.com"},
        {"a folder moved in and held", false, true, L"held", L"held", L"held\\a\\test.com"},
    };
    const std::wstring root = drive.root();
    for (const Arrival& arrival : arrivals) {
        SCOPED_TRACE(arrival.name);
        TempFolder source;
        const std::wstring from = arrival.onTheDrive ? root : source.wpath() + L"\\";
        ASSERT_TRUE(WriteOldTree(from, {{arrival.file, "MZ old"}}));
        const std::wstring arrived = root + arrival.arrivesAs + arrival.file.substr(arrival.top.size());
        win32::ScopedHandle holder;
        if (arrival.held) {
            holder.Reset(CreateFileW((from + arrival.top).c_str(), DELETE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr));
            ASSERT_TRUE(holder);
        }
        RTProtect watcher;
        WatchRun run = Watch(
            watcher, root,
            [&] {
                EXPECT_TRUE(MoveFileExW(text::LiteralPath(from + arrival.top).c_str(),
                                        text::LiteralPath(root + arrival.arrivesAs).c_str(), 0))
                    << GetLastError();
            },
            SeenAll({arrived}, kModified), 20000);
        EXPECT_FALSE(run.timedOut) << "the file that arrived was reported as modified";
    }
}

// The walk of a folder that appears never follows a link in it: a folder
// moved in may hold one to anywhere (to the whole Linux root under Wine).
TEST_F(RTProtectTest, AFolderThatAppearsIsWalkedWithoutFollowingItsLinks) {
    const std::wstring root = drive.root();
    TempFolder source, elsewhere;
    elsewhere.WriteFile(L"beyond.com", "MZ beyond");
    source.WriteFile(L"pkg\\inside.com", "MZ inside");
    ASSERT_TRUE(MakeFolderLink(source.path() / L"pkg" / L"link", elsewhere.path()));
    const std::wstring inside = root + L"pkg\\inside.com";
    RTProtect watcher;
    // The walk goes on to its end after the stop: all it reports is seen.
    WatchRun run = Watch(
        watcher, root,
        [&] { EXPECT_TRUE(MoveFileExW((source.wpath() + L"\\pkg").c_str(), (root + L"pkg").c_str(), 0)); },
        SeenAll({inside}, kModified), 20000);
    EXPECT_FALSE(run.timedOut);
    for (const auto& [path, actions] : run.seen)
        EXPECT_EQ(path.find(L"\\link\\"), std::wstring::npos) << "reported through the link";
    EXPECT_TRUE(RemoveFolderLink(drive.folder().path() / L"pkg" / L"link"));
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
    bool armed = false;
    watcher.OnArmed([&] { armed = true; });
    EXPECT_FALSE(watcher.StartWatch((temp.wpath() + L"\\missing").c_str()));
    EXPECT_FALSE(armed) << "a watch that never started told it was armed";
    EXPECT_FALSE(watcher.Watching());
    EXPECT_TRUE(watcher.LastError() == ERROR_FILE_NOT_FOUND || watcher.LastError() == ERROR_PATH_NOT_FOUND)
        << watcher.LastError();
}

// The caller's idle work goes in slices while the watch has nothing to do,
// until a slice says none is left; it waits then until it is resumed. (The
// pause is timed from the slice that says so: a start slowed down by a busy
// machine cannot let the timer come first.)
TEST(RTProtectStartTest, IdleWorkGoesOnInSlicesUntilItIsDone) {
    TempFolder temp;
    RTProtect watcher;
    int slices = 0;
    bool resumed = false;
    comkit::ThreadTimer resume;
    watcher.OnIdle([&] {
        ++slices;
        if (slices == 3) {
            resume.Start(50, [&] {
                resume.Stop();
                resumed = true;
                watcher.ResumeIdleWork();
            });
        }
        if (slices == 4) {
            EXPECT_TRUE(resumed) << "a slice ran after the work said it was done, before it was resumed";
            watcher.StopWatch();
        }
        return slices < 3;
    });
    watcher.ResumeIdleWork();
    EXPECT_TRUE(watcher.StartWatch(temp.wpath().c_str()));
    EXPECT_EQ(slices, 4);
    EXPECT_TRUE(resumed);
}

// A program that writes nonstop never holds the caller's idle work off: the
// watched file is written again each time it is reported, and the report
// takes its time, so a change is waiting whenever the watch looks.
TEST(RTProtectStartTest, IdleWorkGoesOnWhileChangesNeverStop) {
    TempFolder temp;
    RTProtect watcher;
    const std::wstring busy = temp.wpath() + L"\\busy.log";
    int slices = 0, reports = 0;
    watcher.OnIdle([&] {
        ++slices;
        watcher.StopWatch();
        return false;
    });
    watcher.OnActionTaken([&](const std::wstring&, std::uint32_t, std::int32_t) {
        if (++reports == 1) watcher.ResumeIdleWork();
        if (reports >= 200) {
            watcher.StopWatch();
            return;
        }
        WriteBytes(busy, std::to_string(reports));
        Sleep(50);
    });
    comkit::ThreadTimer first;
    first.Start(50, [&] {
        first.Stop();
        WriteBytes(busy, "first");
    });
    EXPECT_TRUE(watcher.StartWatch(temp.wpath().c_str()));
    EXPECT_EQ(slices, 1) << reports << " changes were reported and no slice ran";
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

// What Wine's own subtree watch reports, seen with the platform call alone
// (no RTProtect in between). Windows reports changes anywhere in the tree;
// Wine 8 watches the watched folder itself and the folders made after the
// watch started, and adds a folder that existed before only once a Windows
// program opens that folder itself (a listing will do) and its parent is
// watched. A file written into a folder that was already there is not
// reported at all, whoever writes it. The README says so; should a Wine
// release start reporting them, this fails and the README's note goes.
namespace {

class PlatformSubtreeWatch {
public:
    explicit PlatformSubtreeWatch(const std::wstring& root)
        : folder_(CreateFileW(root.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr)),
          event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        watching_ = folder_ && event_ && Ask();
    }
    PlatformSubtreeWatch(const PlatformSubtreeWatch&) = delete;
    PlatformSubtreeWatch& operator=(const PlatformSubtreeWatch&) = delete;
    ~PlatformSubtreeWatch() {
        if (!watching_) return;
        CancelIoEx(folder_.get(), &overlapped_);
        DWORD ignored = 0;
        GetOverlappedResult(folder_.get(), &overlapped_, &ignored, TRUE);
    }
    bool watching() const { return watching_; }

    // The names (relative to the root) reported up to and including
    // `marker`, which the writer writes last: the platform reports the
    // changes of one watch in the order they were made, so whatever it
    // reports of the earlier writes has come by then. The bound only ends
    // a run whose marker never comes.
    std::set<std::wstring> ReportedUpTo(const std::wstring& marker, DWORD boundMs = 60000) {
        std::set<std::wstring> names;
        const DWORD start = GetTickCount();
        while (watching_ && !names.count(marker)) {
            const DWORD spent = GetTickCount() - start;
            if (spent >= boundMs || WaitForSingleObject(event_.get(), boundMs - spent) != WAIT_OBJECT_0) break;
            DWORD bytes = 0;
            if (!GetOverlappedResult(folder_.get(), &overlapped_, &bytes, FALSE) || bytes == 0) {
                ADD_FAILURE() << "the watch overflowed or broke";
                watching_ = false;
                break;
            }
            for (const auto& record : rtprotect::ParseNotifyRecords(
                     {reinterpret_cast<const std::uint8_t*>(buffer_.data()), bytes}).records)
                names.insert(std::wstring(record.name.begin(), record.name.end()));
            watching_ = Ask();
        }
        return names;
    }

private:
    bool Ask() {
        overlapped_ = OVERLAPPED{};
        overlapped_.hEvent = event_.get();
        ResetEvent(event_.get());
        return ReadDirectoryChangesW(folder_.get(), buffer_.data(), static_cast<DWORD>(buffer_.size() * sizeof(DWORD)),
                                     TRUE, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                               FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE,
                                     nullptr, &overlapped_, nullptr) != FALSE;
    }

    win32::ScopedHandle folder_;
    win32::ScopedHandle event_;
    OVERLAPPED overlapped_{};
    std::vector<DWORD> buffer_ = std::vector<DWORD>(16 * 1024);
    bool watching_ = false;
};

enum class Writer { kWindowsProgram, kHost };

class PlatformWatchUnderWine : public RTProtectTest, public ::testing::WithParamInterface<Writer> {
protected:
    // Writes each file (a path relative to the root, with "\") from the
    // writer's side, in the order given.
    void WriteInOrder(const std::vector<std::wstring>& files) {
        if (GetParam() == Writer::kWindowsProgram) {
            for (const auto& file : files) {
                std::filesystem::create_directories(std::filesystem::path(drive.root() + file).parent_path());
                WriteBytes(drive.root() + file, "data");
            }
            return;
        }
        const std::wstring host(drive.hostFolder().begin(), drive.hostFolder().end());
        std::wstring script;
        for (std::wstring file : files) {
            std::replace(file.begin(), file.end(), L'\\', L'/');
            const std::wstring path = host + L"/" + file;
            if (!script.empty()) script += L" && ";
            script += L"mkdir -p \\\"$(dirname '" + path + L"')\\\" && echo data > '" + path + L"'";
        }
        ASSERT_TRUE(StartLinuxCommand(L"Z:\\bin\\sh -c \"" + script + L"\""));
    }
};

TEST_P(PlatformWatchUnderWine, AFolderThatExistedBeforeTheWatchIsSeenOnlyOnceAProgramOpensIt) {
    const std::wstring root = drive.root();
    ASSERT_TRUE(std::filesystem::create_directories(std::filesystem::path(root + L"ScanTest\\deeper")));
    PlatformSubtreeWatch watch(root);
    ASSERT_TRUE(watch.watching());

    // A folder made in it after the start is not seen either: its parent is not watched.
    ASSERT_NO_FATAL_FAILURE(WriteInOrder(
        {L"ScanTest\\eicar.com", L"ScanTest\\deeper\\eicar.com", L"ScanTest\\made\\later.com", L"first.txt"}));
    const auto first = watch.ReportedUpTo(L"first.txt");
    ASSERT_TRUE(first.count(L"first.txt")) << "the file in the root is reported";
    for (const wchar_t* unseen : {L"ScanTest\\eicar.com", L"ScanTest\\deeper\\eicar.com", L"ScanTest\\made\\later.com"})
        EXPECT_FALSE(first.count(unseen)) << unseen;

    // A listing of the folder opens it: from then on its own files are seen,
    // though not yet those of its subfolder.
    {
        WIN32_FIND_DATAW entry{};
        const win32::ScopedFind listing((root + L"ScanTest\\*").c_str(), entry);
        ASSERT_TRUE(listing.valid());
    }
    ASSERT_NO_FATAL_FAILURE(WriteInOrder({L"ScanTest\\listed.com", L"ScanTest\\deeper\\listed.com", L"second.txt"}));
    const auto second = watch.ReportedUpTo(L"second.txt");
    ASSERT_TRUE(second.count(L"second.txt"));
    EXPECT_TRUE(second.count(L"ScanTest\\listed.com"));
    EXPECT_FALSE(second.count(L"ScanTest\\deeper\\listed.com"));
}

INSTANTIATE_TEST_SUITE_P(Writers, PlatformWatchUnderWine, ::testing::Values(Writer::kWindowsProgram, Writer::kHost),
                         [](const ::testing::TestParamInfo<Writer>& info) {
                             return info.param == Writer::kHost ? "Host" : "WindowsProgram";
                         });

}  // namespace
