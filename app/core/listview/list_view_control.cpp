/*
 * Drives a list view window through messages, turning item indexes from 1 into the control's rows
 * from 0. Each added item carries a key in its lParam, and the tag map is keyed by it, so a tag
 * stays with its item when sorting or removals change the row. Keys only grow, which also lets
 * them stand for the order of adding when texts are equal. Items must therefore be added and
 * removed through the same object, or tags and items no longer match.
 */
#include "app/core/listview/list_view_control.h"

#include <commctrl.h>

#include <algorithm>

namespace veltrane::app {

namespace {

// The order of two item texts, case ignored as the list control's own sorting
// does: below 0 when a comes first.
int CompareTexts(const std::wstring& a, const std::wstring& b, ListSort order) {
    // CompareStringW answers 1, 2 or 3, so taking off CSTR_EQUAL (2) leaves -1, 0 or 1; descending
    // order flips the sign and keeps 0 as equal.
    const int result = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()),
                                      b.c_str(), static_cast<int>(b.size())) - CSTR_EQUAL;
    return order == ListSort::Descending ? -result : result;
}

// Travels to the compare function as a pointer; it can live on the caller's stack because
// LVM_SORTITEMS returns only after sorting.
struct SortContext {
    const std::map<LPARAM, std::wstring>* texts;
    ListSort order;
};

// The control passes the items' lParam values, not their rows. The texts come from a map read
// beforehand, since the list must not be queried while it is being sorted, and at() throws for a
// key the map lacks.
int CALLBACK CompareItems(LPARAM first, LPARAM second, LPARAM context) {
    const auto& sort = *reinterpret_cast<const SortContext*>(context);
    if (const int order = CompareTexts(sort.texts->at(first), sort.texts->at(second), sort.order)) return order;
    // Keys grow with each added item, so the smaller key was added first; this holds in descending
    // order too.
    return first < second ? -1 : first > second ? 1 : 0;  // equal texts keep the order they came in
}

// Items are read back with one growing buffer: texts may be long paths.
std::wstring ReadItemText(HWND list, int row, int subItem) {
    std::vector<wchar_t> buffer(512);
    for (;;) {
        LVITEMW item{};
        item.iSubItem = subItem;
        item.pszText = buffer.data();
        item.cchTextMax = static_cast<int>(buffer.size());
        const auto length = static_cast<size_t>(SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
        // Room left over proves the text is whole: in 512 characters a length of 510 is accepted,
        // but 511 may be a cut text and is read again with 2048.
        if (length + 1 < buffer.size()) return std::wstring(buffer.data(), length);
        // The sizes run 512, 2048, 8192, 32768 and 131072; the last is accepted as it is, which
        // ends the loop.
        if (buffer.size() >= 65536) return std::wstring(buffer.data(), length);
        buffer.resize(buffer.size() * 4);
    }
}

void WriteItemText(HWND list, int row, int subItem, const std::wstring& text) {
    LVITEMW item{};
    item.iSubItem = subItem;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

}  // namespace

ListViewControl::ListViewControl(HWND list) : list_(list) {}

int32_t ListViewControl::Count() const { return static_cast<int32_t>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0)); }

int32_t ListViewControl::AddItem(const std::wstring& text, int32_t icon) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
    item.iItem = sort_ == ListSort::None ? Count() : SortedRowFor(text);
    item.pszText = const_cast<wchar_t*>(text.c_str());
    item.iImage = icon;
    // Keys start at 1, which leaves 0 free to mean "no such item" in KeyOf and SetTag.
    item.lParam = nextKey_;
    const auto row = static_cast<int>(SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (row < 0) return 0;
    // Creates the empty tag and uses up the key; after a failed insert the key is still free for
    // the next item.
    tags_[nextKey_++];
    return row + 1;
}

int ListViewControl::SortedRowFor(const std::wstring& text) const {
    // The first row whose text comes after the new one: an equal text goes
    // behind the ones already listed.
    int low = 0, high = Count();
    // Halves the range, which needs rows already in sort_ order. Adding "b" to a, b, b, c: middle
    // 2 is not after "b", so low becomes 3; middle 3 is "c", so high becomes 3, and the row is 3,
    // behind both.
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (CompareTexts(text, ReadItemText(list_, middle, 0), sort_) < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

void ListViewControl::SetSortOrder(ListSort order) {
    // Stored even when there is nothing to sort, so that later items are placed by it. None leaves
    // the present rows where they are. Setting the same order again puts items back in place after
    // SetText.
    sort_ = order;
    const int32_t count = Count();
    if (order == ListSort::None || count < 2) return;
    std::map<LPARAM, std::wstring> texts;
    for (int32_t index = 1; index <= count; ++index) texts[KeyOf(index)] = Text(index);
    SortContext context{&texts, order};
    SendMessageW(list_, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&context), reinterpret_cast<LPARAM>(&CompareItems));
}

bool ListViewControl::Selected(int32_t index) const {
    return (SendMessageW(list_, LVM_GETITEMSTATE, index - 1, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

// The index must be 1 or more: 0 would reach the control as row -1, which means all items. The
// same holds for SetChecked.
void ListViewControl::SetSelected(int32_t index, bool selected) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED;
    item.state = selected ? LVIS_SELECTED : 0;
    SendMessageW(list_, LVM_SETITEMSTATE, index - 1, reinterpret_cast<LPARAM>(&item));
}

LPARAM ListViewControl::KeyOf(int32_t index) const {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = index - 1;
    if (!SendMessageW(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return 0;
    return item.lParam;
}

void ListViewControl::Remove(int32_t index) {
    // Read before the deletion, because afterwards the row belongs to the next item and its tag
    // would be erased instead.
    const LPARAM key = KeyOf(index);
    if (SendMessageW(list_, LVM_DELETEITEM, index - 1, 0)) tags_.erase(key);
}

void ListViewControl::Clear() {
    SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
    // nextKey_ keeps counting, so keys from before the clearing do not come back.
    tags_.clear();
}

std::wstring ListViewControl::Text(int32_t index) const { return ReadItemText(list_, index - 1, 0); }
void ListViewControl::SetText(int32_t index, const std::wstring& text) { WriteItemText(list_, index - 1, 0, text); }

std::wstring ListViewControl::SubItem(int32_t index, int32_t subItem) const {
    return ReadItemText(list_, index - 1, subItem);
}
void ListViewControl::SetSubItem(int32_t index, int32_t subItem, const std::wstring& text) {
    WriteItemText(list_, index - 1, subItem, text);
}

std::wstring ListViewControl::Tag(int32_t index) const {
    // Looked up with find, so asking for the tag of a missing item does not add an entry.
    const auto found = tags_.find(KeyOf(index));
    return found == tags_.end() ? std::wstring() : found->second;
}

void ListViewControl::SetTag(int32_t index, const std::wstring& tag) {
    const LPARAM key = KeyOf(index);
    if (key != 0) tags_[key] = tag;
}

int32_t ListViewControl::Icon(int32_t index) const {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = index - 1;
    // -1 tells a missing item from image 0.
    if (!SendMessageW(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return -1;
    return item.iImage;
}

void ListViewControl::SetIcon(int32_t index, int32_t image) {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = index - 1;
    item.iImage = image;
    SendMessageW(list_, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

bool ListViewControl::Checked(int32_t index) const {
    const auto state = SendMessageW(list_, LVM_GETITEMSTATE, index - 1, LVIS_STATEIMAGEMASK);
    // The check box is a state image number kept from bit 12 up, 1 for empty and 2 for checked:
    // 0x2000 shifted by 12 gives 2.
    return ((state & LVIS_STATEIMAGEMASK) >> 12) == 2;
}

void ListViewControl::SetChecked(int32_t index, bool checked) {
    LVITEMW item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    SendMessageW(list_, LVM_SETITEMSTATE, index - 1, reinterpret_cast<LPARAM>(&item));
}

void ListViewControl::SetColumns(const std::vector<std::pair<std::wstring, int32_t>>& columns) {
    ClearColumns();
    for (size_t i = 0; i < columns.size(); ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<wchar_t*>(columns[i].first.c_str());
        column.cx = columns[i].second;
        column.iSubItem = static_cast<int>(i);
        SendMessageW(list_, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
}

void ListViewControl::ClearColumns() {
    // Deletes the first column until the control refuses, which happens when none is left.
    while (SendMessageW(list_, LVM_DELETECOLUMN, 0, 0)) {
    }
}

void ListViewControl::AddColumn(const std::wstring& text) {
    // The platform's default header: one inch wide, left-aligned.
    constexpr int kDefaultWidth = 96;
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = const_cast<wchar_t*>(text.c_str());
    column.cx = kDefaultWidth;
    // The present count is both the new column's position and its sub-item: with 4 columns the new
    // one is number 4, counted from 0.
    column.iSubItem = ColumnCount();
    SendMessageW(list_, LVM_INSERTCOLUMNW, column.iSubItem, reinterpret_cast<LPARAM>(&column));
}

int32_t ListViewControl::ColumnCount() const {
    const auto header = reinterpret_cast<HWND>(SendMessageW(list_, LVM_GETHEADER, 0, 0));
    return header ? static_cast<int32_t>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

std::wstring ListViewControl::ColumnText(int32_t column) const {
    wchar_t buffer[260] = {};
    LVCOLUMNW item{};
    item.mask = LVCF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = static_cast<int>(std::size(buffer));
    if (!SendMessageW(list_, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&item))) return {};
    return buffer;
}

int32_t ListViewControl::ColumnWidth(int32_t column) const {
    return static_cast<int32_t>(SendMessageW(list_, LVM_GETCOLUMNWIDTH, column, 0));
}

void ListViewControl::SetColumnWidth(int32_t column, int32_t width) {
    // Negative widths become 0, because the control reads -1 and -2 as requests to size the column
    // by itself.
    SendMessageW(list_, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(std::max(width, 0), 0));
}

int32_t ListViewControl::Width() const {
    RECT place{};
    GetWindowRect(list_, &place);
    return place.right - place.left;
}

HiddenListWindow::HiddenListWindow() {
    // Registers the list view class, without which creating the list window below would fail.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    parent_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    list_ = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | LVS_REPORT, 0, 0, 400, 300, parent_, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT,
                 LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    // The temporary wrapper only sends messages and does not own the window. The four columns are
    // the item text and sub-items 1 to 3.
    ListViewControl(list_).SetColumns({{L"", 200}, {L"", 100}, {L"", 100}, {L"", 300}});
}

HiddenListWindow::~HiddenListWindow() {
    // Destroying the parent destroys the child list view with it.
    if (parent_) DestroyWindow(parent_);
}

}  // namespace veltrane::app
