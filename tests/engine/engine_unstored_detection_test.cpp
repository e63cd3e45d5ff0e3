// A detection whose row the threat database refuses (another program holds
// its write lock, the disk is full; a test fault refuses it here), with the
// real engine: its row is written when a later try succeeds; one still
// refused when the scan ends is named to the window, with its threat, and in
// a single-path scan's report. The threat count the window gets stays the
// number of detections. A row written late never replaces one written since
// its detection.
#include "outside/dbaccess/db_access.h"
#include "outside/dbaccess/sql_text.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/pe_builder.h"
#include "tests/receiver/detection_rows.h"
#include "tests/zelvor/zip_writer.h"
#include "libs/win32/scoped_handles.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace veltrane;
using namespace veltrane::testing;

namespace {

// The industry's standard test file, assembled so this source is not one.
std::string TestFileBytes() {
    return std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$") + "EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";
}

class EngineUnstoredDetection : public EngineProcessTest {
protected:
    void SetUp() override {
        ClearDetectionRows(program_.path(), L"AVSCAN");
        ClearDetectionRows(program_.path(), L"MALQUEUE");
    }

    static std::vector<std::wstring> Texts(const EngineReceiver& receiver, int32_t code) {
        std::vector<std::wstring> texts;
        for (const auto& e : receiver.events())
            if (e.kind == EngineEvent::Text && e.code == code) texts.push_back(e.text);
        return texts;
    }

    // A request that scans the folders one after the other, in this order.
    static ScanRequest FoldersInTurn(const std::vector<std::filesystem::path>& folders) {
        ScanRequest request = FolderRequest(folders.front());
        request.header.LocationKind = 2;
        request.Targets.clear();
        for (const auto& folder : folders) request.Targets += folder.string() + "\\*.*|";
        return request;
    }

    std::vector<DetectionRow> RowsOf(const wchar_t* table, const std::filesystem::path& file) const {
        std::vector<DetectionRow> rows;
        for (const auto& row : ReadDetectionRows(program_.path(), table))
            if (row.path == file.wstring()) rows.push_back(row);
        return rows;
    }

    // Runs the request to its end with the receiver given.
    void Run(EngineReceiver& receiver, const ScanRequest& request) {
        ASSERT_TRUE(receiver.WriteRequest(request));
        ASSERT_TRUE(receiver.RunEngine(engine(), 60000));
        EXPECT_TRUE(receiver.finished());
    }

    static constexpr const wchar_t* kNotStoredLabel =
        L"Threat found, but not added to the list (its result could not be written): ";
};

struct RefusalCase {
    const char* name;
    const wchar_t* fault;  // refuses the rows of the second file
    bool singlePath;       // the context menu's scan: the threat queue and the engine's report
    int language;          // 1 English, 2 German
    const wchar_t* label;  // what names a detection still not written, empty when it was written
};

const RefusalCase kRefusalCases[] = {
    {"refused for good", L"threat-row-refuse", false, 1,
     L"Threat found, but not added to the list (its result could not be written):"},
    {"refused for good, in German", L"threat-row-refuse", false, 2,
     L"Bedrohung gefunden, aber nicht in die Liste aufgenommen (ihr Ergebnis konnte nicht gespeichert werden):"},
    {"refused for good, a single path", L"threat-row-refuse", true, 1,
     L"Threat found, but not added to the list (its result could not be written):"},
    {"refused once, written when tried again", L"threat-row-refuse-once", false, 1, L""},
};

TEST_F(EngineUnstoredDetection, EveryDetectionIsFiledOrNamed) {
    for (const RefusalCase& c : kRefusalCases) {
        SCOPED_TRACE(c.name);
        ClearDetectionRows(program_.path(), L"AVSCAN");
        ClearDetectionRows(program_.path(), L"MALQUEUE");
        settings_.SetDword(L"Language", static_cast<DWORD>(c.language));
        TempFolder data;
        const auto filed = data.WriteFile(L"first.com", TestFileBytes());
        const auto refused = data.WriteFile(L"second.com", TestFileBytes());
        data.WriteFile(L"clean.txt", "nothing here");
        const FaultPoint fault((std::wstring(c.fault) + L":" + refused.wstring()).c_str());

        ScanRequest request = FolderRequest(data.path());
        if (c.singlePath) request.Extensions = "RTP";  // as the main program asks for one path
        const wchar_t* table = c.singlePath ? L"MALQUEUE" : L"AVSCAN";
        EngineReceiver receiver;
        ASSERT_TRUE(receiver.WriteRequest(request));
        ASSERT_TRUE(receiver.RunEngine(engine(), 60000));
        EXPECT_TRUE(receiver.finished());

        // The window counts both detections, whatever was written.
        EXPECT_EQ(receiver.CountTexts(protocol::kTextThreatDetected), 2);
        EXPECT_EQ(receiver.LastCounters(), std::make_pair(3, 2));
        EXPECT_TRUE(Texts(receiver, protocol::kTextNotScanned).empty());
        const std::vector<std::wstring> notStored = Texts(receiver, protocol::kTextNotStored);
        if (*c.label == L'\0') {
            EXPECT_EQ(FiledPaths(table), (std::set<std::wstring>{filed.wstring(), refused.wstring()}));
            EXPECT_TRUE(notStored.empty());
            continue;
        }
        const auto rows = ReadDetectionRows(program_.path(), table);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].path, filed.wstring());
        // The one not written: named with its threat, after the label.
        const std::wstring object = refused.wstring() + L" (" + rows[0].name + L")";
        EXPECT_EQ(notStored, std::vector<std::wstring>{std::wstring(c.label) + L" " + object});
        if (c.singlePath) {
            const std::string report = SinglePathReportText();
            const std::string line = "Threat found, but not added to the list (its result could not be written): " +
                                     std::string(object.begin(), object.end());
            EXPECT_NE(report.find(line), std::string::npos) << report;
        }
    }
}

}  // namespace

namespace {

// A row refused at the detection of the first file is written late. The
// path's queue rows as they were at the detection are replaced; a change
// since is never undone: a newer row (an action on the file, say from
// another engine) stands, and a row deleted since (the file quarantined from
// the queue) does not come back. A scan from the main window still lists the
// detection among its results.
TEST_F(EngineUnstoredDetection, ALateRowNeverUndoesAChangeToTheQueueSinceItsDetection) {
    enum class Since { Nothing, RowAdded, RowDeleted };
    struct Case {
        const char* name;
        bool olderRow;  // a pending row of the file from before the scan
        Since since;    // what another program does to it after the refusal
        bool singlePath;
    };
    const Case cases[] = {
        {"an older row, nothing since", true, Since::Nothing, true},
        {"an older row, nothing since, main window", true, Since::Nothing, false},
        {"a newer row since", false, Since::RowAdded, true},
        {"a newer row since, main window", false, Since::RowAdded, false},
        {"the older row deleted since", true, Since::RowDeleted, true},
        {"the older row deleted since, main window", true, Since::RowDeleted, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearDetectionRows(program_.path(), L"AVSCAN");
        ClearDetectionRows(program_.path(), L"MALQUEUE");
        TempFolder data;
        const auto late = data.WriteFile(L"1\\late.com", TestFileBytes());
        const auto second = data.WriteFile(L"2\\second.com", TestFileBytes());
        const DetectionRow older{L"Older.Row", L"0", late.wstring(), L"0"};
        const DetectionRow newer{L"Newer.Row", L"0", late.wstring(), L"2"};
        if (c.olderRow) AddDetectionRows(program_.path(), L"MALQUEUE", {older});
        const FaultPoint fault((L"threat-row-refuse-once:" + late.wstring()).c_str());

        ScanRequest request = FoldersInTurn({data.path() / L"1", data.path() / L"2"});
        if (c.singlePath) request.Extensions = "RTP";
        EngineReceiver receiver;
        receiver.onEvent = [&](EngineReceiver&, const EngineEvent& e) {
            // The engine waits for the reply to the second file's threat
            // message: the first file's row was refused, and is kept.
            if (e.kind != EngineEvent::Text || e.code != protocol::kTextThreatDetected ||
                receiver.CountTexts(protocol::kTextThreatDetected) != 2)
                return;
            if (c.since == Since::RowAdded) AddDetectionRows(program_.path(), L"MALQUEUE", {newer});
            if (c.since == Since::RowDeleted) {
                // As the queue's quarantine does: the file goes, then its row.
                std::filesystem::remove(late);
                ClearDetectionRows(program_.path(), L"MALQUEUE");
            }
        };
        ASSERT_NO_FATAL_FAILURE(Run(receiver, request));

        std::vector<std::pair<std::wstring, std::wstring>> queued;
        for (const auto& row : RowsOf(L"MALQUEUE", late)) queued.emplace_back(row.name, row.action);
        using Rows = std::vector<std::pair<std::wstring, std::wstring>>;
        switch (c.since) {
        case Since::Nothing:
            // The late row replaced the older one as a row written at once would.
            EXPECT_EQ(queued, (c.singlePath ? Rows{{L"EICAR.Test.File", L"0"}} : Rows{}));
            break;
        case Since::RowAdded: EXPECT_EQ(queued, (Rows{{newer.name, newer.action}})); break;
        case Since::RowDeleted: EXPECT_EQ(queued, Rows{}); break;
        }
        if (!c.singlePath) {
            EXPECT_EQ(FiledPaths(L"AVSCAN"), (std::set<std::wstring>{late.wstring(), second.wstring()}));
        }
        EXPECT_EQ(RowsOf(c.singlePath ? L"MALQUEUE" : L"AVSCAN", second).size(), 1u);
        EXPECT_TRUE(Texts(receiver, protocol::kTextNotStored).empty());
    }
}

// Rows are kept one per detection, as the database tells rows apart: a
// newer detection of a file whose row was refused replaces the kept row,
// which is never written after it, also when the file is reached again
// through a path in another case.
TEST_F(EngineUnstoredDetection, ANewerDetectionOfTheSameFileReplacesItsKeptRow) {
    for (const wchar_t* again : {L"twice", L"TWICE"}) {
        SCOPED_TRACE(std::wstring(again));
        ClearDetectionRows(program_.path(), L"AVSCAN");
        TempFolder data;
        const auto file = data.WriteFile(L"twice\\found.com", TestFileBytes());
        const FaultPoint fault((L"threat-row-refuse-once:" + file.wstring()).c_str());
        EngineReceiver receiver;
        ASSERT_NO_FATAL_FAILURE(Run(receiver, FoldersInTurn({file.parent_path(), data.path() / again})));
        EXPECT_EQ(receiver.CountTexts(protocol::kTextThreatDetected), 2);
        const auto rows = ReadDetectionRows(program_.path(), L"AVSCAN");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].path, (data.path() / again / L"found.com").wstring());
        EXPECT_TRUE(Texts(receiver, protocol::kTextNotStored).empty());
    }
}

// A row the database refuses for itself (here a trigger of the database)
// stays kept and is named, and does not keep the rows behind it from being
// written: the second file's row, refused once, is written after the third's.
TEST_F(EngineUnstoredDetection, ARowRefusedForItselfDoesNotHoldBackTheOthers) {
    const auto own = data_.WriteFile(L"1\\own.com", TestFileBytes());
    const auto held = data_.WriteFile(L"2\\held.com", TestFileBytes());
    const auto third = data_.WriteFile(L"3\\third.com", TestFileBytes());
    {
        db::DbAccess db;
        ASSERT_TRUE(db.OpenDatabase2((program_ / L"trtexp.sys").wstring(), L"", L"KWDvirlx4"));
        ASSERT_TRUE(db.connection()->ExecuteScript(
            "CREATE TRIGGER REFUSE_OWN BEFORE INSERT ON AVSCAN WHEN NEW.MALPATH=" +
            db::ToUtf8(db::SqlQuote(own.wstring())) + " BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    }
    const FaultPoint fault((L"threat-row-refuse-once:" + held.wstring()).c_str());
    EngineReceiver receiver;
    ASSERT_NO_FATAL_FAILURE(
        Run(receiver, FoldersInTurn({data_.path() / L"1", data_.path() / L"2", data_.path() / L"3"})));
    EXPECT_EQ(FiledPaths(), (std::set<std::wstring>{held.wstring(), third.wstring()}));
    const auto notStored = Texts(receiver, protocol::kTextNotStored);
    ASSERT_EQ(notStored.size(), 1u);
    EXPECT_TRUE(notStored[0].starts_with(kNotStoredLabel + own.wstring() + L" (")) << notStored[0];
}

// Every detection the window counts is written: one found by a signature
// whose name is empty is filed under the signature's hash. Members a hostile
// archive gives no usable name (none at all, or one that begins with a NUL)
// are filed under the names the reader makes for them.
TEST_F(EngineUnstoredDetection, EveryCountedDetectionIsWritten) {
    const std::string section = "section of a nameless threat " + std::string(600, 'n');
    const std::string hash = Md5Hex(PaddedSection(section));
    {
        db::DbAccess db;
        ASSERT_TRUE(db.OpenDatabase2((program_ / L"System" / L"sigexf.db").wstring(), L"", L"KWDlutbar"));
        ASSERT_TRUE(db.AddRecord(L"VIRSIGS", L"SIGNATURE,HLEN,NAME",
                                 db::SqlValueList({std::wstring(hash.begin(), hash.end()),
                                                   std::to_wstring(PaddedSection(section).size()), L""})));
    }
    const auto program = data_.WriteFile(L"nameless.exe", BuildPeFile(section));
    const auto zip = data_.WriteFile(L"no names.zip", ZipWriter()
                                                          .AddStored("", TestFileBytes())
                                                          .AddStored(std::string("\0evil.com", 9), TestFileBytes())
                                                          .AddStored("pad", std::string(40000, 'p'))
                                                          .Build());

    ScanRequest request = FolderRequest(data_.path());
    request.header.ScanArchives = kRecordTrue;
    EngineReceiver receiver;
    ASSERT_NO_FATAL_FAILURE(Run(receiver, request));
    EXPECT_EQ(receiver.LastCounters().second, 3);
    std::set<std::pair<std::wstring, std::wstring>> rows;
    for (const auto& row : ReadDetectionRows(program_.path(), L"AVSCAN")) rows.insert({row.path, row.name});
    EXPECT_EQ(rows, (std::set<std::pair<std::wstring, std::wstring>>{
                        {program.wstring(), L"Signature." + std::wstring(hash.begin(), hash.end())},
                        {zip.wstring() + L"^^^NO NAME", L"EICAR.Test.File"},
                        {zip.wstring() + L"^^^_evil.com", L"EICAR.Test.File"}}));
    EXPECT_TRUE(Texts(receiver, protocol::kTextNotStored).empty());
}

}  // namespace

namespace {

std::wstring RowKey(const DetectionRow& row) { return row.archive + L"|" + row.path; }

// Another program may hold the threat database for a whole scan, with no
// stop to end it: the engine never waits for the lock to end, it ends by
// itself and names every detection (with a free database it writes them).
// Two members of one archive whose names differ only in case are two
// detections: filed, or named, each on its own.
TEST_F(EngineUnstoredDetection, EveryDetectionIsFiledOrNamedWhetherTheDatabaseIsFreeOrHeld) {
    struct Case {
        const char* name;
        bool held;
        bool singlePath;
    };
    for (const Case& c : {Case{"free", false, false}, Case{"free, a single path", false, true},
                          Case{"held to the end", true, false}, Case{"held to the end, a single path", true, true}}) {
        SCOPED_TRACE(c.name);
        ClearDetectionRows(program_.path(), L"AVSCAN");
        ClearDetectionRows(program_.path(), L"MALQUEUE");
        for (const auto& entry : std::filesystem::directory_iterator(program_ / L"Reports" / L"EXP"))
            std::filesystem::remove(entry.path());
        TempFolder data;
        const std::wstring plain = data.WriteFile(L"plain.com", TestFileBytes()).wstring();
        const std::wstring twins = data.WriteFile(L"twins.zip", ZipWriter()
                                                                    .AddStored("pad", std::string(40000, 'p'))
                                                                    .AddStored("m.com", TestFileBytes())
                                                                    .AddStored("M.COM", TestFileBytes())
                                                                    .Build())
                                       .wstring();
        ScanRequest request = FolderRequest(data.path());
        request.header.ScanArchives = kRecordTrue;
        if (c.singlePath) request.Extensions = "RTP";
        std::optional<ThreatDatabaseLock> lock;
        if (c.held) lock.emplace(program_.path());
        EngineReceiver receiver;
        // A scan that waited for the lock to end would meet the run's limit here.
        ASSERT_NO_FATAL_FAILURE(Run(receiver, request));
        lock.reset();

        EXPECT_EQ(receiver.CountTexts(protocol::kTextThreatDetected), 3);
        const std::set<std::wstring> expected = {L"0|" + plain, L"1|" + twins + L"^^^m.com",
                                                 L"1|" + twins + L"^^^M.COM"};
        std::multiset<std::wstring> filed;
        for (const DetectionRow& row : ReadDetectionRows(program_.path(), c.singlePath ? L"MALQUEUE" : L"AVSCAN"))
            filed.insert(RowKey(row));
        const std::vector<std::wstring> named = Texts(receiver, protocol::kTextNotStored);
        if (!c.held) {
            EXPECT_EQ(filed, std::multiset<std::wstring>(expected.begin(), expected.end()));
            EXPECT_TRUE(named.empty());
            continue;
        }
        EXPECT_TRUE(filed.empty());
        const std::multiset<std::wstring> namedSet(named.begin(), named.end());
        EXPECT_EQ(namedSet, (std::multiset<std::wstring>{kNotStoredLabel + plain + L" (EICAR.Test.File)",
                                                          kNotStoredLabel + twins + L" - m.com (EICAR.Test.File)",
                                                          kNotStoredLabel + twins + L" - M.COM (EICAR.Test.File)"}));
        if (c.singlePath) {
            const std::string report = SinglePathReportText();
            for (const std::wstring& text : named) {
                const std::wstring object = text.substr(std::wstring(kNotStoredLabel).size());
                EXPECT_NE(report.find(std::string(object.begin(), object.end())), std::string::npos) << report;
            }
        }
    }
}

// The window goes (its program ends, as a crash would end it) while the
// detection's row waits for a held database. Nothing will end the engine
// from outside now, and nobody is left to tell what it kept: its last try
// waits for the lock as long as a write of the database would, and once
// the other program lets go, the row is written.
TEST_F(EngineUnstoredDetection, AWindowGoneWhileTheDatabaseIsHeldLosesNoDetection) {
    const std::wstring threat = data_.WriteFile(L"gone.com", TestFileBytes()).wstring();
    data_.WriteFile(L"clean.txt", "nothing here");
    const std::wstring hookName = L"VeltraneTestLastTry-" + std::to_wstring(GetCurrentProcessId());
    const ScopedTestHook hook(kLastTryHeldHook, hookName);
    // This thread runs the window; the lock is let go once the engine's last
    // try has found it held (a try that gave up then would lose the row).
    std::optional<LockLetGoAtTheLastTry> lock(std::in_place, program_.path(), hookName,
                                              LockLetGoAtTheLastTry::LetGo::OnceTheTryFoundItHeld);
    ASSERT_EQ(lock->WaitUntilHeld(), "");
    EngineReceiver receiver;
    bool gone = false;
    receiver.onEvent = [&](EngineReceiver& window, const EngineEvent& e) {
        if (e.kind == EngineEvent::Text && e.code == protocol::kTextThreatDetected && !std::exchange(gone, true))
            DestroyWindow(window.window());
    };
    ASSERT_TRUE(receiver.WriteRequest(FolderRequest(data_.path())));
    const auto exitCode = receiver.RunEngine(engine(), 120000);
    EXPECT_TRUE(gone) << "no threat message";
    EXPECT_TRUE(exitCode.has_value()) << "the engine did not end";
    EXPECT_TRUE(lock->Reached()) << "the engine never tried its kept row at the end";
    lock.reset();
    EXPECT_EQ(FiledPaths(), std::set<std::wstring>{threat}) << "the detection was lost";
}

}  // namespace
