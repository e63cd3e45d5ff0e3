#include "app/mainpages/list_screens.h"

#include "app/mainpages/page_colours.h"
#include "app/mainpages/page_steps.h"
#include "app/mainpages/scan_screens.h"
#include "app/mainpages/tab_area_pages.h"
#include "app/mainwindow/page_state.h"

#include <algorithm>

namespace veltrane::app::pages {

namespace {

constexpr ControlRef kMain0{L"CmdMain", 0}, kMain1{L"CmdMain", 1}, kMain2{L"CmdMain", 2}, kMain8{L"CmdMain", 8};
constexpr ControlRef kLink0{L"BtnOptional", 0};
constexpr ControlRef kList{L"LVProcesses"}, kReport{L"TxtProcesses"}, kCount{L"LabProcessCount"};

// The list modes of the one list.
constexpr int32_t kProcessMode = 1, kDetectionMode = 2, kReportMode = 3;

constexpr const wchar_t* kHeadingFont = L"Segoe UI";
constexpr int32_t kHeadingSize = 14;

// Sizes taken from the window's size: a window smaller than the screen's
// fixed parts gets an empty control, never a negative size.
double Size(double value) { return std::max(0.0, value); }

// The go-back button 8 from the right edge on the bottom row, and the
// button left of it.
void PlaceBackButton(PageSurface& s, const ScreenFrame& f) {
    s.Move(kMain0, f.W - s.Place(kMain0).width - 8 - f.S, f.H - 50);
}
void PlaceSecondButton(PageSurface& s) {
    const Box back = s.Place(kMain0);
    s.Move(kMain1, back.left - 8 - s.Place(kMain1).width, back.top);
}
// The back button's first paint: its caption, shown and placed.
void ShowBackButton(PageSurface& s, const ScreenFrame& f, const wchar_t* captionKey) {
    ShowButton(s, kMain0, captionKey);
    PlaceBackButton(s, f);
}

int32_t Heading(PageSurface& s, const ScreenFrame& f, const wchar_t* key, int32_t top) {
    return s.PaintFormText({s.Text(key), kHeadingFont, kHeadingSize, kCaption, 1, top, f.S + 10, kFormLine});
}

// --- action queue ------------------------------------------------------------

void QueueDescriptionAndButtons(PageSurface& s, const ScreenFrame& f, bool queue) {
    const Box list = s.Place(kList);
    (void)s.PaintFormText({s.Text(queue ? L"TEXT_AQ_DESC" : L"TEXT_DETECTED_LIST"), L"Calibri", 11, 0, 1,
                           N(list.bottom() + 4), N(list.left + 2), kFormWrapped});
    s.Move(kMain2, list.left + 2, list.bottom() + 40);
    s.Move(kMain8, list.right() - s.Place(kMain8).width - 2, s.Place(kMain2).top);
    // The list's left already holds the offset: the refresh link moves twice as far.
    const Box link = s.Place(kLink0);
    s.Move(kLink0, list.right() + f.S - link.width, list.top - link.height - 6);
}

}  // namespace

bool ActionQueueRole(int32_t prevFrame) { return prevFrame == screen::kMain; }

const wchar_t* ReportsToggleKey(int32_t prevFrame, int32_t prevSubFrame) {
    const bool fromHome = prevFrame == screen::kMain &&
                          (prevSubFrame == subscreen::kHomeEntry || prevSubFrame == subscreen::kHome);
    return fromHome ? L"BUTTON_LAST_SCAN" : L"BUTTON_LOAD_REPORTS";
}

void PaintActionQueueScreen(PageSurface& s, int32_t offset) {
    const ScreenFrame f = ScreenFrameOf(s, offset);
    const bool queue = ActionQueueRole(s.PrevFrame());
    if (!s.Visible(kMain0)) {
        ShowBackButton(s, f, queue ? L"BUTTON_SCAN_DONE_GO_BACK" : L"BUTTON_SCAN_DONE_GO_BACK2");
        if (!queue) {
            ShowButton(s, kMain1, L"BUTTON_RAW_DATA");
            PlaceSecondButton(s);
        }
        // The list is filled when the slide ends; here it takes the detections' look.
        s.SetNumber(kList, L"FontSize", 10);
        s.MoveSize(kList, {f.S + 8.0, 120, Size(f.W - 16), 300});
        s.LoadListIcons(kDetectionMode);
        s.SetListColumns(kDetectionMode);
        s.SetVisible(kList, true);
        ShowButton(s, kMain2, L"BUTTON_OPEN_QUA_FOLDER");
        ShowButton(s, kMain8, L"BUTTON_TAKE_ACTION3");
        ShowButton(s, kLink0, queue ? L"BUTTON_REFRESH_AQ" : L"BUTTON_REFRESH_THREATLIST");
        QueueDescriptionAndButtons(s, f, queue);
        return;
    }
    PlaceBackButton(s, f);
    PlaceSecondButton(s);  // hidden in the queue role, placed all the same
    const int32_t y = Heading(s, f, queue ? L"TEXT_ACTION_QUEUE2" : L"TEXT_SCAN_INFORMATION", 90);
    s.MoveSize(kList, {f.S + 8.0, y + 4.0, Size(f.W - 16), 300});
    s.SetColumnWidths(kDetectionMode);
    QueueDescriptionAndButtons(s, f, queue);
}

// --- processes ---------------------------------------------------------------

namespace {

// The refresh link ends flush with the list's right edge at rest; the count
// stands 20 to its left, its bottom 1 above the list.
void PlaceProcessLinks(PageSurface& s, const ScreenFrame& f) {
    const Box list = s.Place(kList);
    const Box link = s.Place(kLink0);
    s.Move(kLink0, list.right() + f.S - link.width, list.top - link.height - 6);
    const Box count = s.Place(kCount);
    s.Move(kCount, s.Place(kLink0).left - 20 - count.width, list.top - count.height - 1);
}

}  // namespace

void PaintProcessScreen(PageSurface& s, int32_t offset) {
    const ScreenFrame f = ScreenFrameOf(s, offset);
    if (!s.Visible(kMain0)) {
        ShowBackButton(s, f, L"BUTTON_GO_BACK");
        // Its bottom at H - 57 until the first layout pass puts it at H - 82.
        s.SetNumber(kList, L"FontSize", 11);
        s.MoveSize(kList, {f.S + 8.0, 118, Size(f.W - 16), Size(f.H - 175)});
        s.SetListColumns(kProcessMode);
        s.LoadListIcons(kProcessMode);
        s.RefreshProcList();  // once per entry: the refresh link and the list's menu refill it later
        s.SetVisible(kList, true);
        ShowButton(s, kLink0, L"BUTTTON_REFRESH_PROCLIST");
        s.SetVisible(kCount, true);
        PlaceProcessLinks(s, f);
        return;
    }
    PlaceBackButton(s, f);
    const int32_t y = Heading(s, f, L"TEXT_PROCESSES_CAPTION", 90);
    s.MoveSize(kList, {f.S + 8.0, y + 3.0, Size(f.W - 16), Size(f.H - 65.0 - y - 20)});
    s.SetColumnWidths(kProcessMode);
    PlaceProcessLinks(s, f);
}

// --- raw data ----------------------------------------------------------------

namespace {

// The what-does-it-mean link stands at the lower right, and the text box
// from `top` ends 4 pixels above it, so the link covers neither the box's
// last line nor its scroll bar's down arrow.
void PlaceReportAndLink(PageSurface& s, const ScreenFrame& f, double top) {
    const Box link = s.Place(kLink0);
    const double linkTop = f.H - 95 - link.height;
    s.Move(kLink0, f.W - link.width - 10 + f.S, linkTop);
    s.MoveSize(kReport, {f.S + 8.0, top, Size(f.W - 16), Size(linkTop - 4 - top)});
}

}  // namespace

void PaintRawDataScreen(PageSurface& s, int32_t offset) {
    const ScreenFrame f = ScreenFrameOf(s, offset);
    if (!s.Visible(kMain0)) {
        ShowBackButton(s, f, L"BUTTON_BACK_TO_SUMMARY");
        SetUpButton(s, kMain1, L"BUTTON_BACK_TO_RESULTS");
        const PageSettings settings = s.Settings();
        // The results are only there to go back to when the user was left to act.
        if (!ManualThreats(s.Scan().ThreatsDetected, settings.scanAutoClean, settings.scanQuarantine))
            GreyOutButton(s, kMain1);
        s.SetVisible(kMain1, true);
        PlaceSecondButton(s);
        // Built once per entry, from the scan as it is now.
        s.SetText(kReport, L"Text", s.BuildScanReport());
        s.SetFlag(kReport, L"Locked", true);
        ShowButton(s, kLink0, L"BUTTON_WHAT_MEAN");
        PlaceReportAndLink(s, f, OutcomeTop(f) + 4.0);
        s.SetVisible(kReport, true);
        return;
    }
    PlaceBackButton(s, f);
    PlaceSecondButton(s);
    const int32_t y = Heading(s, f, L"TEXT_SCAN_RAW_DATA", 90);
    PlaceReportAndLink(s, f, y + 4.0);
}

// --- reports -----------------------------------------------------------------

namespace {

// The toggle stands above the text box's right end; the box's left already
// holds the offset, so the toggle moves twice as far.
void PlaceReportsToggle(PageSurface& s, const ScreenFrame& f) {
    const Box text = s.Place(kReport);
    const Box link = s.Place(kLink0);
    s.Move(kLink0, text.right() + f.S - link.width, text.top - link.height - 4);
}

}  // namespace

void PaintReportsScreen(PageSurface& s, int32_t offset) {
    const ScreenFrame f = ScreenFrameOf(s, offset);
    if (!s.Visible(kMain0)) {
        ShowBackButton(s, f, L"BUTTON_REPORTS_GO_BACK");
        // The list keeps its place until the first layout pass; its rows come
        // with the toggle at the slide's end.
        s.SetNumber(kList, L"FontSize", 10);
        const Box list = s.Place(kList);
        s.MoveSize(kList, {list.left, list.top, 210, Size(f.H - 95 - OutcomeTop(f))});
        s.LoadListIcons(kReportMode);
        s.SetListColumns(kReportMode);
        s.SetVisible(kList, true);
        s.SetText(kReport, L"Text", L"");
        s.SetFlag(kReport, L"Locked", true);
        s.SetVisible(kReport, true);
        ShowButton(s, kLink0, ReportsToggleKey(s.PrevFrame(), s.PrevSubFrame()));
        PlaceReportsToggle(s, f);
        return;
    }
    PlaceBackButton(s, f);
    const int32_t y = Heading(s, f, L"TEXT_LOG_REPORTS", 86);
    s.MoveSize(kList, {f.S + 10.0, y + 8.0, 210, Size(f.H - 95.0 - y)});
    s.MoveSize(kReport, {f.S + 240.0, y + 8.0, Size(f.W - 246), s.Place(kList).height});
    PlaceReportsToggle(s, f);
}

// --- dispatch ----------------------------------------------------------------

bool ListScreens::Paints(int32_t frame) {
    return frame == screen::kActionQueue || frame == screen::kProcesses || frame == screen::kRawData ||
           frame == screen::kReports;
}

void PaintListScreen(PageSurface& surface, int32_t frame, int32_t offset) {
    if (frame == screen::kActionQueue) PaintActionQueueScreen(surface, offset);
    if (frame == screen::kProcesses) PaintProcessScreen(surface, offset);
    if (frame == screen::kRawData) PaintRawDataScreen(surface, offset);
    if (frame == screen::kReports) PaintReportsScreen(surface, offset);
}

}  // namespace veltrane::app::pages
