// The main window's list on a real list view with Common.dll's cListView:
// the three modes with real processes, AVSCAN and MALQUEUE rows and report
// files; marking and SelectedCount; the pop-up menus' states; double-click
// targets; the clean-up and repaint timers.
#include "app/core/listview/list_view_control.h"
#include "app/core/threats/threat_actions.h"
#include "app/mainwindow/list_rules.h"
#include "libs/win32/message_pump.h"
#include "outside/dbaccess/sql_text.h"
#include "tests/common/common_library_fixture.h"
#include "tests/mainlist/list_test_bed.h"
#include "tests/receiver/detection_rows.h"
#include "tests/support/child_process.h"
#include "tests/support/program_folder.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <fstream>
#include <set>

using namespace veltrane;
using namespace veltrane::app;
using namespace veltrane::testing;

namespace {

// With SHGFI_SYSICONINDEX the shell returns the handle of the system image list. It is shared, so
// neither the tests nor the list may destroy or empty it.
HIMAGELIST SystemSmallList() {
    SHFILEINFOW info{};
    return reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoW(L"C:\\", 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
}

// Gives each test its own program folder, database and list. The order of the members matters:
// actions_ is built on db_ and types_, and bed_ is given the address of actions_, so bed_ stands
// last and is destroyed first.
class MainListTest : public CommonLibraryTest {
protected:
    void SetUp() override {
        CommonLibraryTest::SetUp();
        // Both tables start empty, so the row numbers and counts the tests expect come from their
        // own AddRow calls alone.
        ClearDetectionRows(program_.path(), L"AVSCAN");
        ClearDetectionRows(program_.path(), L"MALQUEUE");
        ASSERT_TRUE(db_.OpenDatabase2((program_ / L"trtexp.sys").wstring(), L"", L"KWDvirlx4"));
        types_.LoadMalwareTypeTable([](std::wstring_view key) { return L"<" + std::wstring(key) + L">"; });
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // bed_.list() without checking that Build succeeded.
        ASSERT_TRUE(bed_.Build(&actions_, program_.path().wstring()));
    }

    std::wstring File(const std::wstring& name) { return files_.WriteFile(name, "threat bytes").wstring(); }
    // archiveFlag "1": the row names an archive member, as the scan files one.
    void AddRow(const wchar_t* table, const std::wstring& name, const std::wstring& path,
                const std::wstring& action = L"0", const wchar_t* archiveFlag = L"0") {
        // A failed ASSERT leaves this helper but not the calling test, which then goes on without
        // the row.
        ASSERT_TRUE(db_.AddRecord(table, L"MALNAME,MALARCH,MALPATH,AVACTION",
                                  db::SqlValueList({name, archiveFlag, path, action})));
    }
    // Gives the 1-based row of the first exact match, or 0 if there is none. Process and detection
    // names are shown with two leading blanks, which the caller has to include.
    int32_t RowOf(const std::wstring& text) {
        for (int32_t i = 1; i <= bed_.model().Count(); ++i)
            if (bed_.model().Text(i) == text) return i;
        return 0;
    }
    std::vector<std::wstring> Texts() {
        std::vector<std::wstring> texts;
        for (int32_t i = 1; i <= bed_.model().Count(); ++i) texts.push_back(bed_.model().Text(i));
        return texts;
    }
    HIMAGELIST SmallList() {
        return reinterpret_cast<HIMAGELIST>(SendMessageW(bed_.host().Window(), LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    }
    // The detections of the scan results in the list of the action queue screen.
    void ShowScanResults() {
        // The third value is the previous frame, which decides whether this screen stands for the
        // queue or for scan results. The list is filled directly through actions_ instead of
        // StartRefreshClean, so the clean-up timer stays off.
        bed_.page = {screen::kActionQueue, 0, 19};
        ASSERT_HRESULT_SUCCEEDED(bed_.list().LoadListIcons(kListDetections));
        bed_.list().SetListColumns(kListDetections);
        actions_.FillThreatList(bed_.model(), ThreatSource::ScanResults);
    }

    ProgramFolder program_{L"trtexp.sys"};
    TempFolder files_;
    db::DbAccess db_;
    classification::MalwareTypeTable types_;
    ThreatActions actions_{db_, program_.path().wstring(), &ListTestBed::Text, types_};
    ListTestBed bed_;
};

// Switches one list through the modes in turn, so columns or icons left over from the mode before
// would show. Mode 1 comes twice to prove that the system icons return after a mode with icons of
// its own.
TEST_F(MainListTest, EachModeHasItsColumnsSortingAndIcons) {
    HIMAGELIST system = SystemSmallList();
    ASSERT_NE(system, nullptr);
    // Kept for the last check: if a change of mode cleared the shared list instead of detaching
    // it, this number would drop.
    const int systemImages = ImageList_GetImageCount(system);
    struct Case {
        int32_t mode;
        std::vector<std::wstring> headers;
        // In modes 1 and 2 the widths add up to 469, which leaves 64 of the 533 pixels free; the
        // single column of mode 3 leaves 40.
        std::vector<int32_t> widths;  // the list is 533 pixels wide
        ListSort sort;
        int images;  // -1: the system list
    } cases[] = {
        {1, {L"<TEXT_LV1_1>", L"<TEXT_LV1_2>", L"<TEXT_LV1_3>", L"<TEXT_LV1_4>"}, {107, 53, 53, 256},
         ListSort::Ascending, -1},
        {2, {L"<TEXT_LV2_1>", L"<TEXT_LV2_2>", L"<TEXT_LV2_3>", L"<TEXT_LV2_4>"}, {107, 69, 53, 240},
         ListSort::Ascending, 3},
        {1, {L"<TEXT_LV1_1>", L"<TEXT_LV1_2>", L"<TEXT_LV1_3>", L"<TEXT_LV1_4>"}, {107, 53, 53, 256},
         ListSort::Ascending, -1},
        {3, {L""}, {493}, ListSort::Descending, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_HRESULT_SUCCEEDED(bed_.list().LoadListIcons(c.mode));
        bed_.list().SetListColumns(c.mode);
        // This has to be fatal, because the loop below uses the column number as an index into
        // headers and widths.
        ASSERT_EQ(bed_.model().ColumnCount(), static_cast<int32_t>(c.headers.size()));
        for (int32_t i = 0; i < bed_.model().ColumnCount(); ++i) {
            EXPECT_EQ(bed_.model().ColumnText(i), c.headers[static_cast<size_t>(i)]);
            EXPECT_EQ(bed_.model().ColumnWidth(i), c.widths[static_cast<size_t>(i)]) << i;
        }
        EXPECT_EQ(bed_.model().SortOrder(), c.sort);
        // For the process list the handle itself must be that of the system list. The other modes
        // must have a different list, with the given number of images.
        if (c.images < 0) {
            EXPECT_EQ(SmallList(), system);
        } else {
            ASSERT_NE(SmallList(), nullptr);
            EXPECT_NE(SmallList(), system);
            EXPECT_EQ(ImageList_GetImageCount(SmallList()), c.images) << "the icons are resources of Common.dll";
            int cx = 0, cy = 0;
            ImageList_GetIconSize(SmallList(), &cx, &cy);
            EXPECT_EQ(cx, 24);
            EXPECT_EQ(cy, 24);
        }
    }
    // Another mode: no headers, no widths, no icons.
    ASSERT_HRESULT_SUCCEEDED(bed_.list().LoadListIcons(4));
    bed_.list().SetListColumns(4);
    EXPECT_EQ(bed_.model().ColumnCount(), 0);
    EXPECT_EQ(SmallList(), nullptr);
    // Processes, detections, processes, reports: the shared list was never emptied.
    EXPECT_EQ(ImageList_GetImageCount(system), systemImages);
}

// Uses a child process whose id, parent and path are known, then looks for its row among whatever
// else is running on the machine.
TEST_F(MainListTest, ProcessListShowsTheRunningProcesses) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION child{};
    std::wstring command = L"C:\\windows\\system32\\cmd.exe";
    // Started suspended, the child cannot run to its end before the list has been read.
    ASSERT_TRUE(CreateProcessTwice(nullptr, command, FALSE, CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr,
                                   startup, child));
    bed_.page = {screen::kProcesses, 0, 10};
    ASSERT_HRESULT_SUCCEEDED(bed_.list().LoadListIcons(kListProcesses));
    bed_.list().SetListColumns(kListProcesses);
    bed_.list().RefreshProcList();
    // The child is ended before the first check, so a failed assertion cannot leave a suspended
    // process behind. Its row keeps its texts until the next refresh, and its id stays in the
    // structure.
    TerminateProcess(child.hProcess, 0);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);

    ListViewControl& model = bed_.model();
    ASSERT_GE(model.Count(), 2);
    // The caption comes from the text with /RPL1/ in it, where the number of rows takes the place
    // of the mark. With 42 rows the entry reads "count Processes running: 42".
    EXPECT_EQ(bed_.calls, (std::vector<std::wstring>{L"hourglass 1",
                                                      L"count Processes running: " + std::to_wstring(model.Count()),
                                                      L"hourglass 0"}));
    EXPECT_TRUE(IsWindowEnabled(bed_.host().Window()));
    EXPECT_TRUE(model.Selected(1));
    int32_t found = 0;
    for (int32_t i = 1; i <= model.Count(); ++i) {
        EXPECT_EQ(model.Text(i).substr(0, 2), L"  ");
        if (i > 1) {
            // CompareStringW returns 1 for less, 2 for equal and 3 for greater, so at most
            // CSTR_EQUAL means ascending with equal names allowed, as when one program runs
            // several times.
            EXPECT_LE(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, model.Text(i - 1).c_str(), -1,
                                     model.Text(i).c_str(), -1), CSTR_EQUAL) << "ascending";
        }
        if (model.SubItem(i, 1) == std::to_wstring(child.dwProcessId)) found = i;
    }
    ASSERT_NE(found, 0) << "the child process is listed";
    EXPECT_EQ(CompareStringOrdinal(model.Text(found).c_str(), -1, L"  cmd.exe", -1, TRUE), CSTR_EQUAL);
    EXPECT_EQ(model.SubItem(found, 2), std::to_wstring(GetCurrentProcessId())) << "the second number: the parent";
    const std::wstring path = model.SubItem(found, 3);
    EXPECT_EQ(CompareStringOrdinal(path.c_str(), -1, command.c_str(), -1, TRUE), CSTR_EQUAL);
    SHFILEINFOW icon{};
    // The row's icon number is an index into the system image list, so the shell must give the
    // same number for the same path.
    SHGetFileInfoW(path.c_str(), 0, &icon, sizeof(icon), SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    EXPECT_EQ(model.Icon(found), icon.iIcon);

    // Refreshed: each process once, the ended child gone.
    bed_.list().RefreshProcList();
    std::set<std::wstring> ids;
    for (int32_t i = 1; i <= model.Count(); ++i) ids.insert(model.SubItem(i, 1));
    // A set drops duplicates, so equal sizes mean that no process id is listed twice. Without
    // emptying the list first, the second refresh would list the processes of the first one again.
    EXPECT_EQ(ids.size(), static_cast<size_t>(model.Count()));
    EXPECT_EQ(ids.count(std::to_wstring(child.dwProcessId)), 0u);
}

// The names are added out of order and in mixed case. Sorted by character codes "adware.Mid" would
// come last; here it must come first, so the sorting ignores case.
TEST_F(MainListTest, DetectionsOfTheScanAndOfTheQueueAreSortedByName) {
    const std::wstring a = File(L"a.exe"), b = File(L"b.exe"), c = File(L"c.exe");
    AddRow(L"AVSCAN", L"Worm.Zed", a);
    AddRow(L"AVSCAN", L"adware.Mid", b, L"1");
    AddRow(L"AVSCAN", L"Backdoor.Alpha", c);
    ShowScanResults();
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"  adware.Mid", L"  Backdoor.Alpha", L"  Worm.Zed"}));
    // A tag is the action digit followed by the path, so a pending row has "0" and its file. Row 1
    // was stored with action 1 and shows icon 1.
    EXPECT_EQ(bed_.model().Tag(3), L"0" + a);
    EXPECT_EQ(bed_.model().Icon(1), 1);

    // The queue screen (and the home page) load the queue and start the clean-up.
    AddRow(L"MALQUEUE", L"Trojan.Queued", a);
    AddRow(L"MALQUEUE", L"Exploit.Queued", c);
    // An entry with action 2 is left out of the queue's list, which therefore shows two rows and
    // not three.
    AddRow(L"MALQUEUE", L"Done.Already", b, L"2");
    bed_.calls.clear();
    bed_.page = {screen::kActionQueue, 0, 10};
    // This one call sets the columns, fills the list and starts the timer. The recorded calls show
    // the form disabled at the beginning and enabled again at the end.
    bed_.list().StartRefreshClean();
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"  Exploit.Queued", L"  Trojan.Queued"}));
    EXPECT_EQ(bed_.calls, (std::vector<std::wstring>{L"enabled 0", L"enabled 1"}));
    EXPECT_EQ(bed_.model().ColumnText(0), L"<TEXT_LV2_1>");
    EXPECT_TRUE(bed_.timerClean().Enabled());
    EXPECT_EQ(bed_.timerClean().Interval(), 1000u);
    bed_.list().ForceStopRefreshClean();
    EXPECT_FALSE(bed_.timerClean().Enabled());
}

// The names begin with the date, so descending order by text is newest first, whichever folder a
// report lies in: the one from RTP comes before the one from Reports, and the one from EXP is
// last.
TEST_F(MainListTest, ReportsAreListedNewestFirstAndShownInTheTextBox) {
    // The folders are created first, since an output stream does not make them. Binary mode keeps
    // the text from being changed on the way to the file.
    const auto write = [&](const std::wstring& relative, const std::string& text) {
        std::filesystem::create_directories((program_ / relative).parent_path());
        std::ofstream(program_ / relative, std::ios::binary) << text;
    };
    write(L"Reports\\20261201-080000.log", "main report");
    write(L"Reports\\RTP\\20261202-090000.log", "real-time report");
    write(L"Reports\\EXP\\20261130-070000.log", "explorer report");
    write(L"Reports\\LastScan.log", "the last scan, in full");
    bed_.page = {screen::kReports, 0, 10};
    ASSERT_HRESULT_SUCCEEDED(bed_.list().LoadListIcons(kListReports));
    bed_.list().SetListColumns(kListReports);
    bed_.list().ReloadReportList();
    EXPECT_EQ(bed_.calls, (std::vector<std::wstring>{L"enabled 0", L"hourglass 1", L"hourglass 0", L"enabled 1"}));
    ASSERT_EQ(Texts(), (std::vector<std::wstring>{L"20261202-090000", L"20261201-080000", L"20261130-070000"}));
    // The tag and icon tell the folders apart: the RTP report has tag "2" and icon 1, the EXP
    // report icon 2.
    EXPECT_EQ(bed_.model().Tag(1), L"2");
    EXPECT_EQ(bed_.model().Icon(1), 1);
    EXPECT_EQ(bed_.model().Icon(3), 2);
    // Reloading has listed three rows and not LastScan.log, so the test adds that row itself. The
    // list is sorted, so its place is looked up later by its text.
    bed_.model().AddItem(L"<TEXT_LV_LAST_SCAN>", 0);

    // The cases depend on their order. The right click comes last and must leave the text of the
    // left click before it. Dated reports are shown after an empty line, the last scan without
    // one.
    struct Case {
        std::wstring row;
        short button;
        std::wstring shown;
    } cases[] = {
        {L"20261201-080000", 1, L"\r\nmain report"},
        {L"20261130-070000", 1, L"\r\nexplorer report"},
        {L"<TEXT_LV_LAST_SCAN>", 1, L"the last scan, in full"},
        {L"20261202-090000", 2, L"the last scan, in full"},  // a right click shows nothing new
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row.begin(), c.row.end()));
        const int32_t row = RowOf(c.row);
        ASSERT_NE(row, 0);
        const auto end = static_cast<WPARAM>(bed_.reportBox().Text().size());
        // The caret is put at the end first, so that a start of 0 after a left click is the work
        // of that click.
        SendMessageW(bed_.reportBox().Window(), EM_SETSEL, end, end);
        bed_.Click(row, c.button);
        EXPECT_EQ(bed_.reportBox().Text(), c.shown);
        DWORD start = 1;
        SendMessageW(bed_.reportBox().Window(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
        if (c.button == 1) {
            EXPECT_EQ(start, 0u) << "the box was clicked at its start";
        }
    }
}

TEST_F(MainListTest, LeftClicksMarkPendingDetectionsAndCountThem) {
    const std::wstring a = File(L"a.exe"), b = File(L"b.exe"), c = File(L"c.exe");
    AddRow(L"AVSCAN", L"A.Pending", a);
    AddRow(L"AVSCAN", L"B.Pending", b);
    AddRow(L"AVSCAN", L"C.Handled", c, L"1");
    ShowScanResults();
    ListViewControl& model = bed_.model();
    // The first character of the tag holds the state: "0" is pending with icon 0, "2" is marked
    // with icon 2, and a handled row has "X" with icon 1. The count goes 1, 2, 1, 1, 0: the click
    // on row 3 selects it but neither marks it nor changes the count.
    struct Step {
        int32_t row;
        std::wstring tag;
        int32_t icon, count;
    } steps[] = {
        {1, L"2" + a, 2, 1}, {2, L"2" + b, 2, 2}, {1, L"0" + a, 0, 1}, {3, L"X", 1, 1}, {2, L"0" + b, 0, 0},
    };
    for (const Step& s : steps) {
        bed_.Click(s.row);
        EXPECT_EQ(model.Tag(s.row), s.tag) << s.row;
        EXPECT_EQ(model.Icon(s.row), s.icon) << s.row;
        EXPECT_EQ(bed_.list().SelectedCount(), s.count) << s.row;
        EXPECT_EQ(bed_.list().SelectedRow(), s.row);
    }
    // A press below the rows selects none and marks nothing.
    bed_.ClickBelowRows(1);
    EXPECT_EQ(bed_.list().SelectedRow(), 0);
    EXPECT_EQ(bed_.list().SelectedCount(), 0);

    // The count never stays below 0 on this screen (page hiding set it to 0
    // while a row was still marked).
    bed_.Click(1);
    // The list reads its count from this very field. Row 1 is marked at this point, so the next
    // click unmarks it and would take the count from 0 to -1 if it were not held at 0.
    bed_.selectedCount = 0;
    bed_.Click(1);
    EXPECT_EQ(model.Tag(1), L"0" + a);
    EXPECT_EQ(bed_.list().SelectedCount(), 0);
    // An action on a marked entry takes one off, never below 0.
    bed_.selectedCount = 1;
    // The first call takes the count from 1 to 0, and the second finds 0 and leaves it there.
    bed_.list().RefreshSelList();
    bed_.list().RefreshSelList();
    EXPECT_EQ(bed_.list().SelectedCount(), 0);
    // On another screen a click marks nothing.
    bed_.page.activeFrame = screen::kReports;
    bed_.Click(1);
    EXPECT_EQ(model.Tag(1), L"0" + a);
}

// The state of the entries at the moment a menu pops. It has to be copied then, because the next
// right click sets the same entries again.
struct Popped {
    PopMenu menu;
    bool takeAction, gotoLocation, gotoLocation2, quarantine;
    std::wstring takeActionCaption;
};

TEST_F(MainListTest, RightClicksPopTheMenuOfTheScreenWithItsEntriesSet) {
    FrmPops& pops = bed_.pops();
    // The counts include submenus as one entry each, and separators. GetSubMenu takes a position
    // counted from 0, so 2 is the third entry of the first menu.
    EXPECT_EQ(GetMenuItemCount(pops.MenuHandle(PopMenu::MnuPOP1)), 5);
    EXPECT_EQ(GetMenuItemCount(pops.MenuHandle(PopMenu::mnuPOP2)), 7);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(pops.MenuHandle(PopMenu::MnuPOP1), 2)), 2);
    const std::pair<PopItem, const wchar_t*> captions[] = {
        {PopItem::mnuGotoLocation, L"<TEXT_MENU_GOTOLOC>"}, {PopItem::mnuTakeAnAction, L"<TEXT_MENU_TAKEACT>"},
        {PopItem::mnuQuarantine, L"<TEXT_MENU_QUA>"},       {PopItem::mnuDelete, L"<TEXT_MENU_DEL>"},
        {PopItem::mnuFP, L"<TEXT_MENU_FP>"},                {PopItem::mnuGotoLocation2, L"<TEXT_MENU_GOTOLOC>"},
        {PopItem::mnuTerminateProcess, L"<TEXT_MENU_TP>"},  {PopItem::mnuTerminateTree, L"<TEXT_MENU_TPT>"},
        {PopItem::mnuByImageName, L"<TEXT_MENU_TPI>"},      {PopItem::mnuTermByPath, L"<TEXT_MENU_TPP>"},
    };
    for (const auto& [item, caption] : captions) EXPECT_EQ(pops.ItemCaption(item), caption);

    std::vector<Popped> popped;
    // Stands in for the real menu, whose own message loop would hold up the test. It refers to the
    // local vector above, so no menu may pop after the test body has ended.
    pops.SetMenuShower([&](FrmPops& p, PopMenu menu, HWND owner) {
        EXPECT_EQ(owner, bed_.Window()) << "popped on the list's form";
        popped.push_back({menu, p.ItemEnabled(PopItem::mnuTakeAnAction), p.ItemEnabled(PopItem::mnuGotoLocation),
                          p.ItemEnabled(PopItem::mnuGotoLocation2), p.ItemEnabled(PopItem::mnuQuarantine),
                          p.ItemCaption(PopItem::mnuTakeAnAction)});
    });
    const std::wstring a = File(L"a.exe"), b = File(L"b.exe");
    AddRow(L"AVSCAN", L"A.Pending", a);
    AddRow(L"AVSCAN", L"B.Handled", b, L"2");
    ShowScanResults();

    // The handled row goes first on purpose: the pending row after it proves that the entries are
    // enabled again and the caption is put back. The press below the rows pops nothing, so two
    // menus are recorded and not three.
    bed_.Click(2, 2);  // handled
    bed_.Click(1, 2);  // pending
    bed_.ClickBelowRows(2);
    ASSERT_EQ(popped.size(), 2u);
    EXPECT_EQ(popped[0].menu, PopMenu::MnuPOP1);
    EXPECT_FALSE(popped[0].takeAction);
    EXPECT_FALSE(popped[0].gotoLocation);
    EXPECT_TRUE(popped[0].quarantine) << "left as it was";
    EXPECT_EQ(popped[0].takeActionCaption, L"<TEXT_MENU_ACT_TAKEN>");
    EXPECT_TRUE(popped[1].takeAction);
    EXPECT_TRUE(popped[1].gotoLocation);
    EXPECT_EQ(popped[1].takeActionCaption, L"<TEXT_MENU_TAKEACT>");
    EXPECT_EQ(bed_.model().Tag(1), L"0" + a) << "a right click marks nothing";
    EXPECT_EQ(bed_.list().SelectedCount(), 0);

    // Processes: "go to location" needs a path of 4 characters or more.
    popped.clear();
    bed_.page = {screen::kProcesses, 0, 10};
    bed_.list().SetListColumns(kListProcesses);
    bed_.model().Clear();
    // The two paths lie on either side of the limit: "C:\a" has 4 characters and enables the
    // entry, "C:\" has 3 and does not.
    for (const auto& [name, path] : {std::pair{L"  a.exe", L"C:\\a"}, std::pair{L"  b.exe", L"C:\\"}}) {
        const int32_t row = bed_.model().AddItem(name);
        bed_.model().SetSubItem(row, 3, path);
    }
    bed_.Click(1, 2);
    bed_.Click(2, 2);
    bed_.Click(1, 1);  // a left click pops nothing
    ASSERT_EQ(popped.size(), 2u);
    EXPECT_EQ(popped[0].menu, PopMenu::mnuPOP2);
    EXPECT_TRUE(popped[0].gotoLocation2);
    EXPECT_FALSE(popped[1].gotoLocation2);

    // No menu on another screen.
    bed_.page.activeFrame = screen::kReports;
    bed_.Click(1, 2);
    EXPECT_EQ(popped.size(), 2u);
}

TEST_F(MainListTest, DoubleClickOpensTheLocationInExplorer) {
    const std::wstring a = File(L"a.exe");
    AddRow(L"AVSCAN", L"A.File", a);
    // In a stored path "^^^" separates the archive from its member. Explorer can select the
    // archive but not the member, so the part before the mark is expected. The archive need not
    // exist, as the program call is only recorded.
    AddRow(L"AVSCAN", L"B.Member", L"C:\\box.zip^^^inner/x.com", L"0", L"1");
    ShowScanResults();
    bed_.DoubleClick(1);
    bed_.DoubleClick(2);
    bed_.page.activeFrame = screen::kMain;
    bed_.DoubleClick(1);  // nothing on another screen
    EXPECT_EQ(bed_.programsRun, (std::vector<std::pair<std::wstring, std::wstring>>{
                                    {L"explorer", L"/select, \"" + a + L"\""},
                                    {L"explorer", L"/select, \"C:\\box.zip\""}}));

    bed_.programsRun.clear();
    bed_.page = {screen::kProcesses, 0, 10};
    bed_.list().SetListColumns(kListProcesses);
    bed_.model().Clear();
    // Of these three only the path with a drive letter may open Explorer; "abc" and the network
    // path must be passed over without a call.
    for (const auto& [name, path] : {std::pair{L"  a.exe", L"C:\\windows\\a.exe"}, std::pair{L"  b.exe", L"abc"},
                                     std::pair{L"  c.exe", L"\\\\share\\c.exe"}}) {
        const int32_t row = bed_.model().AddItem(name);
        bed_.model().SetSubItem(row, 3, path);
    }
    for (int32_t row = 1; row <= 3; ++row) bed_.DoubleClick(row);
    EXPECT_EQ(bed_.programsRun, (std::vector<std::pair<std::wstring, std::wstring>>{
                                    {L"explorer", L"/select, \"C:\\windows\\a.exe\""}}));
}

// Follows the queue's clean-up through three passes, each of which finds one more file gone: one
// pass called directly, one run by the timer and one stopped halfway.
TEST_F(MainListTest, CleanUpPassMarksGoneFilesAndStopsWhenAsked) {
    const std::wstring kept = File(L"kept.exe"), gone = File(L"gone.exe"), later = File(L"later.exe");
    AddRow(L"MALQUEUE", L"Kept", kept);
    AddRow(L"MALQUEUE", L"Gone", gone);
    AddRow(L"MALQUEUE", L"Later", later);
    bed_.page = {screen::kMain, 1, 21};  // the home page shows the queue
    bed_.list().StartRefreshClean();
    ASSERT_EQ(bed_.model().Count(), 3);
    ASSERT_TRUE(std::filesystem::remove(gone));

    // Calling the tick directly makes this pass happen now, without waiting for the timer's
    // interval.
    bed_.list().TimerCleanTick();
    const int32_t row = RowOf(L"  Gone");
    // The row stays in the list and is marked "X", while its entry in the table is deleted. That
    // is why the table is down to 2 but the name can still be found.
    EXPECT_EQ(bed_.model().Tag(row), L"X");
    EXPECT_EQ(bed_.model().Icon(row), 1);
    EXPECT_EQ(ReadDetectionRows(program_.path(), L"MALQUEUE").size(), 2u) << "the queue row of the gone file went";
    EXPECT_TRUE(bed_.timerClean().Enabled()) << "re-armed";

    // The timer itself runs the next pass.
    ASSERT_TRUE(std::filesystem::remove(later));
    // The limit of 3000 leaves room for several intervals of 1000, so a slow machine does not fail
    // the test.
    EXPECT_TRUE(win32::WaitUntil([&] { return bed_.model().Tag(RowOf(L"  Later")) == L"X"; }, 3000));

    // A page change during a pass: the pass finishes and the timer stays off.
    bed_.onCurrentPage = [&] { bed_.list().ForceStopRefreshClean(); };
    ASSERT_TRUE(std::filesystem::remove(kept));
    bed_.list().TimerCleanTick();
    bed_.onCurrentPage = nullptr;
    EXPECT_EQ(bed_.model().Tag(RowOf(L"  Kept")), L"X");
    EXPECT_FALSE(bed_.timerClean().Enabled());
    EXPECT_TRUE(ReadDetectionRows(program_.path(), L"MALQUEUE").empty());
}

// After Build both timers are set up but not running, and one tick asks for exactly one repaint.
TEST_F(MainListTest, RepaintTimerRepaintsThePage) {
    EXPECT_EQ(bed_.timerRefresh().Interval(), 5000u);
    EXPECT_FALSE(bed_.timerRefresh().Enabled());
    EXPECT_FALSE(bed_.timerClean().Enabled());
    bed_.list().TimerRefreshTick();
    EXPECT_EQ(bed_.calls, std::vector<std::wstring>{L"repaint"});
}

}  // namespace
