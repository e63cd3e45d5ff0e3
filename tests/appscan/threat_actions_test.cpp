// The threat list over the detection tables: listing, quarantine, removal,
// leave-for-later, single-entry actions and the clean-up pass, with real
// files, a real "trtexp.sys" and a real list view.
#include "app/core/listview/list_view_control.h"
#include "app/core/threats/threat_actions.h"
#include "outside/dbaccess/sql_text.h"
#include "outside/fileactions/file_actions.h"
#include "tests/receiver/detection_rows.h"
#include "tests/support/exact_names.h"
#include "tests/support/program_folder.h"
#include "tests/support/temp_folder.h"
#include "tests/zelvor/zip_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

using namespace veltrane;
using namespace veltrane::app;
using namespace veltrane::testing;

namespace {

using Selected = ThreatActions::SelectedAction;
using Move = ThreatActions::ResultsMove;

std::wstring KeyText(const std::wstring& key) { return L"<" + key + L">"; }

// A real ZIP archive of the named members, as the suite's ZIP reader opens it.
std::string ZipOf(std::initializer_list<const char*> members, const std::string& bytes = "threat bytes") {
    ZipWriter zip;
    for (const char* name : members) zip.AddStored(name, bytes);
    return zip.Build();
}

class ThreatList : public ::testing::Test {
protected:
    void SetUp() override {
        ClearDetectionRows(program_.path(), L"AVSCAN");
        ClearDetectionRows(program_.path(), L"MALQUEUE");
        ASSERT_TRUE(db_.OpenDatabase2((program_ / L"trtexp.sys").wstring(), L"", L"KWDvirlx4"));
        types_.LoadMalwareTypeTable([](std::wstring_view key) { return L"<" + std::wstring(key) + L">"; });
        actions_.SetReportWriter([this] { ++reportsWritten_; });
    }

    std::wstring File(const std::wstring& name, const std::string& bytes = "threat bytes") {
        return files_.WriteFile(name, bytes).wstring();
    }
    void AddRow(const wchar_t* table, const std::wstring& name, const std::wstring& path,
                const std::wstring& action = L"0", const wchar_t* archiveFlag = L"0") {
        ASSERT_TRUE(db_.AddRecord(table, L"MALNAME,MALARCH,MALPATH,AVACTION",
                                  db::SqlValueList({name, archiveFlag, path, action})));
    }
    // A row as the scan files an archive member: archive & "^^^" & member.
    void AddMemberRow(const wchar_t* table, const std::wstring& name, const std::wstring& path) {
        AddRow(table, name, path, L"0", L"1");
    }
    std::map<std::wstring, DetectionRow> Rows(const wchar_t* table) const {
        std::map<std::wstring, DetectionRow> rows;
        for (auto& row : ReadDetectionRows(program_.path(), table)) rows[row.path] = row;
        return rows;
    }
    size_t QuarantineCount() const {
        const auto folder = program_ / L"Quarantine";
        if (!std::filesystem::is_directory(folder)) return 0;
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
    }
    int32_t IndexOf(const std::wstring& path) const {
        for (int32_t i = 1; i <= list_.Count(); ++i)
            if (list_.SubItem(i, 3) == path) return i;
        return 0;
    }
    int CountText(const std::wstring& text) const {
        const std::wstring& all = actions_.ThreatListText();
        int n = 0;
        for (size_t at = all.find(text); at != std::wstring::npos; at = all.find(text, at + 1)) ++n;
        return n;
    }

    // The archive libraries tell whether an archive still holds a member.
    ProgramFolder program_{L"trtexp.sys", L"Libraries"};
    TempFolder files_;
    db::DbAccess db_;
    classification::MalwareTypeTable types_;
    ThreatActions actions_{db_, program_.path().wstring(), KeyText, types_};
    HiddenListWindow window_;
    ListViewControl list_{window_.list()};
    int reportsWritten_ = 0;
};

TEST_F(ThreatList, EntriesShowNameTypeRiskObjectAndState) {
    const std::wstring a = File(L"a.exe"), b = File(L"b.exe"), c = File(L"c.exe");
    const std::wstring caret = File(L"one^^^two^^^");  // "^" is legal in names
    AddRow(L"AVSCAN", L"Trojan.JS.Agent", a);
    AddRow(L"AVSCAN", L"Worm.B", b, L"1");
    AddRow(L"AVSCAN", L"Eicar.Test.File", c, L"7");
    AddMemberRow(L"AVSCAN", L"Adware.Zip", L"C:\\box.zip^^^inner/x.com");
    AddRow(L"AVSCAN", L"Lost", L"relative\\name.exe");
    AddRow(L"AVSCAN", L"Trojan.JS.Agent", caret);
    actions_.FillThreatList(list_, ThreatSource::ScanResults);
    ASSERT_EQ(list_.Count(), 6);
    struct Row {
        int32_t index;
        const wchar_t *text, *type, *risk;
        std::wstring object, tag;
        int32_t icon;
    } rows[] = {
        {1, L"  Trojan.JS.Agent", L"<TEXT_MALTYPEINFO_1>", L"<TEXT_CRITICAL>", a, L"0" + a, 0},
        {2, L"  Worm.B", L"<TEXT_MALTYPEINFO_3>", L"<TEXT_CRITICAL>", b, L"X", 1},
        {3, L"  Eicar.Test.File", L"<TEXT_MALTYPEINFO_24>", L"<TEXT_NORMAL>", c, L"Y", 1},
        {4, L"  Adware.Zip", L"<TEXT_MALTYPEINFO_2>", L"<TEXT_HIGH>", L"C:\\box.zip | inner/x.com",
         L"0|C:\\box.zip^^^inner/x.com", 0},
        {5, L"  Lost", L"Trojan", L"<TEXT_CRITICAL>", L"<TEXT_ERROR>", L"0relative\\name.exe", 0},
        {6, L"  Trojan.JS.Agent", L"<TEXT_MALTYPEINFO_1>", L"<TEXT_CRITICAL>", caret, L"0" + caret, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        EXPECT_EQ(list_.Text(r.index), r.text);
        EXPECT_EQ(list_.SubItem(r.index, 1), r.type);
        EXPECT_EQ(list_.SubItem(r.index, 2), r.risk);
        EXPECT_EQ(list_.SubItem(r.index, 3), r.object);
        EXPECT_EQ(list_.Tag(r.index), r.tag);
        EXPECT_EQ(list_.Icon(r.index), r.icon);
    }
    // The queue view lists only rows on which no action was taken.
    AddRow(L"MALQUEUE", L"Queued", a);
    AddRow(L"MALQUEUE", L"Done", b, L"2");
    actions_.FillThreatList(list_, ThreatSource::Queue);
    ASSERT_EQ(list_.Count(), 1);
    EXPECT_EQ(list_.Text(1), L"  Queued");
}

// The count the main window takes of a scan's results once its engine has
// ended is what the results list shows: the scan's rows, pending or acted
// on, files and members, and nothing of the queue.
TEST_F(ThreatList, ListedScanResultsAreWhatTheListShows) {
    EXPECT_EQ(actions_.ListedScanResults(), std::optional<int32_t>(0));
    AddRow(L"AVSCAN", L"Worm.A", File(L"a.exe"));
    AddRow(L"AVSCAN", L"Worm.B", File(L"b.exe"), L"1");
    AddMemberRow(L"AVSCAN", L"Adware.Zip", L"C:\\box.zip^^^inner/x.com");
    AddRow(L"MALQUEUE", L"Queued", File(L"q.exe"));
    actions_.FillThreatList(list_, ThreatSource::ScanResults);
    EXPECT_EQ(list_.Count(), 3);
    EXPECT_EQ(actions_.ListedScanResults(), std::optional<int32_t>(list_.Count()));
}

TEST_F(ThreatList, SkipQueuesEveryPendingResultAndWritesTheReport) {
    const std::wstring a = File(L"a.exe"), quoted = File(L"it's here.com"), lost = L"not\\a full path.exe";
    AddRow(L"AVSCAN", L"Worm.A", a);
    AddRow(L"AVSCAN", L"O'Brien.Test", quoted);
    AddRow(L"AVSCAN", L"Lost.Thing", lost);
    actions_.FillThreatList(list_, ThreatSource::ScanResults);
    (void)actions_.TakeActionOnThreats(list_, true, true, false, false);

    EXPECT_EQ(list_.Count(), 0);
    EXPECT_TRUE(Rows(L"AVSCAN").empty());
    const auto queue = Rows(L"MALQUEUE");
    ASSERT_EQ(queue.size(), 3u);  // the unresolvable one is kept under its stored path
    EXPECT_EQ(queue.at(quoted).name, L"O'Brien.Test");
    EXPECT_EQ(queue.at(lost).name, L"Lost.Thing");
    for (const auto& [path, row] : queue) EXPECT_EQ(row.action, L"0") << path;
    EXPECT_EQ(CountText(L"    <TEXT_ACTION2> <TEXT_REPORT_NO_ACTION>\r\n\r\n"), 3);
    EXPECT_EQ(CountText(L"    <TEXT_TACTION_INFECTION>   O'Brien.Test\r\n"), 1);
    EXPECT_EQ(reportsWritten_, 1);
    EXPECT_TRUE(std::filesystem::exists(a));
    EXPECT_TRUE(std::filesystem::exists(quoted));

    // Leaving the same detection for later again does not list it twice.
    AddRow(L"AVSCAN", L"Worm.A", a);
    actions_.FillThreatList(list_, ThreatSource::ScanResults);
    (void)actions_.TakeActionOnThreats(list_, true, true, false, false);
    EXPECT_EQ(ReadDetectionRows(program_.path(), L"MALQUEUE").size(), 3u);
}

// Results an earlier scan left, its window ended before they were acted on,
// are left for later before the next scan: the queue then holds exactly what
// leaving those results would have queued, and AVSCAN nothing.
TEST_F(ThreatList, EarlierScanResultsAreQueuedAsLeavingThemWould) {
    const std::wstring a = File(L"eicar.com"), quoted = File(L"it's here.com"), handled = File(L"done.exe");
    const std::wstring member = File(L"old.jar", ZipOf({"eicar.com"})) + L"^^^eicar.com";
    const auto leftovers = [&] {
        AddRow(L"AVSCAN", L"EICAR-Test-File", a);
        AddRow(L"AVSCAN", L"  O'Brien.Test ", quoted);  // the list shows names trimmed
        AddMemberRow(L"AVSCAN", L"EICAR-Test-File", member);
        AddRow(L"AVSCAN", L"Lost.Thing", L"not\\a full path.exe");
        AddRow(L"AVSCAN", L"Worm.Quarantined", handled, L"2");
        AddRow(L"AVSCAN", L"Worm.Removed", L"C:\\removed.exe", L"1");
        // Queued already by a real-time engine, once under the same name.
        AddRow(L"MALQUEUE", L"EICAR-Test-File", a);
        AddRow(L"MALQUEUE", L"Realtime.Name", quoted);
    };
    using QueueRows = std::multiset<std::tuple<std::wstring, std::wstring, std::wstring, std::wstring>>;
    const auto queue = [&] {
        QueueRows rows;
        for (const auto& row : ReadDetectionRows(program_.path(), L"MALQUEUE"))
            rows.insert({row.name, row.archive, row.path, row.action});
        return rows;
    };

    leftovers();
    actions_.FillThreatList(list_, ThreatSource::ScanResults);
    (void)actions_.TakeActionOnThreats(list_, true, true, false, false);
    const QueueRows skipped = queue();
    ClearDetectionRows(program_.path(), L"MALQUEUE");
    ClearDetectionRows(program_.path(), L"AVSCAN");

    leftovers();
    ASSERT_EQ(actions_.LeaveEarlierScanResultsForLater(), Move::Moved);
    EXPECT_TRUE(Rows(L"AVSCAN").empty());
    EXPECT_EQ(queue(), skipped);
    EXPECT_EQ(queue(), (QueueRows{{L"EICAR-Test-File", L"0", a, L"0"},
                                  {L"Realtime.Name", L"0", quoted, L"0"},
                                  {L"O'Brien.Test", L"0", quoted, L"0"},
                                  {L"EICAR-Test-File", L"1", member, L"0"},
                                  {L"Lost.Thing", L"0", L"not\\a full path.exe", L"0"}}));
    EXPECT_EQ(reportsWritten_, 1) << "only the skip pass writes a report";
    EXPECT_TRUE(std::filesystem::exists(a));

    // A result already waiting in the queue is not queued twice.
    AddMemberRow(L"AVSCAN", L"EICAR-Test-File", member);
    ASSERT_EQ(actions_.LeaveEarlierScanResultsForLater(), Move::Moved);
    EXPECT_TRUE(Rows(L"AVSCAN").empty());
    EXPECT_EQ(queue(), skipped);
}

// The results go to the queue in one transaction: a row the queue refuses
// half-way leaves both tables as they were, so a retry loses and doubles nothing.
TEST_F(ThreatList, EarlierScanResultsMoveWhollyOrNotAtAll) {
    const std::wstring a = File(L"a.com"), b = File(L"b.com");
    AddRow(L"AVSCAN", L"Worm.First", a);
    AddRow(L"AVSCAN", L"Worm.Refused", b);
    db::Connection& connection = *db_.connection();
    ASSERT_TRUE(connection.Execute(
        "CREATE TRIGGER REFUSE_ONE BEFORE INSERT ON MALQUEUE WHEN NEW.MALNAME='Worm.Refused' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    EXPECT_EQ(actions_.LeaveEarlierScanResultsForLater(), Move::Kept);
    EXPECT_FALSE(db_.InTransaction());
    EXPECT_EQ(Rows(L"AVSCAN").size(), 2u);
    EXPECT_TRUE(Rows(L"MALQUEUE").empty()) << "the first row went back with the failure";

    ASSERT_TRUE(connection.Execute("DROP TRIGGER REFUSE_ONE;"));
    ASSERT_EQ(actions_.LeaveEarlierScanResultsForLater(), Move::Moved);
    EXPECT_TRUE(Rows(L"AVSCAN").empty());
    const auto queued = Rows(L"MALQUEUE");
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued.at(a).name, L"Worm.First");
    EXPECT_EQ(queued.at(b).name, L"Worm.Refused");
}

// A real-time engine may have queued the same file under another name: adding
// a row for the path deletes nothing that was queued before.
TEST_F(ThreatList, QueueingADetectionKeepsOtherRowsOfThePath) {
    const std::wstring a = File(L"a.exe");
    AddRow(L"MALQUEUE", L"Realtime.Name", a);
    AddRow(L"MALQUEUE", L"Handled.Before", a, L"2");
    ASSERT_TRUE(actions_.AddToActionQueue(L"Scan.Name", 0, a, 0));
    std::multiset<std::pair<std::wstring, std::wstring>> rows;
    for (const auto& row : ReadDetectionRows(program_.path(), L"MALQUEUE")) rows.insert({row.name, row.action});
    EXPECT_EQ(rows, (std::multiset<std::pair<std::wstring, std::wstring>>{
                        {L"Realtime.Name", L"0"}, {L"Handled.Before", L"2"}, {L"Scan.Name", L"0"}}));
}

// A target that is already gone needs no action: the second detection of one
// archive after the first took the archive, or a file deleted since the scan.
TEST_F(ThreatList, ATargetThatIsAlreadyGoneCountsAsDone) {
    for (const bool remove : {false, true}) {
        SCOPED_TRACE(remove ? "remove" : "quarantine");
        ClearDetectionRows(program_.path(), L"MALQUEUE");
        const std::wstring zip = File(L"box.zip", ZipOf({"one.com", "two.com"})), deleted = File(L"deleted.exe");
        AddMemberRow(L"AVSCAN", L"Worm.One", zip + L"^^^one.com");
        AddMemberRow(L"AVSCAN", L"Worm.Two", zip + L"^^^two.com");
        AddRow(L"AVSCAN", L"Worm.Gone", deleted);
        actions_.FillThreatList(list_, ThreatSource::ScanResults);
        std::filesystem::remove(deleted);
        const auto counts = actions_.TakeActionOnThreats(list_, false, true, remove, false);
        EXPECT_EQ(counts.acted, 3);
        EXPECT_EQ(counts.failed, 0);
        EXPECT_FALSE(std::filesystem::exists(zip));
        EXPECT_TRUE(ReadDetectionRows(program_.path(), L"MALQUEUE").empty()) << "nothing is left pending";
        EXPECT_EQ(CountText(L"<TEXT_REPORT_NO_ACTION>"), 0);
        // Both members report the action on their archive; the deleted file counts as removed.
        EXPECT_EQ(CountText(L"<TEXT_REPORT_QUA>"), remove ? 0 : 2);
        EXPECT_EQ(CountText(L"<TEXT_REPORT_REMOVED>"), remove ? 3 : 1);
    }
    // One entry whose file has gone since the scan.
    const std::wstring gone = File(L"gone.exe");
    AddRow(L"AVSCAN", L"Worm", gone);
    AddRow(L"MALQUEUE", L"Worm", gone);
    actions_.FillThreatList(list_, ThreatSource::ScanResults);
    std::filesystem::remove(gone);
    EXPECT_EQ(actions_.ApplySelectedAction(list_, 1, true, false), Selected::Done);
    EXPECT_EQ(list_.Tag(1), L"X");
    EXPECT_EQ(Rows(L"AVSCAN").at(gone).action, L"1");
    EXPECT_EQ(Rows(L"MALQUEUE").count(gone), 0u);
}

TEST_F(ThreatList, QuarantineOfTheMarkedEntryQueuesTheOthers) {
    const std::wstring a = File(L"a.exe"), b = File(L"b's.exe"), c = File(L"c.exe");
    for (const auto& path : {a, b, c}) AddRow(L"AVSCAN", L"Worm", path);
    actions_.FillThreatList(list_, ThreatSource::ScanResults);
    const int32_t marked = IndexOf(b);
    list_.SetTag(marked, PendingTag(b, true));
    const auto counts = actions_.TakeActionOnThreats(list_, false, false, false, false);
    EXPECT_EQ(counts.acted, 1) << "only the marked entry is asked for";
    EXPECT_EQ(counts.failed, 0);

    EXPECT_FALSE(std::filesystem::exists(b));
    EXPECT_EQ(QuarantineCount(), 1u);
    EXPECT_TRUE(std::filesystem::exists(a));
    EXPECT_TRUE(Rows(L"AVSCAN").empty());
    const auto queue = Rows(L"MALQUEUE");
    EXPECT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue.count(b), 0u);
    EXPECT_EQ(CountText(L"<TEXT_REPORT_QUA>"), 1);
}

TEST_F(ThreatList, RemovalOfAllQueueEntriesDeletesFilesAndRowsWithoutAReport) {
    const std::wstring a = File(L"a.exe"), zip = File(L"box.zip", ZipOf({"inner/t.com"}));
    AddRow(L"MALQUEUE", L"Worm", a);
    AddMemberRow(L"MALQUEUE", L"Worm.Zip", zip + L"^^^inner/t.com");
    AddRow(L"MALQUEUE", L"Old", L"C:\\old.exe", L"1");
    actions_.FillThreatList(list_, ThreatSource::Queue);
    ASSERT_EQ(list_.Count(), 2);
    (void)actions_.TakeActionOnThreats(list_, false, true, true, true);
    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_FALSE(std::filesystem::exists(zip));  // a member is acted on through its archive
    EXPECT_TRUE(Rows(L"MALQUEUE").empty());
    EXPECT_EQ(reportsWritten_, 0);
    EXPECT_EQ(CountText(L"<TEXT_REPORT_REMOVED>"), 2);
}

TEST_F(ThreatList, AFailedQuarantineKeepsTheFileAndTheEntryPending) {
    const std::wstring a = File(L"a.exe");
    program_.folder().WriteFile(L"Quarantine", "a file where the quarantine folder should be");
    AddRow(L"AVSCAN", L"Worm", a);
    AddRow(L"MALQUEUE", L"Worm", a);
    actions_.FillThreatList(list_, ThreatSource::ScanResults);
    EXPECT_EQ(actions_.ApplySelectedAction(list_, 1, true, false), Selected::NotTaken);
    EXPECT_EQ(list_.Tag(1), L"0" + a);
    EXPECT_EQ(Rows(L"AVSCAN").at(a).action, L"0");
    EXPECT_EQ(Rows(L"MALQUEUE").count(a), 1u);

    (void)actions_.TakeActionOnThreats(list_, false, true, false, false);
    EXPECT_TRUE(std::filesystem::exists(a));
    EXPECT_EQ(CountText(L"<TEXT_REPORT_NO_ACTION>"), 1);
    EXPECT_EQ(Rows(L"MALQUEUE").at(a).action, L"0");
}

TEST_F(ThreatList, AFileThatCannotBeRemovedIsNeverFiledAsRemoved) {
    const std::wstring a = File(L"held.exe");
    AddRow(L"AVSCAN", L"Worm", a);
    actions_.FillThreatList(list_, ThreatSource::ScanResults);
    // Held open without delete sharing: neither removal nor the removal after
    // a quarantine copy can succeed.
    HANDLE held = CreateFileW(a.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(actions_.ApplySelectedAction(list_, 1, false, true), Selected::NotTaken);
    EXPECT_EQ(actions_.ApplySelectedAction(list_, 1, false, false), Selected::NotTaken);
    EXPECT_EQ(QuarantineCount(), 0u);  // no stray copy of a file still in place
    const auto counts = actions_.TakeActionOnThreats(list_, false, true, true, false);
    CloseHandle(held);
    EXPECT_EQ(counts.acted, 0);
    EXPECT_EQ(counts.failed, 1);
    EXPECT_TRUE(std::filesystem::exists(a));
    EXPECT_EQ(CountText(L"<TEXT_REPORT_REMOVED>"), 0);
    EXPECT_EQ(Rows(L"MALQUEUE").at(a).action, L"0");
}

TEST_F(ThreatList, SingleEntryActionsRecordTheirResult) {
    const std::wstring a = File(L"a.exe"), b = File(L"b.exe");
    AddRow(L"AVSCAN", L"Worm", a);
    AddRow(L"AVSCAN", L"Worm", b);
    AddRow(L"MALQUEUE", L"Worm", a);
    AddRow(L"MALQUEUE", L"Worm", b);
    actions_.FillThreatList(list_, ThreatSource::ScanResults);
    EXPECT_EQ(actions_.ApplySelectedAction(list_, IndexOf(a), true, false), Selected::Done);
    EXPECT_EQ(actions_.ApplySelectedAction(list_, IndexOf(b), false, true), Selected::Done);
    EXPECT_EQ(list_.Tag(IndexOf(a)), L"Y");
    EXPECT_EQ(list_.Tag(IndexOf(b)), L"X");
    EXPECT_EQ(list_.Icon(IndexOf(a)), 1);
    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_FALSE(std::filesystem::exists(b));
    EXPECT_EQ(QuarantineCount(), 1u);
    const auto scan = Rows(L"AVSCAN");
    EXPECT_EQ(scan.at(a).action, L"2");
    EXPECT_EQ(scan.at(b).action, L"1");
    const auto queue = Rows(L"MALQUEUE");
    EXPECT_EQ(queue.count(a), 0u);
    EXPECT_EQ(queue.count(b), 1u);
    EXPECT_EQ(actions_.ApplySelectedAction(list_, IndexOf(a), true, false), Selected::NotTaken);  // already handled
}

// A refused move leaves every row where it was, and nothing is lost: left
// for later, the list and the results stay as they were and no report is
// written; acted on, the files are dealt with, the results stay in AVSCAN
// (the next start moves them) and the pass says they were not saved.
TEST_F(ThreatList, ResultsTheQueueRefusesStayWhereTheyWere) {
    for (const bool leaveForLater : {true, false}) {
        SCOPED_TRACE(leaveForLater ? "left for later" : "quarantined");
        ClearDetectionRows(program_.path(), L"AVSCAN");
        ClearDetectionRows(program_.path(), L"MALQUEUE");
        reportsWritten_ = 0;
        const std::wstring a = File(L"a.exe"), lost = L"not\\a full path.exe";
        AddRow(L"AVSCAN", L"Worm.A", a);
        AddRow(L"AVSCAN", L"Lost.Thing", lost);  // never found on the disk: it waits in the queue
        actions_.FillThreatList(list_, ThreatSource::ScanResults);
        ASSERT_TRUE(db_.connection()->Execute(
            "CREATE TRIGGER REFUSE_QUEUE BEFORE INSERT ON MALQUEUE BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
        const auto counts = actions_.TakeActionOnThreats(list_, leaveForLater, true, false, false);
        ASSERT_TRUE(db_.connection()->Execute("DROP TRIGGER REFUSE_QUEUE;"));
        EXPECT_FALSE(counts.saved);
        EXPECT_FALSE(db_.InTransaction());
        const auto scan = Rows(L"AVSCAN");
        ASSERT_EQ(scan.size(), 2u);
        EXPECT_EQ(scan.at(a).action, L"0");
        EXPECT_EQ(scan.at(lost).action, L"0");
        EXPECT_TRUE(Rows(L"MALQUEUE").empty());
        EXPECT_EQ(std::filesystem::exists(a), leaveForLater);
        EXPECT_EQ(list_.Count(), leaveForLater ? 2 : 0) << "left for later, the results stay open";
        EXPECT_EQ(reportsWritten_, leaveForLater ? 0 : 1) << "the report tells what was done to the files";
        // Taking writes again, the next move queues both: one quarantined
        // meanwhile waits until a clean-up pass of the queue finds it gone.
        list_.Clear();
        ASSERT_EQ(actions_.LeaveEarlierScanResultsForLater(), Move::Moved);
        const auto queued = Rows(L"MALQUEUE");
        EXPECT_EQ(queued.count(lost), 1u);
        EXPECT_EQ(queued.count(a), 1u);
    }
}

// Every other write of an action: a refused one never shows its row done.
TEST_F(ThreatList, ARowTheDatabaseRefusesIsNeverShownDone) {
    db::Connection& connection = *db_.connection();
    const auto refuse = [&](const char* operation, const char* table) {
        return connection.Execute(std::string("CREATE TRIGGER REFUSE BEFORE ") + operation + " ON " + table +
                                  " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    };
    // From the queue: the file is removed, its row stays pending, and the pass says so.
    const std::wstring queued = File(L"queued.exe");
    AddRow(L"MALQUEUE", L"Worm.Queued", queued);
    actions_.FillThreatList(list_, ThreatSource::Queue);
    ASSERT_TRUE(refuse("DELETE", "MALQUEUE"));
    const auto counts = actions_.TakeActionOnThreats(list_, false, true, true, true);
    EXPECT_EQ(counts.acted, 1);
    EXPECT_FALSE(counts.saved);
    EXPECT_FALSE(std::filesystem::exists(queued));
    ASSERT_EQ(Rows(L"MALQUEUE").size(), 1u);
    EXPECT_EQ(Rows(L"MALQUEUE").at(queued).action, L"0");
    ASSERT_TRUE(connection.Execute("DROP TRIGGER REFUSE;"));

    // One result: the file is dealt with and shown so, the row refused is told.
    const std::wstring result = File(L"result.exe");
    AddRow(L"AVSCAN", L"Worm.Result", result);
    actions_.FillThreatList(list_, ThreatSource::ScanResults);
    ASSERT_TRUE(refuse("UPDATE", "AVSCAN"));
    EXPECT_EQ(actions_.ApplySelectedAction(list_, 1, false, true), Selected::NotSaved);
    EXPECT_FALSE(std::filesystem::exists(result));
    EXPECT_EQ(list_.Tag(1), L"X");
    EXPECT_EQ(Rows(L"AVSCAN").at(result).action, L"0");

    // The clean-up pass: a gone file whose row is refused stays pending until a pass can write it.
    const std::wstring gone = File(L"gone.exe");
    AddRow(L"AVSCAN", L"Worm.Gone", gone);
    actions_.FillThreatList(list_, ThreatSource::ScanResults);
    std::filesystem::remove(gone);
    actions_.MarkThreatsHandled(list_, false);
    EXPECT_EQ(list_.Tag(IndexOf(gone)), L"0" + gone);
    ASSERT_TRUE(connection.Execute("DROP TRIGGER REFUSE;"));
    actions_.MarkThreatsHandled(list_, false);
    EXPECT_EQ(list_.Tag(IndexOf(gone)), L"X");
    EXPECT_EQ(Rows(L"AVSCAN").at(gone).action, L"1");
}

// A database that takes no write: the start tells whether results were left unmoved.
TEST_F(ThreatList, ARefusedStartTellsWhetherResultsWereLeft) {
    const ScopedEnvironmentValue refused(L"VELTRANE_TEST_FAULT", L"scan-results-refuse");
    EXPECT_EQ(actions_.LeaveEarlierScanResultsForLater(), Move::NothingToMove);
    const std::wstring a = File(L"a.exe");
    AddRow(L"AVSCAN", L"Worm.A", a);
    EXPECT_EQ(actions_.LeaveEarlierScanResultsForLater(), Move::Kept);
    EXPECT_EQ(Rows(L"AVSCAN").size(), 1u);
    EXPECT_TRUE(Rows(L"MALQUEUE").empty());
}

TEST_F(ThreatList, CleanUpMarksOnlyFilesThatAreReallyGone) {
    wchar_t freeDrive = 0;
    const DWORD drives = GetLogicalDrives();
    for (wchar_t letter = L'Q'; letter <= L'Y' && !freeDrive; ++letter)
        if (!(drives & (1u << (letter - L'A')))) freeDrive = letter;
    ASSERT_NE(freeDrive, 0);
    const std::wstring gone = File(L"gone.exe"), kept = File(L"kept.exe");
    const std::wstring folderGone = File(L"sub\\deep.exe");
    const std::wstring unplugged = std::wstring(1, freeDrive) + L":\\data\\x.exe";
    for (const auto& path : {gone, kept, folderGone, unplugged}) AddRow(L"AVSCAN", L"Worm", path);
    actions_.FillThreatList(list_, ThreatSource::ScanResults);
    std::filesystem::remove(gone);
    std::filesystem::remove_all(files_.path() / L"sub");

    actions_.MarkThreatsHandled(list_, false);
    EXPECT_EQ(list_.Tag(IndexOf(gone)), L"X");
    EXPECT_EQ(list_.Icon(IndexOf(gone)), 1);
    EXPECT_EQ(list_.Tag(IndexOf(folderGone)), L"X");
    EXPECT_EQ(list_.Tag(IndexOf(kept)), L"0" + kept);
    EXPECT_EQ(list_.Tag(IndexOf(unplugged)), L"0" + unplugged);  // the drive may come back
    const auto scan = Rows(L"AVSCAN");
    EXPECT_EQ(scan.at(gone).action, L"1");
    EXPECT_EQ(scan.at(unplugged).action, L"0");

    AddRow(L"MALQUEUE", L"Worm", kept);
    actions_.FillThreatList(list_, ThreatSource::Queue);
    std::filesystem::remove(kept);
    actions_.MarkThreatsHandled(list_, true);
    EXPECT_EQ(list_.Tag(1), L"X");
    EXPECT_TRUE(Rows(L"MALQUEUE").empty());
}

}  // namespace

namespace {

// "^" is legal in names: a row filed as a plain file is exactly that file,
// whatever "^^^" it carries, and a file whose name is a cut of it is never
// touched, also when the detected file is gone; a member's archive is the
// longest part before a "^^^" that is an archive holding it.
TEST_F(ThreatList, AStoredPathThatNamesAFileIsThatFile) {
    for (const bool remove : {false, true}) {
        SCOPED_TRACE(remove ? "remove" : "quarantine");
        const std::wstring sub = remove ? L"r\\" : L"q\\";
        const struct {
            std::wstring detected;  // the file on disk the stored text names
            std::wstring member;    // "^^^" and a member, or ""
            std::wstring cut;       // a clean file whose path is a cut of the stored text, or ""
            bool gone;              // the detected file is deleted before the action
        } cases[] = {
            {L"victim^^^y\\test1.com", L"", L"victim", false},
            {L"alone^^^y\\test2.com", L"", L"", false},
            {L"beside^^^z.com", L"", L"beside", false},
            {L"box^^^1.zip", L"^^^in^^^ner\\t.com", L"box", false},
            {L"deleted^^^y\\test3.com", L"", L"deleted", true},
            {L"went^^^z.com", L"", L"went", true},
            {L"trailing^^^", L"", L"", false},
        };
        for (const auto& c : cases) {
            const std::wstring detected =
                c.member.empty() ? File(sub + c.detected) : File(sub + c.detected, ZipOf({"in^^^ner/t.com"}));
            if (c.member.empty())
                AddRow(L"AVSCAN", L"Worm", detected);
            else
                AddMemberRow(L"AVSCAN", L"Worm", detected + c.member);
            if (!c.cut.empty()) File(sub + c.cut, "clean");
        }
        actions_.FillThreatList(list_, ThreatSource::ScanResults);
        int gone = 0;
        for (const auto& c : cases) {
            if (!c.gone) continue;
            std::filesystem::remove(files_.path() / (sub + c.detected));
            ++gone;
        }
        const size_t quarantinedBefore = QuarantineCount();
        const auto counts = actions_.TakeActionOnThreats(list_, false, true, remove, false);
        EXPECT_EQ(counts.acted, static_cast<int32_t>(std::size(cases)));
        EXPECT_EQ(counts.failed, 0);
        for (const auto& c : cases) {
            EXPECT_FALSE(std::filesystem::exists(files_.path() / (sub + c.detected))) << c.detected;
            if (!c.cut.empty()) {
                EXPECT_EQ(ReadWholeFile(files_.path() / (sub + c.cut)), "clean") << c.cut;
            }
        }
        // A file already gone needs no action and is reported as removed.
        const int all = static_cast<int>(std::size(cases));
        EXPECT_EQ(CountText(L"<TEXT_REPORT_REMOVED>"), remove ? all : gone);
        EXPECT_EQ(CountText(L"<TEXT_REPORT_QUA>"), remove ? 0 : all - gone);
        EXPECT_EQ(QuarantineCount() - quarantinedBefore, remove ? 0u : static_cast<size_t>(all - gone));
        EXPECT_TRUE(ReadDetectionRows(program_.path(), L"MALQUEUE").empty());
    }
}

// The queued detection of a file deleted since a report-only scan, acted on
// from the queue or as a single entry: already gone, and the clean file of
// the cut name beside it stays where and as it is.
TEST_F(ThreatList, AQueuedFileThatIsGoneTakesNoFileOfACutName) {
    int round = 0;
    for (const bool remove : {false, true}) {
        for (const bool single : {false, true}) {
            SCOPED_TRACE(std::string(remove ? "remove" : "quarantine") + (single ? ", single entry" : ", queue"));
            const std::wstring folder = std::to_wstring(++round) + L"\\";
            const std::wstring detected = File(folder + L"victim^^^y\\test.com");
            const std::wstring victim = File(folder + L"victim", "clean");
            AddRow(L"MALQUEUE", L"Worm", detected);
            AddRow(L"AVSCAN", L"Worm", detected);
            actions_.FillThreatList(list_, single ? ThreatSource::ScanResults : ThreatSource::Queue);
            ASSERT_EQ(list_.Count(), 1);
            std::filesystem::remove(detected);
            if (single) {
                EXPECT_EQ(actions_.ApplySelectedAction(list_, 1, true, remove), Selected::Done);
                EXPECT_EQ(list_.Tag(1), L"X");
                EXPECT_EQ(Rows(L"AVSCAN").at(detected).action, L"1");
            } else {
                const auto counts = actions_.TakeActionOnThreats(list_, false, true, remove, true);
                EXPECT_EQ(counts.acted, 1);
                EXPECT_EQ(CountText(L"<TEXT_REPORT_REMOVED>"), 1);
            }
            EXPECT_TRUE(Rows(L"MALQUEUE").empty());
            EXPECT_EQ(ReadWholeFile(victim), "clean");
            EXPECT_EQ(QuarantineCount(), 0u);
            ASSERT_TRUE(db_.DeleteRecord(L"AVSCAN", db::SqlEquals(L"MALPATH", detected)));
            list_.Clear();
        }
    }
}

}  // namespace

namespace {

// How an entry is acted on: a pass over the scan's list, a pass over the
// queue, or the single-entry command of the list.
enum class Road { List, Queue, Single };
const char* RoadName(Road road) {
    return road == Road::List ? "list" : road == Road::Queue ? "queue" : "single entry";
}

class ThreatRoads : public ThreatList {
protected:
    // Lists the rows added to both tables from the road's table, and acts on all.
    void ActOnAll(Road road, bool remove) {
        actions_.FillThreatList(list_, road == Road::Queue ? ThreatSource::Queue : ThreatSource::ScanResults);
        if (road == Road::Single) {
            for (int32_t index = 1; index <= list_.Count(); ++index)
                EXPECT_EQ(actions_.ApplySelectedAction(list_, index, true, remove), Selected::Done) << index;
            list_.Clear();
        } else {
            const auto counts = actions_.TakeActionOnThreats(list_, false, true, remove, road == Road::Queue);
            EXPECT_EQ(counts.failed, 0);
        }
        ClearDetectionRows(program_.path(), L"AVSCAN");
        ClearDetectionRows(program_.path(), L"MALQUEUE");
    }
    void AddToBoth(const std::wstring& path, const wchar_t* archiveFlag = L"0") {
        AddRow(L"AVSCAN", L"Worm", path, L"0", archiveFlag);
        AddRow(L"MALQUEUE", L"Worm", path, L"0", archiveFlag);
    }
    // A file named "a.zip^^^m.com" in the folder and beside it the archive
    // "a.zip" holding "m.com": one path text, with a queued row of each kind
    // in the table (the member's named "Worm.Member", the file's "Worm.Plain").
    struct SharedPath {
        std::wstring archive, path;
    };
    SharedPath AddSharedPathRows(const std::wstring& folder, const wchar_t* table) {
        SharedPath shared{File(folder + L"a.zip", ZipOf({"m.com"}))};
        shared.path = shared.archive + L"^^^m.com";
        EXPECT_EQ(File(folder + L"a.zip^^^m.com"), shared.path);
        AddRow(table, L"Worm.Member", shared.path, L"0", L"1");
        AddRow(table, L"Worm.Plain", shared.path, L"0", L"0");
        return shared;
    }
    // The list's index of the member's entry of such a pair.
    int32_t MemberIndex() const { return list_.Text(1) == L"  Worm.Member" ? 1 : 2; }
    // The original paths the quarantine holds, with the bytes of each.
    std::map<std::wstring, std::string> Quarantined() const {
        std::map<std::wstring, std::string> held;
        const auto folder = program_ / L"Quarantine";
        if (!std::filesystem::is_directory(folder)) return held;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::wstring original;
            std::vector<uint8_t> bytes;
            if (FileActions::ReadQuarantineFile(entry.path().wstring(), original, bytes))
                held[original] = std::string(bytes.begin(), bytes.end());
            // Every copy is a file by its plain path, never a device; it is
            // removed through the literal form, so one wrongly named as a
            // device is never opened as that device.
            EXPECT_EQ(PlainPathAsTheSystemTakesIt(entry.path().wstring()), entry.path().wstring());
            EXPECT_TRUE(RemoveExactFile(entry.path().wstring())) << entry.path();
        }
        return held;
    }
};

// Any program can make "twin.com." or "twin.com "; the system would rewrite
// either to "twin.com". Each action takes the named file, and the clean twin
// beside it keeps its bytes.
TEST_F(ThreatRoads, ANameEndingInADotOrBlankIsActedOnAsItself) {
    int round = 0;
    for (const wchar_t* ending : {L".", L" "}) {
        for (const bool remove : {false, true}) {
            for (const Road road : {Road::List, Road::Queue, Road::Single}) {
                SCOPED_TRACE(::testing::Message() << (ending[0] == L'.' ? "dot, " : "blank, ")
                                                << (remove ? "remove, " : "quarantine, ") << RoadName(road));
                const std::wstring twin = File(std::to_wstring(++round) + L"\\twin.com", "clean twin");
                const std::wstring named = twin + ending;
                ASSERT_TRUE(WriteExactFile(named, "detected bytes"));
                AddToBoth(named);
                ActOnAll(road, remove);
                EXPECT_EQ(ReadExactFile(named), std::nullopt);
                EXPECT_EQ(ReadExactFile(twin), "clean twin");
                const auto held = Quarantined();
                if (remove) {
                    EXPECT_TRUE(held.empty());
                } else {
                    // The copy names the file it came from, so it goes back to that name.
                    ASSERT_EQ(held.size(), 1u);
                    EXPECT_EQ(held.begin()->first, named);
                    EXPECT_EQ(held.begin()->second, "detected bytes");
                }
            }
        }
    }
    // Gone since the scan while its twin stays: the clean-up marks it handled.
    const std::wstring twin = File(L"gone\\twin.com", "clean twin");
    const std::wstring named = twin + L".";
    ASSERT_TRUE(WriteExactFile(named, "detected bytes"));
    AddRow(L"AVSCAN", L"Worm", named);
    actions_.FillThreatList(list_, ThreatSource::ScanResults);
    actions_.MarkThreatsHandled(list_, false);
    EXPECT_EQ(list_.Tag(1), L"0" + named) << "still there";
    ASSERT_TRUE(FileActions().RemoveFile(named));
    actions_.MarkThreatsHandled(list_, false);
    EXPECT_EQ(list_.Tag(1), L"X");
    EXPECT_EQ(ReadExactFile(twin), "clean twin");
}

// Any program can make "nul.com" or "CON", which a plain path takes for a
// device. Every action takes the named file (or the archive so named) as
// itself, and the quarantine's copy goes back to that name.
TEST_F(ThreatRoads, ADeviceNameIsActedOnAsItself) {
    const wchar_t* names[] = {L"nul.com", L"CON", L"aux.exe", L"COM1.com", L"con.", L"lpt1.zip"};
    int round = 0;
    for (const bool remove : {false, true}) {
        for (const Road road : {Road::List, Road::Queue, Road::Single}) {
            SCOPED_TRACE(::testing::Message() << (remove ? "remove, " : "quarantine, ") << RoadName(road));
            const std::wstring clean = File(std::to_wstring(++round) + L"\\plain.com", "clean");
            const std::wstring root = files_.wpath() + L"\\" + std::to_wstring(round) + L"\\";
            std::map<std::wstring, std::string> written;
            for (const wchar_t* name : names) {
                const std::string bytes = "detected bytes of " + std::to_string(written.size());
                ASSERT_TRUE(WriteExactFile(root + name, bytes)) << name;
                AddToBoth(root + name);
                written[root + name] = bytes;
            }
            // A member row of an archive so named takes that archive.
            written[root + L"prn.zip"] = ZipOf({"m.com"});
            ASSERT_TRUE(WriteExactFile(root + L"prn.zip", written[root + L"prn.zip"]));
            AddToBoth(root + L"prn.zip^^^m.com", L"1");
            ActOnAll(road, remove);
            for (const auto& [named, bytes] : written) EXPECT_EQ(ReadExactFile(named), std::nullopt) << named;
            EXPECT_EQ(ReadWholeFile(clean), "clean");
            const std::map<std::wstring, std::string> none;
            EXPECT_EQ(Quarantined(), remove ? none : written);
        }
    }
}

// A member row acts on the archive that holds its member, found among the
// cuts of its path before a "^^^", or on nothing: a clean file whose name is
// a cut of the path is never taken, be it longer than the archive's name or
// standing in for an archive that went.
TEST_F(ThreatRoads, AMemberRowActsOnlyOnTheArchiveThatHoldsIt) {
    int round = 0;
    for (const bool remove : {false, true}) {
        for (const Road road : {Road::List, Road::Queue, Road::Single}) {
            SCOPED_TRACE(::testing::Message() << (remove ? "remove, " : "quarantine, ") << RoadName(road));
            const std::wstring folder = std::to_wstring(++round) + L"\\";
            // m.zip holds "x^^^y.com"; a clean "m.zip^^^x" lies beside it.
            const std::wstring m = File(folder + L"m.zip", ZipOf({"x^^^y.com"}));
            const std::wstring mCut = File(folder + L"m.zip^^^x", "clean");
            // n.zip holds "^lead.com"; a clean "n.zip^" lies beside it.
            const std::wstring n = File(folder + L"n.zip", ZipOf({"^lead.com"}));
            const std::wstring nCut = File(folder + L"n.zip^", "clean");
            // "box^^^1.zip" held t.com and was deleted after the scan; a clean "box" lies beside it.
            const std::wstring box = File(folder + L"box^^^1.zip", ZipOf({"t.com"}));
            const std::wstring boxCut = File(folder + L"box", "clean");
            AddToBoth(m + L"^^^x^^^y.com", L"1");
            AddToBoth(n + L"^^^^lead.com", L"1");
            AddToBoth(box + L"^^^t.com", L"1");
            std::filesystem::remove(box);
            ActOnAll(road, remove);
            EXPECT_FALSE(std::filesystem::exists(m));
            EXPECT_FALSE(std::filesystem::exists(n));
            for (const auto& clean : {mCut, nCut, boxCut}) EXPECT_EQ(ReadWholeFile(clean), "clean") << clean;
            const auto held = Quarantined();
            if (remove) {
                EXPECT_TRUE(held.empty());
            } else {
                ASSERT_EQ(held.size(), 2u);
                EXPECT_EQ(held.count(m), 1u);
                EXPECT_EQ(held.count(n), 1u);
            }
            if (road != Road::Single) {
                // The archive that went counts as removed; nothing stays pending.
                EXPECT_EQ(CountText(L"<TEXT_REPORT_NO_ACTION>"), 0);
                EXPECT_EQ(CountText(L"<TEXT_REPORT_REMOVED>"), remove ? 3 : 1);
            }
        }
    }
}

// A plain file named "a.zip^^^m.com" and the member "m.com" of "a.zip" share
// the path text: each row is acted on and recorded on its own, and acting on
// one leaves the other's row pending.
TEST_F(ThreatRoads, APlainFileAndAMemberOfOnePathAreTwoEntries) {
    for (const bool memberFirst : {true, false}) {
        SCOPED_TRACE(memberFirst ? "member first" : "plain file first");
        const std::wstring folder = memberFirst ? L"mf\\" : L"pf\\";
        const std::wstring archive = File(folder + L"a.zip", ZipOf({"m.com"}));
        const std::wstring plain = File(folder + L"a.zip^^^m.com");
        const std::wstring path = archive + L"^^^m.com";
        ASSERT_EQ(plain, path);
        AddRow(L"AVSCAN", L"Worm.Member", path, L"0", L"1");
        AddRow(L"AVSCAN", L"Worm.Plain", path, L"0", L"0");
        AddRow(L"MALQUEUE", L"Worm.Member", path, L"0", L"1");
        AddRow(L"MALQUEUE", L"Worm.Plain", path, L"0", L"0");
        actions_.FillThreatList(list_, ThreatSource::ScanResults);
        ASSERT_EQ(list_.Count(), 2);
        const int32_t member = list_.Text(1) == L"  Worm.Member" ? 1 : 2, own = 3 - member;
        EXPECT_EQ(actions_.ApplySelectedAction(list_, memberFirst ? member : own, true, true), Selected::Done);
        EXPECT_EQ(std::filesystem::exists(archive), !memberFirst);
        EXPECT_EQ(std::filesystem::exists(plain), memberFirst);
        auto queue = ReadDetectionRows(program_.path(), L"MALQUEUE");
        ASSERT_EQ(queue.size(), 1u) << "the other row stays queued";
        EXPECT_EQ(queue[0].name, memberFirst ? L"Worm.Plain" : L"Worm.Member");
        EXPECT_EQ(actions_.ApplySelectedAction(list_, memberFirst ? own : member, true, true), Selected::Done);
        EXPECT_FALSE(std::filesystem::exists(archive));
        EXPECT_FALSE(std::filesystem::exists(plain));
        EXPECT_TRUE(ReadDetectionRows(program_.path(), L"MALQUEUE").empty());
        for (const auto& row : ReadDetectionRows(program_.path(), L"AVSCAN")) EXPECT_EQ(row.action, L"1") << row.name;
        ClearDetectionRows(program_.path(), L"AVSCAN");
    }
}

// Such a pair in the queue, one of them marked: the pass over the marked
// entries acts on that one and deletes its row only; the other stays queued.
TEST_F(ThreatRoads, AQueuePassDeletesOnlyTheRowOfTheEntryItActedOn) {
    for (const bool memberActed : {true, false}) {
        SCOPED_TRACE(memberActed ? "member acted on" : "plain file acted on");
        ClearDetectionRows(program_.path(), L"MALQUEUE");
        const auto [archive, path] = AddSharedPathRows(memberActed ? L"qm\\" : L"qp\\", L"MALQUEUE");
        actions_.FillThreatList(list_, ThreatSource::Queue);
        ASSERT_EQ(list_.Count(), 2);
        list_.SetTag(memberActed ? MemberIndex() : 3 - MemberIndex(), PendingTag(path, true, memberActed));

        const auto counts = actions_.TakeActionOnThreats(list_, false, false, true, true);
        EXPECT_EQ(counts.acted, 1);
        EXPECT_EQ(std::filesystem::exists(archive), !memberActed);
        EXPECT_EQ(std::filesystem::exists(path), memberActed);
        const auto queue = ReadDetectionRows(program_.path(), L"MALQUEUE");
        ASSERT_EQ(queue.size(), 1u) << "the other row stays queued";
        EXPECT_EQ(queue[0].name, memberActed ? L"Worm.Plain" : L"Worm.Member");
        EXPECT_EQ(queue[0].archive, memberActed ? L"0" : L"1");
        EXPECT_EQ(queue[0].action, L"0");
    }
}

// Such a pair, one of whose files went since the scan: the clean-up marks
// that entry handled and deletes (queue) or updates (scan results) its row
// only; the other entry and its row stay pending.
TEST_F(ThreatRoads, TheCleanUpTakesOnlyTheRowWhoseFileWent) {
    int round = 0;
    for (const bool queue : {true, false}) {
        for (const bool memberGone : {true, false}) {
            SCOPED_TRACE(::testing::Message() << (queue ? "queue, " : "scan results, ")
                                            << (memberGone ? "archive gone" : "plain file gone"));
            const wchar_t* table = queue ? L"MALQUEUE" : L"AVSCAN";
            ClearDetectionRows(program_.path(), table);
            const auto [archive, path] = AddSharedPathRows(std::to_wstring(++round) + L"\\", table);
            actions_.FillThreatList(list_, queue ? ThreatSource::Queue : ThreatSource::ScanResults);
            ASSERT_EQ(list_.Count(), 2);
            const int32_t gone = memberGone ? MemberIndex() : 3 - MemberIndex();
            ASSERT_TRUE(std::filesystem::remove(memberGone ? archive : path));

            actions_.MarkThreatsHandled(list_, queue);
            EXPECT_EQ(list_.Tag(gone), L"X");
            EXPECT_EQ(list_.Tag(3 - gone), PendingTag(path, false, !memberGone));
            std::map<std::wstring, std::wstring> actions;  // by name
            for (const auto& row : ReadDetectionRows(program_.path(), table)) actions[row.name] = row.action;
            const std::wstring goneName = memberGone ? L"Worm.Member" : L"Worm.Plain";
            const std::wstring keptName = memberGone ? L"Worm.Plain" : L"Worm.Member";
            if (queue)
                EXPECT_EQ(actions, (std::map<std::wstring, std::wstring>{{keptName, L"0"}}));
            else
                EXPECT_EQ(actions, (std::map<std::wstring, std::wstring>{{goneName, L"1"}, {keptName, L"0"}}));
            list_.Clear();
        }
    }
}

}  // namespace
