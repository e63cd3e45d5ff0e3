// A thin model over a real common-controls list view (SysListView32) in report
// view, as the main window's list and the threat and report routines use it:
// items numbered from 1, an item text, sub-items 1 to 3, a text tag per item,
// a small icon number and a check box. The tags live in this object, so every
// caller works through the one object that owns the list's tags.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace veltrane::app {

// The order the list keeps its items in, by item text without regard to case.
enum class ListSort { None, Ascending, Descending };

class ListViewControl {
public:
    // Borrows the list view window; it must outlive this object.
    explicit ListViewControl(HWND list);
    ListViewControl(const ListViewControl&) = delete;
    ListViewControl& operator=(const ListViewControl&) = delete;

    HWND handle() const { return list_; }
    int32_t Count() const;
    // Appends an item (in a sorted list: at its place in the order); returns
    // its 1-based index (0 when it could not be added).
    int32_t AddItem(const std::wstring& text, int32_t icon = 0);
    void Remove(int32_t index);
    void Clear();

    std::wstring Text(int32_t index) const;
    void SetText(int32_t index, const std::wstring& text);
    // Sub-items 1 to 3.
    std::wstring SubItem(int32_t index, int32_t subItem) const;
    void SetSubItem(int32_t index, int32_t subItem, const std::wstring& text);
    std::wstring Tag(int32_t index) const;
    void SetTag(int32_t index, const std::wstring& tag);
    int32_t Icon(int32_t index) const;
    void SetIcon(int32_t index, int32_t image);
    bool Checked(int32_t index) const;
    void SetChecked(int32_t index, bool checked);

    bool Selected(int32_t index) const;
    void SetSelected(int32_t index, bool selected);

    // Sorting: setting an order sorts the present items at once, and items
    // added later take their place in it. Equal texts keep the order in
    // which they were added.
    ListSort SortOrder() const { return sort_; }
    void SetSortOrder(ListSort order);

    // Column headers and widths in pixels (replaces the present columns).
    void SetColumns(const std::vector<std::pair<std::wstring, int32_t>>& columns);
    void ClearColumns();
    // Adds a header after the present ones, at the list's default width.
    void AddColumn(const std::wstring& text);
    int32_t ColumnCount() const;
    std::wstring ColumnText(int32_t column) const;  // columns from 0
    int32_t ColumnWidth(int32_t column) const;
    void SetColumnWidth(int32_t column, int32_t width);
    // The width of the list's window in pixels.
    int32_t Width() const;

private:
    LPARAM KeyOf(int32_t index) const;
    // The 0-based row a new item of this text takes in the sorted order.
    int SortedRowFor(const std::wstring& text) const;

    HWND list_;
    LPARAM nextKey_ = 1;
    std::map<LPARAM, std::wstring> tags_;
    ListSort sort_ = ListSort::None;
};

// A hidden window holding a report-view list view with check boxes, for
// code that needs a list without a visible form (and for tests).
class HiddenListWindow {
public:
    HiddenListWindow();
    ~HiddenListWindow();
    HiddenListWindow(const HiddenListWindow&) = delete;
    HiddenListWindow& operator=(const HiddenListWindow&) = delete;

    HWND list() const { return list_; }

private:
    HWND parent_ = nullptr;
    HWND list_ = nullptr;
};

}  // namespace veltrane::app
