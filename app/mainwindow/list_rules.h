// The rules of the main window's list that need no window: the three list
// modes (columns, widths, sorting, icons), the text of a process row, the
// marking of a detection, the states of the pop-up menus' entries, the
// targets a double-click opens, and which table the clean-up pass works on.
#pragma once

#include "app/mainwindow/page_state.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace veltrane::app {

// ListMode: what the one list shows.
enum ListModeId : int32_t { kListProcesses = 1, kListDetections = 2, kListReports = 3 };

struct ListColumnLook {
    const wchar_t* headerKey;  // language key; nullptr for an empty header
    // The width as tenths of the list's width W; a negative value is
    // W less that many pixels.
    float tenths;
};

struct ListModeLook {
    int32_t mode;
    std::span<const ListColumnLook> columns;
    bool descending;           // sorted by item text, ascending unless set
    bool systemIcons;          // the system's small-icon list
    int32_t iconSize;          // pixels
    std::span<const wchar_t* const> iconNames;  // own list: resources in image order
};

// The mode's row of the table; nothing for a mode the list does not know.
std::optional<ListModeLook> ListModeOf(int32_t mode);

// A column's width for a list W pixels wide, computed in single precision
// as the list always did (W/10 times the share; twice W/10 as W/10 added to
// itself), then rounded to a whole pixel, halves to even.
int32_t ColumnWidthFor(const ListColumnLook& column, float listWidth);

// The item text of a process: two blanks and the image name; the system's
// pseudo-process "[System Process]" (the whole name, case counts) is shown
// as "  System Idle Process".
std::wstring ProcessItemText(const std::wstring& imageName);

// The process count label: every "/RPL1/" of the text replaced by the count.
std::wstring ProcessCountCaption(const std::wstring& text, int32_t count);

// A left click on a detection: its tag, image and the change of the marked
// count afterwards. Nothing for a handled entry (tag shorter than 2
// characters) or one whose mark digit is 1.
struct MarkChange {
    std::wstring tag;
    int32_t image;      // 2 marked, 0 pending
    int32_t countStep;  // +1 or -1
};
std::optional<MarkChange> ToggleDetectionMark(const std::wstring& tag);

// A handled detection (tag shorter than 2 characters) offers neither "take
// an action" nor "go to location".
bool DetectionActionsOffered(const std::wstring& tag);
// A process offers "go to location" when its path has 4 characters or more.
bool ProcessLocationOffered(const std::wstring& path);

// What a double-click opens in Explorer: on the detection list (the row's
// tag and its object text) the file, or the archive before " | "; on the
// process list a path of the form "X:\...". Nothing when the row does not
// qualify.
std::optional<std::wstring> DetectionOpenTarget(const std::wstring& tag, const std::wstring& objectText);
std::optional<std::wstring> ProcessOpenTarget(const std::wstring& path);
// The parameters that make Explorer open the target's folder with it selected.
std::wstring ExplorerSelectParameters(const std::wstring& target);

// The clean-up pass works on the threat queue when the list shows it: the
// queue screen reached from the main screen, or the main screen's home page
// (sub-screens 0 and 1); otherwise on the scan results.
bool CleanPassOnQueue(int32_t activeFrame, int32_t activeSubFrame, int32_t prevFrame);

}  // namespace veltrane::app
