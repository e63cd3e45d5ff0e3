// Real-time protection with the real engine on a spare drive: files written
// after the engine started are scanned and filed in the threat queue, and
// each detection's threat toast (one at a time, while scanning goes on)
// files and reports the action pressed on it.
#include "tests/engine/realtime_engine_fixture.h"
#include "tests/support/exact_names.h"
#include "tests/engine/flash_watcher.h"
#include "tests/engine/pe_builder.h"
#include "tests/rundak/rar_writer.h"
#include "tests/zelvor/zip_writer.h"

#include "engine/main/realtime_unfiled_rows.h"
#include "libs/win32/scoped_handles.h"
#include "outside/dbaccess/db_access.h"
#include "outside/dbaccess/sql_text.h"
#include "outside/fileactions/file_actions.h"
#include "suite/text/literal_path.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

using namespace veltrane;
using namespace veltrane::testing;

namespace {

// The toast's buttons as the engine placed them: the three of the bottom
// band (quarantine at the left, remove beside it, later or close at the
// right) and the open-location link above them.
enum ToastButton { kLater = 0, kQuarantine = 1, kRemove = 2 };

struct BandSearch {
    HWND toast;
    std::vector<std::pair<LONG, HWND>> buttons;
};

BOOL CALLBACK CollectBandButton(HWND child, LPARAM data) {
    auto& search = *reinterpret_cast<BandSearch*>(data);
    RECT place{};
    GetWindowRect(child, &place);
    MapWindowPoints(nullptr, search.toast, reinterpret_cast<POINT*>(&place), 2);
    RECT client{};
    GetClientRect(search.toast, &client);
    if (GetParent(child) == search.toast && place.top == client.bottom - 40) search.buttons.emplace_back(place.left, child);
    return TRUE;
}

// The buttons of the bottom band, left to right.
std::vector<HWND> BandButtons(HWND toast) {
    BandSearch search{toast, {}};
    EnumChildWindows(toast, CollectBandButton, reinterpret_cast<LPARAM>(&search));
    std::sort(search.buttons.begin(), search.buttons.end());
    std::vector<HWND> ordered;
    for (const auto& [left, button] : search.buttons) ordered.push_back(button);
    return ordered;
}

// Counts the files created in a folder, from the system's change reports:
// what the engine unpacks into its work folder, member by member.
class CreatedFiles {
public:
    explicit CreatedFiles(const std::filesystem::path& folder)
        : folder_(CreateFileW(folder.wstring().c_str(), FILE_LIST_DIRECTORY,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr)),
          event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        overlapped_.hEvent = event_;
        watching_ = folder_ != INVALID_HANDLE_VALUE && Ask();
    }
    ~CreatedFiles() {
        if (folder_ != INVALID_HANDLE_VALUE) {
            CancelIo(folder_);
            CloseHandle(folder_);
        }
        CloseHandle(event_);
    }
    bool watching() const { return watching_; }
    // Takes in every report that arrives within boundMs, or until count
    // files were seen; returns the files seen so far.
    size_t WaitFor(size_t count, DWORD boundMs) {
        const DWORD start = GetTickCount();
        while (watching_ && created_ < count) {
            const DWORD spent = GetTickCount() - start;
            if (spent >= boundMs || WaitForSingleObject(event_, boundMs - spent) != WAIT_OBJECT_0) break;
            Take();
        }
        return created_;
    }
    // Takes in the reports already there.
    size_t Seen() {
        while (watching_ && WaitForSingleObject(event_, 0) == WAIT_OBJECT_0) Take();
        return created_;
    }

private:
    bool Ask() {
        ResetEvent(event_);
        return ReadDirectoryChangesW(folder_, buffer_, sizeof buffer_, FALSE, FILE_NOTIFY_CHANGE_FILE_NAME, nullptr,
                                     &overlapped_, nullptr) != FALSE;
    }
    void Take() {
        DWORD bytes = 0;
        if (!GetOverlappedResult(folder_, &overlapped_, &bytes, FALSE) || bytes == 0) {
            watching_ = false;  // nothing lost may be counted: the count is then unknown
            return;
        }
        for (DWORD at = 0;;) {
            const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer_ + at);
            if (info->Action == FILE_ACTION_ADDED) ++created_;
            if (info->NextEntryOffset == 0) break;
            at += info->NextEntryOffset;
        }
        watching_ = Ask();
    }

    HANDLE folder_;
    HANDLE event_;
    OVERLAPPED overlapped_{};
    alignas(DWORD) BYTE buffer_[64 * 1024];
    bool watching_ = false;
    size_t created_ = 0;
};

class EngineRealtime : public RealtimeEngineTest {
protected:
    // Waits for the open toast, presses one of its buttons and waits until
    // it has faded out and gone. False when no toast came or it stayed.
    bool AnswerToast(ToastButton button, DWORD boundMs = 20000) {
        HWND toast = nullptr;
        std::vector<HWND> buttons;
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < boundMs) {
            const std::vector<HWND> toasts = ToastWindows();
            EXPECT_LE(toasts.size(), 1u);  // one toast at a time
            if (!toasts.empty()) {
                toast = toasts.front();
                buttons = BandButtons(toast);
                if (buttons.size() == 3) break;
            }
            PumpMessagesFor(50);
        }
        if (buttons.size() != 3) return false;
        const HWND pressed = buttons[button == kQuarantine ? 0 : button == kRemove ? 1 : 2];
        SendMessageW(pressed, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
        SendMessageW(pressed, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
        // The toast reports its end by going; the bound only ends a wait for
        // one that stays.
        const DWORD pressedAt = GetTickCount();
        while (IsWindow(toast) && GetTickCount() - pressedAt < 60000) PumpMessagesFor(20);
        return !IsWindow(toast);
    }

    static size_t CountHolding(const std::vector<std::string>& texts, const std::string& part) {
        return std::count_if(texts.begin(), texts.end(),
                             [&](const std::string& text) { return text.find(part) != std::string::npos; });
    }

    // A signature row for the executable section holding `section`.
    void AddSectionSignature(const std::string& section, const std::wstring& name) {
        db::DbAccess db;
        ASSERT_TRUE(db.OpenDatabase2((program_ / L"System" / L"sigexf.db").wstring(), L"", L"KWDlutbar"));
        const std::string hash = Md5Hex(PaddedSection(section));
        ASSERT_TRUE(db.AddRecord(L"VIRSIGS", L"SIGNATURE,HLEN,NAME",
                                 db::SqlValueList({std::wstring(hash.begin(), hash.end()),
                                                   std::to_wstring(PaddedSection(section).size()), name})));
    }
};

TEST_F(EngineRealtime, FilesWrittenAfterTheStartAreScannedAndFiled) {
    const std::string section = "real-time section " + std::string(700, 'r');
    ASSERT_NO_FATAL_FAILURE(AddSectionSignature(section, L"Win32.Realtime.Test"));
    const auto engine = StartEngine();
    const DWORD written = GetTickCount();
    drive_.folder().WriteFile(L"dropped\\test.com", TestFileBytes());
    drive_.folder().WriteFile(L"dropped\\tool.exe", BuildPeFile(section));
    drive_.folder().WriteFile(L"dropped\\clean.txt", "harmless");
    const auto rows = WaitForRows(2, 20000);
    const DWORD elapsed = GetTickCount() - written;
    ASSERT_EQ(rows.size(), 2u);
    std::set<std::wstring> names;
    for (const auto& row : rows) {
        names.insert(row.name);
        EXPECT_EQ(row.action, L"0");
        EXPECT_EQ(row.path.substr(0, 3), drive_.root());
    }
    EXPECT_EQ(names, (std::set<std::wstring>{L"EICAR.Test.File", L"Win32.Realtime.Test"}));
    std::printf("real-time: write to filed rows took %lu ms\n", static_cast<unsigned long>(elapsed));
    // Each detection is reported in its own real-time report, written by
    // the action taken from its toast.
    EXPECT_TRUE(RealtimeReports().empty());
    EXPECT_TRUE(AnswerToast(kLater));
    EXPECT_TRUE(AnswerToast(kLater));
    const auto reports = RealtimeReports();
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(CountHolding(reports, "Action: none yet (waiting in the action queue)"), 2u);
    EXPECT_TRUE(engine->Running());
}

TEST_F(EngineRealtime, QuarantineModeActsOnTheFileAndFilesTheOutcome) {
    settings_.SetEngineDefaults(/*autoClean=*/false, /*quarantine=*/true);
    const auto engine = StartEngine();
    const auto file = drive_.folder().WriteFile(L"q\\test.com", TestFileBytes());
    const auto rows = WaitForRows(1, 20000);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].action, L"2");
    EXPECT_FALSE(std::filesystem::exists(file));
    // The toast offers only Close; its report tells what the scan did.
    EXPECT_TRUE(AnswerToast(kLater));
    const auto reports = RealtimeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("Action: moved to quarantine"), std::string::npos) << reports[0];
    EXPECT_EQ(ReadDetectionRows(program_.path(), L"MALQUEUE")[0].action, L"2");
}

// The size limits hold in real-time mode too: a program above 512 MiB is not
// scanned, the same program of ordinary size is. The large one is made off
// the drive (so the engine never sees it at its first, ordinary size) and
// moved in whole before the small one is written beside it: a pass scans
// files in the order they arrived, so once the small one is filed the large
// one has had its turn.
TEST_F(EngineRealtime, FilesAboveTheSizeLimitAreLeftOut) {
    const std::string section = "real-time size limit " + std::string(700, 's');
    ASSERT_NO_FATAL_FAILURE(AddSectionSignature(section, L"Win32.Size.Test"));
    const auto big = data_.WriteFile(L"large.exe", BuildPeFile(section));
    {
        // Grown with a hole: no disk space is used for the zeros.
        const win32::ScopedHandle file(
            CreateFileW(big.wstring().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file);
        LARGE_INTEGER size;
        size.QuadPart = 536870912LL + 4096;
        ASSERT_TRUE(SetFilePointerEx(file.get(), size, nullptr, FILE_BEGIN) && SetEndOfFile(file.get()));
    }
    const auto engine = StartEngine();
    ASSERT_TRUE(MoveFileExW(big.wstring().c_str(), (drive_.root() + L"large.exe").c_str(), 0)) << GetLastError();
    drive_.folder().WriteFile(L"small.exe", BuildPeFile(section));
    const auto rows = WaitForRows(1, 20000);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].path, drive_.root() + L"small.exe");
}

// A file its writer still holds without read sharing cannot be scanned at
// the tick after the write; it is tried again until its writer lets go.
TEST_F(EngineRealtime, AFileLockedByItsWriterIsScannedOnceReleased) {
    const auto engine = StartEngine();
    const auto path = drive_.folder().path() / L"locked.com";
    HANDLE file = CreateFileW(path.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const std::string bytes = TestFileBytes();
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    PumpMessagesFor(2500);  // two ticks while the writer holds it
    CloseHandle(file);
    const auto rows = WaitForRows(1, 20000);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].path, drive_.root() + L"locked.com");
}

// A download holds its archive open for writing while it arrives, sharing
// reads: the archive is scanned inside while its writer still holds it.
TEST_F(EngineRealtime, AnArchiveItsWriterStillHoldsIsScannedInside) {
    const auto engine = StartEngine();
    const auto path = drive_.folder().path() / L"downloading.zip";
    const win32::ScopedHandle writer(
        CreateFileW(path.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_TRUE(writer);
    // Deflated, so the archive's own bytes do not hold the pattern.
    const std::string bytes = ZipWriter().AddDeflated("test.com", TestFileBytes()).Build();
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(writer.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    const auto rows = WaitForRows(1, 20000);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].path, drive_.root() + L"downloading.zip^^^test.com");
    EXPECT_TRUE(AnswerToast(kLater));
}

// Only a file held by its writer is tried again: an archive that cannot be
// fully scanned (here a RAR holding a RAR, which stays unopened) comes out
// the same every time, so it is scanned once. Its one member is unpacked into
// the work folder once per scan; a file written after that first scan is
// filed at a later tick, by which time a second scan would have unpacked the
// member again.
TEST_F(EngineRealtime, AnArchiveNotFullyScannedIsScannedOnce) {
    const auto engine = StartEngine();
    // Each engine works in a folder of its own, named by its process id.
    CreatedFiles unpacked(WorkFolder() / std::to_wstring(engine->id()));
    ASSERT_TRUE(unpacked.watching());
    const auto inner = rundak::testing::WriteRar4({{u"a.txt", "inside"}});
    const auto rar = rundak::testing::WriteRar4({{u"inner.rar", std::string(inner.begin(), inner.end())}});
    drive_.folder().WriteFile(L"archives\\holds a rar.rar", std::string(rar.begin(), rar.end()));
    ASSERT_EQ(unpacked.WaitFor(1, 20000), 1u);
    drive_.folder().WriteFile(L"archives\\later.com", TestFileBytes());
    const auto rows = WaitForRows(1, 20000);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].path, drive_.root() + L"archives\\later.com");
    EXPECT_EQ(unpacked.Seen(), 1u);
    EXPECT_TRUE(AnswerToast(kLater));
}

// An archive the plain read could read but its library could not open (here
// the ZIP library, through the engine's fault point) is held by another
// program as far as the engine knows: it is tried again at the next tick.
// Each try reads the RAR side too, which unpacks the member anew.
TEST_F(EngineRealtime, AnArchiveItsLibraryCouldNotOpenIsTriedAgain) {
    const FaultPoint fault(L"zip-open");
    const auto engine = StartEngine();
    CreatedFiles unpacked(WorkFolder() / std::to_wstring(engine->id()));
    ASSERT_TRUE(unpacked.watching());
    const auto rar = rundak::testing::WriteRar4({{u"a.txt", "inside"}});
    drive_.folder().WriteFile(L"archives\\taken.rar", std::string(rar.begin(), rar.end()));
    EXPECT_EQ(unpacked.WaitFor(2, 20000), 2u);
}

// Real-time protection opens an archive by its first bytes as the scans
// that ask for it do: a Java archive is read, while a file that merely holds
// archive records further in (here a whole RAR behind a compiled Python
// file's header) is not opened at all, so nothing of it is unpacked.
TEST_F(EngineRealtime, ArchivesAreOpenedByTheirFirstBytesOnly) {
    const auto engine = StartEngine();
    CreatedFiles unpacked(WorkFolder() / std::to_wstring(engine->id()));
    ASSERT_TRUE(unpacked.watching());
    const auto rar = rundak::testing::WriteRar4({{u"a.txt", "inside"}});
    drive_.folder().WriteFile(L"lib\\records.pyc", std::string("\xA7\x0D\x0D\x0A\0\0\0\0", 8) + std::string(40000, 'c') +
                                                       std::string(rar.begin(), rar.end()) +
                                                       std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    // Deflated, so the archive's own bytes do not hold the pattern.
    drive_.folder().WriteFile(L"lib\\library.jar", ZipWriter().AddDeflated("a/test.com", TestFileBytes()).Build());
    drive_.folder().WriteFile(L"lib\\later.com", TestFileBytes());
    const auto rows = WaitForRows(2, 20000);
    std::set<std::wstring> paths;
    for (const auto& row : rows) paths.insert(row.path);
    EXPECT_EQ(paths, (std::set<std::wstring>{drive_.root() + L"lib\\library.jar^^^a\\test.com",
                                             drive_.root() + L"lib\\later.com"}));
    EXPECT_EQ(unpacked.Seen(), 0u);
    EXPECT_TRUE(AnswerToast(kLater));
    EXPECT_TRUE(AnswerToast(kLater));
}

TEST_F(EngineRealtime, EveryFileOfABurstIsScanned) {
    const auto engine = StartEngine();
    constexpr int kFiles = 2000;
    for (int i = 0; i < kFiles; ++i)
        drive_.folder().WriteFile(L"burst\\f" + std::to_wstring(i) + L".com", TestFileBytes());
    const auto rows = WaitForRows(kFiles, 180000);
    EXPECT_EQ(rows.size(), static_cast<size_t>(kFiles));
    std::set<std::wstring> paths;
    for (const auto& row : rows) paths.insert(row.path);
    EXPECT_EQ(paths.size(), static_cast<size_t>(kFiles));
}

// Three detections in a burst: all three are filed at once and their toasts
// come one after another; a file written while the first waits is scanned
// and filed at once. Each action files and reports what it achieved.
TEST_F(EngineRealtime, ABurstGetsItsToastsInTurnWhileScanningGoesOn) {
    const auto engine = StartEngine();
    // Paths as the engine sees them on the drive.
    std::vector<std::wstring> files;
    for (const wchar_t* name : {L"burst\\a.com", L"burst\\b.com", L"burst\\c.com"}) {
        drive_.folder().WriteFile(name, TestFileBytes());
        files.push_back(drive_.root() + name);
    }
    ASSERT_EQ(WaitForRows(3, 20000).size(), 3u);
    ASSERT_EQ(ToastWindows().size(), 1u);
    drive_.folder().WriteFile(L"later\\d.com", TestFileBytes());
    const std::wstring later = drive_.root() + L"later\\d.com";
    ASSERT_EQ(WaitForRows(4, 20000).size(), 4u);  // filed while the first toast waits
    EXPECT_TRUE(RealtimeReports().empty());

    const auto gone = [&] {
        std::vector<std::wstring> missing;
        for (const auto& file : files)
            if (!std::filesystem::exists(file)) missing.push_back(file);
        return missing;
    };
    const auto actionOf = [&](const std::wstring& file) {
        for (const auto& row : ReadDetectionRows(program_.path(), L"MALQUEUE"))
            if (row.path == file) return row.action;
        return std::wstring(L"no row");
    };
    ASSERT_TRUE(AnswerToast(kQuarantine));
    auto missing = gone();
    ASSERT_EQ(missing.size(), 1u);
    const auto quarantined = missing[0];
    EXPECT_EQ(actionOf(quarantined), L"2");
    size_t copies = 0;
    for (const auto& entry : std::filesystem::directory_iterator(program_ / L"Quarantine"))
        copies += entry.path().wstring().ends_with(L".quarantine");
    EXPECT_EQ(copies, 1u);

    ASSERT_TRUE(AnswerToast(kRemove));
    missing = gone();
    ASSERT_EQ(missing.size(), 2u);
    const auto removed = missing[0] == quarantined ? missing[1] : missing[0];
    EXPECT_EQ(actionOf(removed), L"1");

    ASSERT_TRUE(AnswerToast(kLater));
    ASSERT_TRUE(AnswerToast(kLater));  // the file written meanwhile
    EXPECT_EQ(gone().size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(later));
    EXPECT_EQ(actionOf(later), L"0");
    EXPECT_TRUE(ToastWindows().empty());

    const auto reports = RealtimeReports();
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(CountHolding(reports, "Action: moved to quarantine"), 1u);
    EXPECT_EQ(CountHolding(reports, "Action: removed"), 1u);
    EXPECT_EQ(CountHolding(reports, "Action: none yet"), 2u);
    EXPECT_EQ(CountHolding(reports, std::filesystem::path(quarantined).string()), 1u);
    EXPECT_EQ(CountHolding(reports, std::filesystem::path(later).string()), 1u);
    EXPECT_TRUE(engine->Running());
}

// A member inside an archive: shown and reported as "archive - member", and
// the action pressed on its toast hits the archive.
TEST_F(EngineRealtime, AnArchiveMembersToastActsOnTheArchive) {
    const auto engine = StartEngine();
    // Deflated, so the archive's own bytes do not hold the pattern.
    drive_.folder().WriteFile(L"zips\\pack.zip", ZipWriter().AddDeflated("inner\\test.com", TestFileBytes()).Build());
    const auto zip = drive_.folder().path() / L"zips" / L"pack.zip";
    const std::wstring filed = drive_.root() + L"zips\\pack.zip";
    const auto rows = WaitForRows(1, 20000);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].path, filed + L"^^^inner\\test.com");
    ASSERT_TRUE(AnswerToast(kRemove));
    EXPECT_FALSE(std::filesystem::exists(zip));
    const auto after = ReadDetectionRows(program_.path(), L"MALQUEUE");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].path, filed + L"^^^inner\\test.com");
    EXPECT_EQ(after[0].archive, L"1");
    EXPECT_EQ(after[0].action, L"1");
    const auto reports = RealtimeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(std::filesystem::path(filed).string() + " - inner\\test.com"), std::string::npos)
        << reports[0];
    EXPECT_NE(reports[0].find("Action: removed"), std::string::npos) << reports[0];
}

// Two members of one archive get a toast each. The first toast's quarantine
// takes the archive; the second finds it gone: nothing is left to act on, so
// its action counts as done, as what the first did.
TEST_F(EngineRealtime, TheSecondToastOfAnArchiveTheFirstTookCountsAsDone) {
    const auto engine = StartEngine();
    drive_.folder().WriteFile(L"zips\\two.zip", ZipWriter()
                                                   .AddDeflated("a\\test.com", TestFileBytes())
                                                   .AddDeflated("b\\test.com", TestFileBytes())
                                                   .Build());
    const auto zip = drive_.folder().path() / L"zips" / L"two.zip";
    ASSERT_EQ(WaitForRows(2, 20000).size(), 2u);
    ASSERT_TRUE(AnswerToast(kQuarantine));
    EXPECT_FALSE(std::filesystem::exists(zip));
    ASSERT_TRUE(AnswerToast(kRemove));
    const auto rows = ReadDetectionRows(program_.path(), L"MALQUEUE");
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) {
        EXPECT_EQ(row.archive, L"1") << row.path;
        EXPECT_EQ(row.action, L"2") << row.path;
    }
    const auto reports = RealtimeReports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(CountHolding(reports, "Action: moved to quarantine"), 2u);
    size_t copies = 0;
    for (const auto& entry : std::filesystem::directory_iterator(program_ / L"Quarantine"))
        copies += entry.path().wstring().ends_with(L".quarantine");
    EXPECT_EQ(copies, 1u);
}

// Names a plain path would rewrite: each file is scanned and filed under the
// name the watch reported, beside a clean twin "twin.com", in a folder "sub."
// made after the start and inside an archive "pack.zip."; one its writer
// holds is tried again under that name until it is let go.
TEST_F(EngineRealtime, NamesEndingInADotOrBlankAreScannedAsThemselves) {
    const auto engine = StartEngine();
    const std::wstring root = drive_.root();
    drive_.folder().WriteFile(L"twin.com", "a clean program");
    for (const wchar_t* name : {L"evil.com ", L"evil2.com.", L"twin.com."})
        ASSERT_TRUE(WriteExactFile(root + name, TestFileBytes())) << name;
    ASSERT_TRUE(MakeExactFolder(root + L"sub."));
    ASSERT_TRUE(WriteExactFile(root + L"sub.\\run.com", TestFileBytes()));
    // Deflated, so the archive's own bytes do not hold the pattern.
    ASSERT_TRUE(WriteExactFile(root + L"pack.zip.", ZipWriter().AddDeflated("test.com", TestFileBytes()).Build()));
    const std::set<std::wstring> written{root + L"evil.com ", root + L"evil2.com.", root + L"twin.com.",
                                         root + L"sub.\\run.com", root + L"pack.zip.^^^test.com"};
    auto filed = [&] {
        std::set<std::wstring> paths;
        for (const auto& row : ReadDetectionRows(program_.path(), L"MALQUEUE")) paths.insert(row.path);
        return paths;
    };
    // Held without sharing by its writer while the others are filed.
    const std::wstring held = root + L"held.com.";
    win32::ScopedHandle writer(CreateFileW(text::LiteralPath(held).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(writer);
    const std::string bytes = TestFileBytes();
    DWORD count = 0;
    ASSERT_TRUE(WriteFile(writer.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr));

    ASSERT_EQ(WaitForRows(5, 20000).size(), 5u);
    EXPECT_EQ(filed(), written);
    writer.Reset();
    ASSERT_EQ(WaitForRows(6, 20000).size(), 6u);
    auto all = written;
    all.insert(held);
    EXPECT_EQ(filed(), all);
    EXPECT_TRUE(engine->Running());
}

// Names a plain path takes for a device ("nul.com" opens NUL), written in a
// folder beside a clean file: quarantined as themselves, by the automatic
// action and by each toast's quarantine button, each into a verified copy
// that names it, and filed as quarantined.
class EngineRealtimeDeviceNames : public EngineRealtime {
protected:
    void QuarantineEach(bool fromToast) {
        settings_.SetEngineDefaults(/*autoClean=*/false, /*quarantine=*/!fromToast);
        const auto engine = StartEngine();
        const auto clean = drive_.folder().WriteFile(L"dev\\plain.com", "a clean program");
        std::set<std::wstring> written;
        for (const wchar_t* name : {L"nul.com", L"CON", L"aux.exe", L"COM1.com", L"con.", L"lpt1.zip"}) {
            ASSERT_TRUE(WriteExactFile(drive_.root() + L"dev\\" + name, TestFileBytes())) << name;
            written.insert(drive_.root() + L"dev\\" + name);
        }
        ASSERT_EQ(WaitForRows(written.size(), 20000).size(), written.size());
        for (size_t i = 0; fromToast && i < written.size(); ++i) ASSERT_TRUE(AnswerToast(kQuarantine)) << i;

        std::set<std::wstring> quarantined;
        for (const auto& row : ReadDetectionRows(program_.path(), L"MALQUEUE"))
            if (row.action == L"2") quarantined.insert(row.path);
        EXPECT_EQ(quarantined, written);
        for (const std::wstring& file : written) EXPECT_EQ(ReadExactFile(file), std::nullopt) << file;
        EXPECT_EQ(ReadWholeFile(clean), "a clean program");
        std::set<std::wstring> copies;
        for (const auto& entry : std::filesystem::directory_iterator(program_ / L"Quarantine")) {
            // Each copy is a file by its plain path too, never a device.
            EXPECT_EQ(PlainPathAsTheSystemTakesIt(entry.path().wstring()), entry.path().wstring());
            std::wstring original;
            std::vector<uint8_t> bytes;
            if (FileActions::ReadQuarantineFile(entry.path().wstring(), original, bytes)) copies.insert(original);
        }
        EXPECT_EQ(copies, written);
        EXPECT_TRUE(engine->Running());
    }
};

TEST_F(EngineRealtimeDeviceNames, TheAutomaticActionQuarantinesEachAsItself) { QuarantineEach(false); }

TEST_F(EngineRealtimeDeviceNames, EachToastsQuarantineTakesItsFileAsItself) { QuarantineEach(true); }

// With effects on, a real-time detection flashes the screen; the engine does
// not wait for the flash: the detection's toast is up while it fades.
TEST_F(EngineRealtime, WithEffectsOnADetectionFlashesWhileItsToastOpens) {
    settings_.SetDword(L"AppEffects", 1);
    FlashWatcher watcher(kToastClass);  // before the start: the engine holds its flash for it
    const auto engine = StartEngine();
    drive_.folder().WriteFile(L"flash\\test.com", TestFileBytes());
    ASSERT_EQ(WaitForRows(1, 20000).size(), 1u);
    // The toast stays until it is answered, the flash until the watcher saw
    // the two together and closed it.
    const DWORD filed = GetTickCount();
    while ((!watcher.sawAlongside() || watcher.open()) && GetTickCount() - filed < 60000) PumpMessagesFor(20);
    EXPECT_FALSE(watcher.open());
    EXPECT_TRUE(AnswerToast(kLater));
    EXPECT_EQ(watcher.flashes(), 1);
    EXPECT_EQ(watcher.highestAlpha(), 200);
    EXPECT_TRUE(watcher.coveredTheScreen());
    EXPECT_TRUE(watcher.sawAlongside());
    EXPECT_EQ(RealtimeReports().size(), 1u);
}

// An action that fails (another program holds the file without delete
// sharing) is filed and reported as not taken, not as done.
TEST_F(EngineRealtime, AFailedToastActionIsFiledAndReportedAsNotTaken) {
    const auto engine = StartEngine();
    const auto file = drive_.folder().WriteFile(L"held\\test.com", TestFileBytes());
    ASSERT_EQ(WaitForRows(1, 20000).size(), 1u);
    HANDLE holder = CreateFileW(file.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(AnswerToast(kRemove));
    CloseHandle(holder);
    EXPECT_TRUE(std::filesystem::exists(file));
    const auto rows = ReadDetectionRows(program_.path(), L"MALQUEUE");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].action, L"0");
    const auto reports = RealtimeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("Action: none yet"), std::string::npos) << reports[0];
}

// The action taken from the toast of a detection whose row the database
// refuses stands. A trigger of the database refuses the detection's pending
// row (action 0), so the row is still kept, tried at every idle tick, when
// the toast's quarantine is filed: the kept row is forgotten then (the
// toast's report does not call a written row not in the list), and once the
// database takes rows again no later try writes it over the action.
TEST_F(EngineRealtime, AToastActionOnARefusedRowIsNeverUndone) {
    const std::wstring first = drive_.root() + L"toast\\first.com";
    const std::string refusePending = "CREATE TRIGGER REFUSE_PENDING BEFORE INSERT ON MALQUEUE WHEN NEW.MALPATH=" +
                                      db::ToUtf8(db::SqlQuote(first)) +
                                      " AND NEW.AVACTION='0' BEGIN SELECT RAISE(ABORT, 'refused'); END;";
    const auto threatDb = [&](const std::string& sql) {
        db::DbAccess db;
        return db.OpenDatabase2((program_ / L"trtexp.sys").wstring(), L"", L"KWDvirlx4") &&
               db.connection()->ExecuteScript(sql);
    };
    ASSERT_TRUE(threatDb(refusePending));
    const auto engine = StartEngine();
    drive_.folder().WriteFile(L"toast\\first.com", TestFileBytes());
    ASSERT_TRUE(AnswerToast(kQuarantine));
    const auto reports = RealtimeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("Action: moved to quarantine"), std::string::npos) << reports[0];
    EXPECT_EQ(reports[0].find("not added to the list"), std::string::npos) << reports[0];

    ASSERT_TRUE(threatDb("DROP TRIGGER REFUSE_PENDING;"));
    // Kept rows are tried once a later detection's row is written.
    drive_.folder().WriteFile(L"toast\\second.com", TestFileBytes());
    ASSERT_EQ(WaitForRows(2, 20000).size(), 2u);
    EXPECT_TRUE(AnswerToast(kLater));
    std::map<std::wstring, std::wstring> actions;
    for (const auto& row : ReadDetectionRows(program_.path(), L"MALQUEUE")) actions[row.path] = row.action;
    EXPECT_EQ(actions, (std::map<std::wstring, std::wstring>{{first, L"2"}, {drive_.root() + L"toast\\second.com", L"0"}}));
}

// A detection whose row the threat database refused once (another program
// held its write lock): with no later detection to follow, real time writes
// it on its own, and its toast's Later then reports it waiting in the action
// queue.
TEST_F(EngineRealtime, ARowRefusedOnceIsWrittenWithoutAnotherDetection) {
    const std::wstring file = drive_.root() + L"refused\\test.com";
    const FaultPoint fault((L"threat-row-refuse-once:" + file).c_str());
    const auto engine = StartEngine();
    drive_.folder().WriteFile(L"refused\\test.com", TestFileBytes());
    const auto rows = WaitForRows(1, 60000);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].path, file);
    EXPECT_EQ(rows[0].action, L"0");
    EXPECT_TRUE(AnswerToast(kLater));
    const auto reports = RealtimeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("Action: none yet (waiting in the action queue)"), std::string::npos) << reports[0];
    EXPECT_TRUE(engine->Running());
}

// Another program holds the database while the toast's quarantine is filed,
// and, in the second case, from before the detection, whose row is then
// kept too: the action's row takes the place of the detection's, is written
// once the lock is gone, without a further detection, and the pending row,
// which would undo it, never is.
TEST_F(EngineRealtime, AToastsActionFiledWhileTheDatabaseIsHeldIsWrittenOnceItIsFree) {
    for (const bool heldAtTheDetection : {false, true}) {
        SCOPED_TRACE(heldAtTheDetection ? "held from before the detection" : "held at the toast");
        for (const auto& entry : std::filesystem::directory_iterator(program_ / L"Reports" / L"RTP"))
            std::filesystem::remove(entry.path());
        ClearDetectionRows(program_.path(), L"MALQUEUE");
        // A folder of its own: the next engine watches only what comes after its start.
        const std::wstring folder = heldAtTheDetection ? L"held\\" : L"toasted\\";
        const auto engine = StartEngine();
        std::optional<ThreatDatabaseLock> held;
        if (heldAtTheDetection) held.emplace(program_.path());
        const auto file = drive_.folder().WriteFile(folder + L"test.com", TestFileBytes());
        if (!heldAtTheDetection) {
            ASSERT_EQ(WaitForRows(1, 20000).size(), 1u);
            held.emplace(program_.path());
        }
        ASSERT_TRUE(AnswerToast(kQuarantine));
        held.reset();
        EXPECT_FALSE(std::filesystem::exists(file));
        const auto reports = RealtimeReports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find("Action: moved to quarantine"), std::string::npos) << reports[0];
        EXPECT_NE(reports[0].find("Threat found, but not added to the list"), std::string::npos) << reports[0];
        // The action's row comes; the pending row, once written over it,
        // would stay.
        std::vector<DetectionRow> rows;
        const DWORD start = GetTickCount();
        do {
            rows = ReadDetectionRows(program_.path(), L"MALQUEUE");
            if (rows.size() == 1 && rows[0].action == L"2") break;
            PumpMessagesFor(50);
        } while (GetTickCount() - start < 60000);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].action, L"2");
        EXPECT_TRUE(engine->Running());
    }
}

// A row the database still refuses is never claimed to wait in the action
// queue: Later's report names the detection as not in the list, and so does
// a report of its own when real time ends (told to quit, as when the session
// ends).
TEST_F(EngineRealtime, ARowStillRefusedIsNamedNotClaimedQueued) {
    struct Case {
        int language;
        const char* queued;  // what Later says of a row in the queue
        const char* label;
    };
    const Case cases[] = {
        {1, "waiting in the action queue", "Threat found, but not added to the list (its result could not be written):"},
        {2, "wartet in der Warteschlange",
         "Bedrohung gefunden, aber nicht in die Liste aufgenommen (ihr Ergebnis konnte nicht gespeichert werden):"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        for (const auto& entry : std::filesystem::directory_iterator(program_ / L"Reports" / L"RTP"))
            std::filesystem::remove(entry.path());
        settings_.SetDword(L"Language", static_cast<DWORD>(c.language));
        // A folder of its own: the next engine watches only what comes after its start.
        const std::wstring file = drive_.root() + L"held" + std::to_wstring(c.language) + L"\\test.com";
        const FaultPoint fault((L"threat-row-refuse:" + file).c_str());
        const auto engine = StartEngine();
        drive_.folder().WriteFile(std::filesystem::path(file).relative_path().wstring(), TestFileBytes());
        const std::string named = std::string(c.label) + " " + std::filesystem::path(file).string() + " (EICAR.Test.File)";

        ASSERT_TRUE(AnswerToast(kLater));
        auto reports = RealtimeReports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].find(c.queued), std::string::npos) << reports[0];
        EXPECT_NE(reports[0].find(named), std::string::npos) << reports[0];

        ASSERT_TRUE(PostThreadMessageW(engine->threadId(), WM_QUIT, 0, 0));
        ASSERT_TRUE(engine->WaitForExit(60000).has_value());
        reports = RealtimeReports();
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(reports[1].find(c.queued), std::string::npos) << reports[1];
        EXPECT_NE(reports[1].find(named), std::string::npos) << reports[1];
        EXPECT_TRUE(ReadDetectionRows(program_.path(), L"MALQUEUE").empty());
    }
}

// A row real time can neither write nor name at its end (the report's
// folder is gone) is never passed over in silence: the engine ends with the
// exit code that says detections were lost, and with 0 when it named them.
TEST_F(EngineRealtime, RowsNeitherWrittenNorNamedAtTheEndAreToldByTheExitCode) {
    for (const bool reportFolder : {true, false}) {
        SCOPED_TRACE(reportFolder ? "report folder there" : "report folder gone");
        const std::filesystem::path reports = program_ / L"Reports" / L"RTP";
        std::filesystem::remove_all(reports);
        std::filesystem::create_directories(reports);
        const std::wstring folder = reportFolder ? L"kept\\" : L"lost\\";
        const std::wstring file = drive_.root() + folder + L"test.com";
        const FaultPoint fault((L"threat-row-refuse:" + file).c_str());
        const auto engine = StartEngine();
        drive_.folder().WriteFile(folder + L"test.com", TestFileBytes());
        ASSERT_TRUE(WaitForToast());
        if (!reportFolder) std::filesystem::remove_all(reports);

        ASSERT_TRUE(PostThreadMessageW(engine->threadId(), WM_QUIT, 0, 0));
        const std::optional<DWORD> exitCode = engine->WaitForExit(60000);
        ASSERT_TRUE(exitCode.has_value());
        EXPECT_EQ(*exitCode, reportFolder ? 0u : static_cast<DWORD>(veltrane::engine::kExitUnfiledRowsLost));
        EXPECT_EQ(std::filesystem::exists(reports), reportFolder);
        if (reportFolder) {
            EXPECT_EQ(RealtimeReports().size(), 1u);
        }
        EXPECT_TRUE(ReadDetectionRows(program_.path(), L"MALQUEUE").empty());
    }
    std::filesystem::create_directories(program_ / L"Reports" / L"RTP");
}

// An engine ended while it writes the report of real time's end (the kill
// test's crash point: half of the report written) leaves no half report:
// only its working file, which the main program never lists.
TEST_F(EngineRealtime, AnEngineEndedWhileItWritesTheReportOfTheEndLeavesNoHalfReport) {
    const std::wstring file = drive_.root() + L"killed\\test.com";
    const FaultPoint fault((L"threat-row-refuse:" + file).c_str());
    std::unique_ptr<ChildProcess> engine;
    {
        const ScopedTestHook crash(L"VELTRANE_CRASH_POINT", L"half:~report-1.tmp");
        engine = StartEngine();
    }
    drive_.folder().WriteFile(L"killed\\test.com", TestFileBytes());
    ASSERT_TRUE(WaitForToast());
    ASSERT_TRUE(PostThreadMessageW(engine->threadId(), WM_QUIT, 0, 0));
    const std::optional<DWORD> exitCode = engine->WaitForExit(60000);
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 86u);  // ended at the crash point
    EXPECT_TRUE(RealtimeReports().empty());
    EXPECT_TRUE(std::filesystem::exists(program_ / L"Reports" / L"RTP" / L"~report-1.tmp"));
}

}  // namespace
