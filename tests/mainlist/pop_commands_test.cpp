// The commands of the list's pop-up menus on a real list view: the
// terminate commands against real processes (copies of a sleeping helper,
// one of which starts a chain of children), quarantine and remove through
// the threat actions over a test "trtexp.sys", and the shell seams of
// go-to-location and the false-positive page.
#include "app/core/listview/list_view_control.h"
#include "app/core/threats/threat_actions.h"
#include "app/mainwindow/list_rules.h"
#include "libs/win32/message_pump.h"
#include "outside/dbaccess/sql_text.h"
#include "suite/processes/process_control.h"
#include "tests/common/common_library_fixture.h"
#include "tests/mainlist/list_test_bed.h"
#include "tests/receiver/detection_rows.h"
#include "tests/support/child_process.h"
#include "tests/support/program_folder.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <filesystem>
#include <memory>

using namespace veltrane;
using namespace veltrane::app;
using namespace veltrane::testing;

namespace {

// How long a process of the test may take to start, or to end, on a loaded
// machine: Wine starts a process tree of three in seconds there. The waits
// end as soon as it is done.
constexpr DWORD kProcessWaitMs = 30000;

// The helper program must lie in the same folder as the test program, whose path is used to find
// it.
std::filesystem::path Sleeper() {
    wchar_t self[MAX_PATH * 2];
    GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
    return std::filesystem::path(self).parent_path() / L"tree_sleeper.exe";
}

// Looks the id up in the process list, which also works for processes the test did not start and
// has no handle to.
bool Alive(DWORD id) {
    const auto list = GetProcessList();
    return std::any_of(list.begin(), list.end(), [id](const app::ProcessEntry& e) { return e.processId == id; });
}

// The running child of a process (0 until it has one).
DWORD ChildOf(DWORD parent) {
    // The first match wins, so the result is definite only for a process with a single child, as
    // in the helper's chain.
    for (const app::ProcessEntry& e : GetProcessList())
        if (e.parentProcessId == parent) return e.processId;
    return 0;
}

// Adds real child processes to the list and database. children_ is declared after the folders and
// so destroyed before them: the programs run from copies in those folders, which must last as long
// as the processes do.
class PopCommandsTest : public CommonLibraryTest {
protected:
    void SetUp() override {
        CommonLibraryTest::SetUp();
        ClearDetectionRows(program_.path(), L"AVSCAN");
        ClearDetectionRows(program_.path(), L"MALQUEUE");
        ASSERT_TRUE(db_.OpenDatabase2((program_ / L"trtexp.sys").wstring(), L"", L"KWDvirlx4"));
        types_.LoadMalwareTypeTable([](std::wstring_view key) { return L"<" + std::wstring(key) + L">"; });
        ASSERT_TRUE(bed_.Build(&actions_, program_.path().wstring()));
        // The menu is not shown: the test chooses the entry itself.
        bed_.pops().SetMenuShower([this](FrmPops&, PopMenu menu, HWND) { popped_.push_back(menu); });
    }

    ChildProcess& Start(const TempFolder& folder, const wchar_t* name, int depth = 0) {
        const auto program = folder.path() / name;
        // A copy under its own name gives the process the image name and path the test wants. A
        // second call with the same name and folder starts another process from the same copy.
        if (!std::filesystem::exists(program)) std::filesystem::copy_file(Sleeper(), program);
        children_.push_back(std::make_unique<ChildProcess>(program, std::to_wstring(depth)));
        EXPECT_TRUE(children_.back()->started());
        // The reference stays valid when more children are added, because the vector moves the
        // pointers and not the objects.
        return *children_.back();
    }

    // The process list refreshed, and the row of a process chosen with the right button.
    void ChooseProcessRow(DWORD id) {
        bed_.page = {screen::kProcesses, 0, screen::kMain};
        (void)bed_.list().LoadListIcons(kListProcesses);
        bed_.list().SetListColumns(kListProcesses);
        bed_.list().RefreshProcList();
        // If the process is not listed RowOfId gives 0, which the check in ChooseRow turns into a
        // failure.
        ChooseRow(RowOfId(id));
    }
    void ChooseRow(int32_t row) {
        ASSERT_GE(row, 1);
        // The list of processes can be longer than the window, and Click aims at the row's place
        // in it, so a row out of view has to be scrolled in first.
        SendMessageW(bed_.host().Window(), LVM_ENSUREVISIBLE, row - 1, FALSE);
        // The right button selects the row and sets the menu's entries without marking anything.
        // Choose then acts on this selection.
        bed_.Click(row, 2);
        ASSERT_EQ(bed_.list().SelectedRow(), row);
    }
    int32_t RowOfId(DWORD id) {
        for (int32_t i = 1; i <= bed_.model().Count(); ++i)
            if (bed_.model().SubItem(i, 1) == std::to_wstring(id)) return i;
        return 0;
    }
    std::vector<std::wstring> MessageKeys() {
        std::vector<std::wstring> keys;
        // The title is piece 0 of the text, so a key here looks like "<KEY:0>".
        for (const auto& shown : bed_.messages) keys.push_back(shown.message.title);
        return keys;
    }
    // WaitForExit has a value once the process has ended and none if the time runs out first.
    static bool Ends(ChildProcess& child) { return child.WaitForExit(kProcessWaitMs).has_value(); }

    ProgramFolder program_{L"trtexp.sys"};
    TempFolder files_, folderA_, folderB_;
    db::DbAccess db_;
    classification::MalwareTypeTable types_;
    ThreatActions actions_{db_, program_.path().wstring(), &ListTestBed::Text, types_};
    ListTestBed bed_;
    std::vector<PopMenu> popped_;
    std::vector<std::unique_ptr<ChildProcess>> children_;
};

TEST_F(PopCommandsTest, TerminateProcessEndsTheChosenProcessOnlyWhileItRunsTheImageShown) {
    // The plain case: the row is true to the process, so it ends without a question and is gone
    // from the refreshed list.
    ChildProcess& single = Start(folderA_, L"Single.exe");
    ChooseProcessRow(single.id());
    bed_.calls.clear();
    bed_.pops().Choose(PopItem::mnuTerminateProcess);
    EXPECT_TRUE(Ends(single));
    EXPECT_TRUE(bed_.messages.empty()) << "no confirmation, no failure";
    EXPECT_EQ(RowOfId(single.id()), 0) << "the list is refreshed";

    // The row is old: its id now runs another program (the row still shows
    // the path it had). That program is left alone and the failure is shown.
    ChildProcess& other = Start(folderB_, L"Other.exe");
    ChooseProcessRow(other.id());
    // Only the path in the row is changed; the id still belongs to Other.exe. The command has to
    // compare the path with the running image before it ends anything.
    bed_.model().SetSubItem(bed_.list().SelectedRow(), 3, (folderA_.path() / L"Single.exe").wstring());
    bed_.pops().Choose(PopItem::mnuTerminateProcess);
    EXPECT_TRUE(other.Running());
    EXPECT_EQ(MessageKeys(), std::vector<std::wstring>{L"<TDESC_FAILED_TO_TERMINATE:0>"});
    EXPECT_EQ(bed_.messages[0].message.button1, L"<BUTTON_OK>");
    EXPECT_EQ(bed_.messages[0].message.color, 0xFFFFu);
    // The refresh reads the processes anew, so the row made up above is replaced by the true one.
    EXPECT_GE(RowOfId(other.id()), 1) << "refreshed all the same";

    // A process that has ended meanwhile: the kill fails and says so.
    ChooseProcessRow(other.id());
    // The process ends after the refresh, so the row still names it. The child object holds a
    // handle, and Windows does not give the id to another process while one is open.
    TerminateProcess(other.handle(), 0);
    ASSERT_TRUE(Ends(other));
    bed_.messages.clear();
    bed_.pops().Choose(PopItem::mnuTerminateProcess);
    EXPECT_EQ(MessageKeys(), std::vector<std::wstring>{L"<TDESC_FAILED_TO_TERMINATE:0>"});
}

TEST_F(PopCommandsTest, TerminateTreeEndsTheProcessAndItsDescendantsNotItsSiblings) {
    // Depth 2 makes the helper start a child that starts a child of its own: a chain of three with
    // the root. The sibling has depth 0 and starts none.
    ChildProcess& root = Start(folderA_, L"Root.exe", 2);
    ChildProcess& sibling = Start(folderA_, L"Sibling.exe");
    DWORD child = 0, grandchild = 0;
    // The left side of && assigns child before the right side looks for its child. Both must be
    // running before the command, or the tree would be smaller than the one tested.
    ASSERT_TRUE(win32::WaitUntil([&] { return (child = ChildOf(root.id())) != 0 && (grandchild = ChildOf(child)) != 0; },
                                 kProcessWaitMs));
    ChooseProcessRow(root.id());
    bed_.calls.clear();
    bed_.pops().Choose(PopItem::mnuTerminateTree);
    // The question is the single message expected, so a failure to end any of the processes would
    // show here as a second one. The answer is 1, the bed's default, which means yes.
    EXPECT_EQ(MessageKeys(), std::vector<std::wstring>{L"<TDESC_TERMINATE_TREE:0>"});
    EXPECT_EQ(bed_.messages[0].message.button1, L"<BUTTON_YES>");
    EXPECT_EQ(bed_.messages[0].message.button2, L"<BUTTON_NO>");
    EXPECT_TRUE(bed_.messages[0].formEnabled) << "the question comes before the form is disabled";
    EXPECT_TRUE(Ends(root));
    // The test has no handles to these two, so it asks the process list until both ids are gone.
    EXPECT_TRUE(win32::WaitUntil([&] { return !Alive(child) && !Alive(grandchild); }, kProcessWaitMs));
    EXPECT_TRUE(sibling.Running()) << "a process of the same parent is no descendant";
    EXPECT_TRUE(Alive(GetCurrentProcessId()));
    ASSERT_FALSE(bed_.calls.empty());
    // The form is disabled before the work begins and enabled after it, so the calls recorded by
    // the refresh must lie between the first and the last entry.
    EXPECT_EQ(bed_.calls.front(), L"enabled 0");
    EXPECT_EQ(bed_.calls.back(), L"enabled 1");
    EXPECT_TRUE(IsWindowEnabled(bed_.Window()));
}

// Both commands run on the same four processes. They differ over the one with the same name in
// another folder, which ends by name and stays by path.
TEST_F(PopCommandsTest, TerminateByNameOrPathEndsEveryMatchingRow) {
    struct Case {
        const char* name;
        PopItem item;
        const wchar_t* key;
        bool sameNameElsewhereEnds;
    } cases[] = {
        {"by image name", PopItem::mnuByImageName, L"<TDESC_TERMINATE_BY_IMAGE:0>", true},
        {"by image path", PopItem::mnuTermByPath, L"<TDESC_TERMINATE_BY_PATH:0>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder one, two;
        ChildProcess& first = Start(one, L"Match.exe");
        ChildProcess& second = Start(one, L"Match.exe");
        ChildProcess& elsewhere = Start(two, L"MATCH.exe");  // the name in another case, in another folder
        ChildProcess& unrelated = Start(one, L"Unrelated.exe");
        ChooseProcessRow(first.id());
        // Blanks and case in the rows do not stand in the way.
        const int32_t row = RowOfId(second.id());
        // The command reads the rows as they stand, so this must come after the refresh in
        // ChooseProcessRow. The name and the path are both altered, to serve either case, while
        // the id in its own column is left alone.
        bed_.model().SetText(row, L"   mAtCh.ExE  ");
        bed_.model().SetSubItem(row, 3, L" " + (one.path() / L"MATCH.EXE").wstring() + L" ");
        bed_.messages.clear();
        bed_.pops().Choose(c.item);
        EXPECT_EQ(MessageKeys(), std::vector<std::wstring>{c.key});
        EXPECT_TRUE(Ends(first));
        EXPECT_TRUE(Ends(second));
        // Both sides are negated: by name the process ends, which gives false and false; by path
        // it runs on, which gives true and true. Proving that it stays costs the full wait, so
        // that one is kept to 300.
        EXPECT_EQ(!elsewhere.WaitForExit(c.sameNameElsewhereEnds ? 5000 : 300).has_value(), !c.sameNameElsewhereEnds);
        EXPECT_TRUE(unrelated.Running());
        EXPECT_TRUE(IsWindowEnabled(bed_.Window()));
        // The processes must go before the folders of this round do, and before the next round,
        // which starts programs of the same name again.
        children_.clear();
    }
}

TEST_F(PopCommandsTest, ASeveralCommandAnsweredNoOrOnAnEmptyListChangesNothing) {
    ChildProcess& process = Start(folderA_, L"Stays.exe");
    ChooseProcessRow(process.id());
    // The command for a single process is not among these, since it asks nothing and could not be
    // answered with no.
    for (PopItem item : {PopItem::mnuTerminateTree, PopItem::mnuByImageName, PopItem::mnuTermByPath}) {
        bed_.messageAnswer = 2;
        bed_.calls.clear();
        bed_.pops().Choose(item);
        // Put back to yes at once, because the command on the empty list below has to get past its
        // question.
        bed_.messageAnswer = 1;
        EXPECT_TRUE(bed_.calls.empty()) << "no disabling, no refresh";
    }
    bed_.model().Clear();
    bed_.messages.clear();
    bed_.pops().Choose(PopItem::mnuByImageName);
    EXPECT_EQ(bed_.messages.size(), 1u) << "it asks";
    // The answer was yes, yet with no rows the command stops before it disables the form or
    // refreshes the list.
    EXPECT_TRUE(bed_.calls.empty());
    EXPECT_TRUE(IsWindowEnabled(bed_.Window()));
    EXPECT_TRUE(process.Running());
}

// Detections: quarantine and remove through the threat actions.
class PopDetectionsTest : public PopCommandsTest {
protected:
    // Writes a real file, because quarantine and remove are judged by whether it is gone
    // afterwards.
    std::wstring File(const std::wstring& name) { return files_.WriteFile(name, "threat bytes").wstring(); }
    // archiveFlag "1": the row names an archive member, as the scan files one.
    void AddRow(const wchar_t* table, const std::wstring& name, const std::wstring& path,
                const wchar_t* archiveFlag = L"0") {
        ASSERT_TRUE(db_.AddRecord(table, L"MALNAME,MALARCH,MALPATH,AVACTION",
                                  db::SqlValueList({name, archiveFlag, path, L"0"})));
    }
    // Coming from the main screen the list shows the queue, from another screen the scan results.
    // The page and the source must agree, since the commands go by the page.
    void Show(int32_t prevFrame) {
        bed_.page = {screen::kActionQueue, 0, prevFrame};
        ASSERT_HRESULT_SUCCEEDED(bed_.list().LoadListIcons(kListDetections));
        bed_.list().SetListColumns(kListDetections);
        actions_.FillThreatList(bed_.model(), prevFrame == screen::kMain ? ThreatSource::Queue : ThreatSource::ScanResults);
    }
    int32_t QueueRows() {
        // Counts the queue in a second list, so the one under test keeps its rows and selection. A
        // function that returns a value cannot use ASSERT, hence the EXPECT.
        ListTestBed other;
        EXPECT_TRUE(other.Build(nullptr, L""));
        actions_.FillThreatList(other.model(), ThreatSource::Queue);
        return other.model().Count();
    }
};

// Runs each command twice on the same row: first with the file held open, so that it must fail and
// change nothing, then with the file free.
TEST_F(PopDetectionsTest, QuarantineAndRemoveCountARowDoneOnlyWhenTheFileWent) {
    struct Case {
        const char* name;
        int32_t prevFrame;
        PopItem item;
        bool marked;
    } cases[] = {
        {"quarantine a marked queue entry", screen::kMain, PopItem::mnuQuarantine, true},
        {"remove an unmarked scan result", screen::kScanDone, PopItem::mnuDelete, false},
        {"quarantine a raw-data result", screen::kRawData, PopItem::mnuQuarantine, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearDetectionRows(program_.path(), L"AVSCAN");
        ClearDetectionRows(program_.path(), L"MALQUEUE");
        // Written again in each round, because the round before has removed it. Both tables name
        // the file, so the end of the round can tell which one lost its row.
        const std::wstring file = File(L"threat.exe");
        AddRow(L"MALQUEUE", L"Trojan.Queued", file);
        AddRow(L"AVSCAN", L"Trojan.Queued", file);
        Show(c.prevFrame);
        ASSERT_EQ(bed_.model().Count(), 1);
        if (c.marked) bed_.Click(1);
        // The count is set by hand, higher than the one row could give, so a change shows clearly.
        // A marked row takes it from 3 to 2; an unmarked row leaves it at 2.
        bed_.selectedCount = c.marked ? 3 : 2;
        ChooseRow(1);
        EXPECT_EQ(popped_.back(), PopMenu::MnuPOP1);

        // Held open without delete sharing: nothing happens, and the user is told.
        {
            // Sharing for reading alone makes Windows refuse to delete or move the file while this
            // handle is open.
            const HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
            const std::wstring tag = bed_.model().Tag(1);
            bed_.messages.clear();
            bed_.pops().Choose(c.item);
            // Closed before the checks, since the second attempt below needs the file free.
            CloseHandle(held);
            EXPECT_EQ(MessageKeys(), std::vector<std::wstring>{L"<TDESC_ACTION_NOT_TAKEN:0>"});
            EXPECT_EQ(bed_.messages[0].message.text, L"<TDESC_ACTION_NOT_TAKEN:1>");
            // The whole tag is compared, so a marked row must also keep its mark after the
            // failure.
            EXPECT_EQ(bed_.model().Tag(1), tag) << "still pending";
            EXPECT_EQ(bed_.selectedCount, c.marked ? 3 : 2);
            EXPECT_TRUE(std::filesystem::exists(file));
        }

        bed_.messages.clear();
        bed_.pops().Choose(c.item);
        EXPECT_TRUE(bed_.messages.empty());
        EXPECT_FALSE(std::filesystem::exists(file));
        // The tag tells the two outcomes apart: "X" for a removed file and "Y" for one in
        // quarantine. The icon is 1 for both.
        EXPECT_EQ(bed_.model().Tag(1), c.item == PopItem::mnuDelete ? L"X" : L"Y");
        EXPECT_EQ(bed_.model().Icon(1), 1);
        EXPECT_EQ(bed_.selectedCount, c.marked ? 2 : 2);
        EXPECT_EQ(QueueRows(), c.prevFrame == screen::kMain ? 0 : 1) << "only the queue's own list deletes its row";

        // The row acted on pops with its entries disabled: choosing does nothing.
        ChooseRow(1);
        EXPECT_FALSE(bed_.pops().ItemEnabled(PopItem::mnuTakeAnAction));
        EXPECT_EQ(bed_.pops().ItemCaption(PopItem::mnuTakeAnAction), L"<TEXT_MENU_ACT_TAKEN>");
        bed_.pops().Choose(PopItem::mnuDelete);
        EXPECT_TRUE(bed_.messages.empty());
    }
}

// The file is removed, but the database refuses its row: the entry shows
// what happened to the file, and the user is told the action was not recorded.
TEST_F(PopDetectionsTest, AFileDealtWithWhoseRowIsRefusedIsTold) {
    const std::wstring file = File(L"threat.exe");
    AddRow(L"AVSCAN", L"Trojan.Result", file);
    Show(screen::kScanDone);
    ASSERT_EQ(bed_.model().Count(), 1);
    ChooseRow(1);
    // From here SQLite aborts every update of the table, so the file can be removed but the action
    // cannot be recorded. The trigger comes after the list is filled and is dropped right after
    // the command.
    ASSERT_TRUE(db_.connection()->Execute(
        "CREATE TRIGGER REFUSE BEFORE UPDATE ON AVSCAN BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    bed_.messages.clear();
    bed_.pops().Choose(PopItem::mnuDelete);
    ASSERT_TRUE(db_.connection()->Execute("DROP TRIGGER REFUSE;"));
    EXPECT_EQ(MessageKeys(), std::vector<std::wstring>{L"<TDESC_ACTION_NOT_SAVED:0>"});
    EXPECT_FALSE(std::filesystem::exists(file));
    // The tag follows the file and not the table: the file is gone, so the row must not look
    // pending although its record still does.
    EXPECT_EQ(bed_.model().Tag(1), L"X");
}

TEST_F(PopDetectionsTest, GoToLocationAndTheFalsePositivePageGoThroughTheShell) {
    const std::wstring archive = File(L"pack.zip");
    AddRow(L"AVSCAN", L"Worm.Inside", archive + L"^^^inner\\worm.exe", L"1");
    Show(screen::kScanDone);
    // The shown path has blanks around it and "|" before the member. The command must cut at the
    // bar and trim the rest to arrive at the archive.
    bed_.model().SetSubItem(1, 3, L" " + archive + L" | inner\\worm.exe");
    ChooseRow(1);
    bed_.pops().Choose(PopItem::mnuGotoLocation);
    ASSERT_EQ(bed_.programsRun.size(), 1u);
    EXPECT_EQ(bed_.programsRun[0].first, L"explorer");
    EXPECT_EQ(bed_.programsRun[0].second, L"/select, \"" + archive + L"\"") << "a member opens its archive";

    bed_.pops().Choose(PopItem::mnuFP);
    EXPECT_EQ(bed_.opened, std::vector<std::wstring>{L"https://www.veltrane.com/<HELP_DIRECTORY>/false-positive-reporting"});
    // The active screen is still the detection list; changing just the previous frame is enough to
    // make the command open nothing.
    bed_.page.prevFrame = screen::kReports;
    bed_.pops().Choose(PopItem::mnuFP);
    EXPECT_EQ(bed_.opened.size(), 1u) << "only for the detection lists";

    // A process path is not cut at "|" (a path cannot hold one; the row is used whole, trimmed).
    bed_.page = {screen::kProcesses, 0, screen::kMain};
    bed_.list().SetListColumns(kListProcesses);
    bed_.model().Clear();
    const int32_t row = bed_.model().AddItem(L"  a.exe", 0);
    bed_.model().SetSubItem(row, 1, L"4");
    // The same sign inside a process path must stay. Only the blanks at both ends go, so the
    // expected argument still holds "odd|name".
    bed_.model().SetSubItem(row, 3, L"  C:\\odd|name\\a.exe ");
    ChooseRow(row);
    bed_.pops().Choose(PopItem::mnuGotoLocation2);
    ASSERT_EQ(bed_.programsRun.size(), 2u);
    EXPECT_EQ(bed_.programsRun[1].second, L"/select, \"C:\\odd|name\\a.exe\"");
}

}  // namespace
