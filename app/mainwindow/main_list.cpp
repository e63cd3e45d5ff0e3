/*
 * Runs the one list that the process, detection and report pages share: it sets up columns and
 * icons for a mode, fills rows, and turns mouse events into marks, menus, reports and opened
 * folders. A click arrives as MouseDown, ItemClick and MouseUp, which pass the row and the button
 * along in selectedRow_ and listRightButton_. The companion object listEx_ subclasses the list and
 * supplies its icons; where it could not be created, the list goes on without it. The clean-up
 * pass runs from a timer that StartRefreshClean starts and ForceStopRefreshClean ends.
 */
#include "app/mainwindow/main_list.h"

#include "app/core/reports/mod_reports.h"
#include "app/core/shared/window_routines.h"
#include "app/mainwindow/list_rules.h"
#include "libs/comkit/bstr.h"
#include "libs/comkit/late_binding.h"

#include <commctrl.h>

#include <cwchar>

namespace veltrane::app {

namespace {

// Window handles carry no more than 32 significant bits, also in a 64-bit process, so the
// narrowing loses nothing.
LONG HandleValue(HWND window) { return static_cast<LONG>(reinterpret_cast<LONG_PTR>(window)); }

// The first failure of a sequence of calls.
struct FirstFailure {
    HRESULT result = S_OK;
    void operator+=(HRESULT next) {
        // Later calls still run, but their results no longer count: S_OK, E_FAIL, E_POINTER leaves
        // E_FAIL.
        if (SUCCEEDED(result) && FAILED(next)) result = next;
    }
};

}  // namespace

MainList::MainList(MainListControls controls, MainListForm& form, FrmPops& pops, MainListServices services)
    : controls_(controls), list_(controls.list), model_(controls.model), form_(form), pops_(pops),
      services_(std::move(services)) {
    // Both timers stay off until they are asked for, so no tick comes while the object is still
    // being built.
    for (auto [timer, interval] : {std::pair{&controls_.timerClean, kCleanIntervalMs},
                                   std::pair{&controls_.timerRefresh, kRefreshIntervalMs}}) {
        timer->SetEnabled(false);
        timer->SetInterval(interval);
    }
    // Works on a copy: a lookup or program runner given for the commands wins, and the list's own
    // fills the gap.
    PopCommandServices commands = services_.commands;
    if (!commands.text) commands.text = services_.text;
    if (!commands.runProgram) commands.runProgram = services_.runProgram;
    commands_.emplace(*this, form_, pops_, services_.threats, std::move(commands));
}

MainList::~MainList() {
    // Timers first, so that no tick works on a list that is being taken apart.
    controls_.timerClean.SetEnabled(false);
    controls_.timerRefresh.SetEnabled(false);
    DetachListHelper();
}

// A failed attach does not stop the setup; the theme and the empty columns are needed either way,
// and the caller gets the failure.
HRESULT MainList::InitListControls() {
    const HRESULT attached = AttachListHelper();
    SetExplorerTheme(list_);
    model_.ClearColumns();
    return attached;
}

HRESULT MainList::AttachListHelper() {
    // Lets go of an earlier companion first, so that a second call does not subclass the list
    // twice.
    DetachListHelper();
    FirstFailure failure;
    failure += CoCreateInstance(CLSID_cListView, nullptr, CLSCTX_INPROC_SERVER, IID__cListView, listEx_.PutVoid());
    if (!listEx_) return failure.result;
    failure += listEx_->SubClassListView(HandleValue(list_), VARIANT_TRUE);
    failure += listEx_->SetAutoRedraw(VARIANT_TRUE, VARIANT_TRUE);
    return failure.result;
}

void MainList::DetachListHelper() {
    if (!listEx_) return;
    // The list must not keep an image list that goes with the companion.
    SendMessageW(list_, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
    (void)listEx_->UnsubClassListView();  // answers S_OK whether attached or not
    // Released last, since the unsubclassing is a call on this very object.
    listEx_.Reset();
}

comkit::ComPtr<_cImageList> MainList::SmallIcons() const {
    comkit::ComPtr<_cImageList> icons;
    if (listEx_) (void)listEx_->get_cSmallIcons(icons.Put());  // a null list is checked by the caller
    return icons;
}

HRESULT MainList::LoadListIcons(int32_t mode) {
    // Icons are an extra: without the companion there is nothing to load, and that is no failure.
    // A companion that gives no image list is one.
    if (!listEx_) return S_OK;
    comkit::ComPtr<_cImageList> icons = SmallIcons();
    if (!icons) return E_POINTER;
    FirstFailure failure;
    // The list lets go of the old image list before it is destroyed, so it
    // never draws with a list that is gone (a mode without icons hands it none).
    SendMessageW(list_, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
    failure += icons->UnloadImageList();
    if (const auto look = ListModeOf(mode)) {
        VARIANT size = comkit::LongValue(look->iconSize);
        // System icons go with an empty iconNames, so the loop below adds nothing for the process
        // mode.
        failure += icons->InitImageList(SMALL_ICON_SET, &size, look->systemIcons ? VARIANT_TRUE : VARIANT_FALSE);
        for (const wchar_t* name : look->iconNames) {
            comkit::Bstr id(name);
            failure += icons->AddIconFromResourceEx(comkit::TextValue(id.Get()), look->iconSize, look->iconSize);
        }
    }
    // Comes after the loading, so the list gets the refilled image list in place of the one taken
    // away above.
    failure += listEx_->SetLVImageLists(VARIANT_TRUE);
    return failure.result;
}

// An unknown mode leaves the list without columns. A column without a header key or lookup is
// still added, with an empty header, so that column numbers match the mode's table.
void MainList::SetListColumns(int32_t mode) {
    model_.ClearColumns();
    const auto look = ListModeOf(mode);
    if (!look) return;
    for (const ListColumnLook& column : look->columns)
        model_.AddColumn(column.headerKey && services_.text ? services_.text(column.headerKey) : std::wstring());
    model_.SetSortOrder(look->descending ? ListSort::Descending : ListSort::Ascending);
    SetColumnWidths(mode);
}

// Needs the columns of the same mode to exist already. It reads the list's present width, so it
// can be repeated after a resize: at 500 pixels the process columns get 100, 50, 50 and 240.
void MainList::SetColumnWidths(int32_t mode) {
    const auto look = ListModeOf(mode);
    if (!look) return;
    for (size_t i = 0; i < look->columns.size(); ++i)
        model_.SetColumnWidth(static_cast<int32_t>(i),
                              ColumnWidthFor(look->columns[i], static_cast<float>(model_.Width())));
}

void MainList::SetRowIcon(int32_t index, int32_t image) {
    if (listEx_)
        (void)listEx_->SetListIcon(index, image, VARIANT_TRUE);  // a row or image out of range sets nothing
    else
        model_.SetIcon(index, image);
}

// The list is disabled while it is refilled, so clicks do not reach half-built rows. Both this and
// the hourglass are undone at the end also when no process table could be read, so an early return
// must not skip those lines.
void MainList::RefreshProcList() {
    EnableWindow(list_, FALSE);
    form_.SetHourglass(true);
    model_.Clear();
    ProcessTable table;
    if (files_.GetProcessCount(table)) {
        files_.RefreshProcesses();
        if (services_.text)
            form_.SetProcessCountCaption(ProcessCountCaption(services_.text(L"TEXT_PROCESS_COUNT"), table.count));
        comkit::ComPtr<_cImageList> icons = SmallIcons();
        // Records are read from 1 up to and including count, so the table needs count + 1
        // elements.
        for (int32_t i = 1; i <= table.count; ++i) {
            const veltrane::ProcessEntry& entry = table.records[static_cast<size_t>(i)];
            const int32_t index = model_.AddItem(ProcessItemText(entry.imageName), 0);
            // Row numbers start at 1; 0 means that no row was added, and the process is left out.
            if (index == 0) continue;
            model_.SetSubItem(index, 1, std::to_wstring(entry.id));
            model_.SetSubItem(index, 2, std::to_wstring(entry.parentId));
            model_.SetSubItem(index, 3, files_.GetProcessPath(entry.id));
            // Stays -1 when there is no image list to ask.
            LONG image = -1;
            if (icons) {
                comkit::Bstr path(model_.SubItem(index, 3));
                (void)icons->get_SysImageIndex(path.Get(), &image);  // -1 when no icon is known
            }
            SetRowIcon(index, image);
        }
        if (model_.Count() >= 1) model_.SetSelected(1, true);
        // Waits until the loop is done, as the loop still asks files_ for each path; it belongs to
        // the successful GetProcessCount above.
        files_.ReleaseProcesses();
    }
    EnableWindow(list_, TRUE);
    form_.SetHourglass(false);
}

void MainList::ReloadReportList() {
    form_.SetFormEnabled(false);
    form_.SetHourglass(true);
    FillReportList(model_, services_.programFolder, true, true, true);
    form_.SetHourglass(false);
    form_.SetFormEnabled(true);
}

void MainList::MouseDown(short button) {
    // Cleared on each press, so a click beside the rows, where no ItemClick follows, leaves 0 and
    // the release does nothing to a row.
    selectedRow_ = 0;
    if (button == 2) listRightButton_ = true;
}

void MainList::ItemClick(int32_t item) { selectedRow_ = item; }

// The button comes from the flag set in MouseDown, not from the parameter. The flag is therefore
// cleared last, after the page's handler has read it.
void MainList::MouseUp(short) {
    switch (form_.CurrentPage().activeFrame) {
    case screen::kReports: ReportReleased(); break;
    case screen::kActionQueue: DetectionReleased(); break;
    case screen::kProcesses: ProcessReleased(); break;
    default: break;
    }
    // The page is asked for again, because a menu command may have run in the handler above and
    // changed it.
    if (form_.CurrentPage().activeFrame == screen::kActionQueue && controls_.selectedCount < 0) controls_.selectedCount = 0;
    listRightButton_ = false;
}

void MainList::ReportReleased() {
    if (listRightButton_ || selectedRow_ <= 0) return;
    const std::wstring rowText = model_.Text(selectedRow_);
    // Without a lookup the key itself stands for its text, so the comparison and the reports still
    // have something to work with.
    const auto text = [this](const std::wstring& key) { return services_.text ? services_.text(key) : key; };
    // This row is known by its caption alone, so the lookup must give the same text as when the
    // list was filled.
    if (rowText == text(L"TEXT_LV_LAST_SCAN")) {
        form_.SetReportText(ShowLastScanReport(services_.programFolder, text));
    } else {
        const std::wstring tag = model_.Tag(selectedRow_);
        const long kind = std::wcstol(tag.c_str(), nullptr, 10);  // the tag's number, 0 for none
        // Any other number leaves the former report in the box.
        if (kind >= 1 && kind <= 3)
            form_.SetReportText(L"\r\n" + ReadReport(services_.programFolder, rowText, static_cast<int32_t>(kind), text));
    }
    // A click into the text box puts its caret at the start, so it shows
    // the report from its first line.
    if (HWND box = form_.ReportTextWindow()) {
        SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 0));
        SendMessageW(box, WM_LBUTTONUP, MK_LBUTTON, MAKELPARAM(0, 0));
    }
}

void MainList::DetectionReleased() {
    if (selectedRow_ <= 0) return;
    const std::wstring tag = model_.Tag(selectedRow_);
    if (!listRightButton_) {
        // Tag, icon and count change together, so that the count keeps matching the marked rows. A
        // handled row, or one with mark digit 1, changes none of them.
        if (const auto change = ToggleDetectionMark(tag)) {
            model_.SetTag(selectedRow_, change->tag);
            SetRowIcon(selectedRow_, change->image);
            controls_.selectedCount += change->countStep;
        }
        return;
    }
    const bool offered = DetectionActionsOffered(tag);
    // States and caption are set before PopUp, which waits until the menu is closed. Both are set
    // for offered and not offered alike, since the one menu serves all rows and keeps what the
    // last row left.
    pops_.SetItemEnabled(PopItem::mnuTakeAnAction, offered);
    pops_.SetItemEnabled(PopItem::mnuGotoLocation, offered);
    if (services_.text)
        pops_.SetItemCaption(PopItem::mnuTakeAnAction,
                             services_.text(offered ? L"TEXT_MENU_TAKEACT" : L"TEXT_MENU_ACT_TAKEN"));
    pops_.PopUp(PopMenu::MnuPOP1, GetAncestor(list_, GA_ROOT));
}

void MainList::ProcessReleased() {
    if (!listRightButton_ || selectedRow_ <= 0) return;
    // Column 3 holds the path that RefreshProcList wrote; a process without a known path gets the
    // menu with this entry greyed.
    pops_.SetItemEnabled(PopItem::mnuGotoLocation2, ProcessLocationOffered(model_.SubItem(selectedRow_, 3)));
    pops_.PopUp(PopMenu::mnuPOP2, GetAncestor(list_, GA_ROOT));
}

// Relies on the row left by the clicks before it. Column 3 is the object text on the queue screen
// and the path on the process screen; other screens set no target, so nothing is opened.
void MainList::DblClick() {
    std::optional<std::wstring> target;
    const int32_t screen = form_.CurrentPage().activeFrame;
    if (screen == screen::kActionQueue && selectedRow_ > 0)
        target = DetectionOpenTarget(model_.Tag(selectedRow_), model_.SubItem(selectedRow_, 3));
    else if (screen == screen::kProcesses && selectedRow_ >= 1)
        target = ProcessOpenTarget(model_.SubItem(selectedRow_, 3));
    if (target && services_.runProgram) services_.runProgram(L"explorer", ExplorerSelectParameters(*target));
}

void MainList::RefreshSelList() {
    controls_.selectedCount -= 1;
    // The count stops at 0, also when a row that was never marked is dealt with.
    if (controls_.selectedCount < 0) controls_.selectedCount = 0;
}

void MainList::DoneActionEx() {
    // Image 1 of the detection icons; without a selected row there is nothing to change.
    if (selectedRow_ >= 1) SetRowIcon(selectedRow_, 1);
}

// Icons and columns come before the rows that use them, and the timer starts last, so the first
// tick finds a filled list. The stop request is cleared before that, or the first tick would not
// start the timer again.
void MainList::StartRefreshClean() {
    form_.SetFormEnabled(false);
    (void)LoadListIcons(kListDetections);  // a list without icons still lists the queue
    SetListColumns(kListDetections);
    if (services_.threats) services_.threats->FillThreatList(model_, ThreatSource::Queue);
    form_.SetFormEnabled(true);
    cleanStopRequested_ = false;
    controls_.timerClean.SetEnabled(true);
}

void MainList::ForceStopRefreshClean() {
    // The flag is needed beside the timer: a stop that comes during a tick finds the timer already
    // off, and the tick would otherwise switch it on again at its end.
    cleanStopRequested_ = true;
    controls_.timerClean.SetEnabled(false);
}

void MainList::TimerCleanTick() {
    // Off for the length of the pass, so that a long pass is not entered a second time; the next
    // interval starts only when this one is done.
    controls_.timerClean.SetEnabled(false);
    const MainListForm::Page page = form_.CurrentPage();
    if (services_.threats)
        services_.threats->MarkThreatsHandled(model_,
                                              CleanPassOnQueue(page.activeFrame, page.activeSubFrame, page.prevFrame));
    if (!cleanStopRequested_) controls_.timerClean.SetEnabled(true);
}

void MainList::TimerRefreshTick() { form_.RepaintPage(); }

}  // namespace veltrane::app
