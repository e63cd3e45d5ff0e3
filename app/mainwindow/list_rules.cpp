/*
 * Decides what the list shows and allows from plain values and texts, without touching a window or
 * keeping state. The constant tables feed ListModeOf, whose columns are then turned into pixels by
 * ColumnWidthFor. The remaining functions read a row's tag or path and answer with a new tag, a
 * yes or no, or a target to open. The spans handed out point into these static tables, so a look
 * can be kept without copying them.
 */
#include "app/mainwindow/list_rules.h"

#include <array>
#include <cmath>

namespace veltrane::app {

namespace {

// The shares add up to 8.8 tenths, here and for the detections, which leaves about 12% of the
// list's width free.
constexpr std::array<ListColumnLook, 4> kProcessColumns{{
    {L"TEXT_LV1_1", 2.0f}, {L"TEXT_LV1_2", 1.0f}, {L"TEXT_LV1_3", 1.0f}, {L"TEXT_LV1_4", 4.8f}}};
constexpr std::array<ListColumnLook, 4> kDetectionColumns{{
    {L"TEXT_LV2_1", 2.0f}, {L"TEXT_LV2_2", 1.3f}, {L"TEXT_LV2_3", 1.0f}, {L"TEXT_LV2_4", 4.5f}}};
constexpr std::array<ListColumnLook, 1> kReportColumns{{{nullptr, -40.0f}}};

// The order is the image number: ToggleDetectionMark answers 0 or 2 and MainList::DoneActionEx
// sets 1, so a reordering must change those too.
constexpr std::array<const wchar_t*, 3> kDetectionIcons{L"MALICON", L"AOKICON", L"SELICON"};
constexpr std::array<const wchar_t*, 3> kReportIcons{L"AVSICON", L"RTPICON", L"EXPICON"};

constexpr wchar_t kSystemProcess[] = L"[System Process]";

// Blanks only, as the list's texts were always trimmed.
std::wstring TrimBlanks(const std::wstring& text) {
    // A text that is empty or all blanks has no first character to keep and gives an empty result;
    // tabs are not trimmed.
    const size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return {};
    return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

// The numeric value of a tag's first character: a digit's value, 0 for
// anything else (the way the tags were always read).
int DigitValue(wchar_t c) { return c >= L'0' && c <= L'9' ? c - L'0' : 0; }

}  // namespace

std::optional<ListModeLook> ListModeOf(int32_t mode) {
    switch (mode) {
    case kListProcesses: return ListModeLook{mode, kProcessColumns, false, true, 20, {}};
    case kListDetections: return ListModeLook{mode, kDetectionColumns, false, false, 24, kDetectionIcons};
    case kListReports: return ListModeLook{mode, kReportColumns, true, false, 24, kReportIcons};
    default: return std::nullopt;
    }
}

int32_t ColumnWidthFor(const ListColumnLook& column, float listWidth) {
    float width;
    if (column.tenths < 0) {
        width = listWidth + column.tenths;
    } else {
        // For W = 333 a tenth is 33.3: a share of 2.0 gives 66.6, so 67 pixels, and 1.3 gives
        // 43.29, so 43. For W = 405 a share of 1.0 is 40.5 and rounds to the even 40.
        const float tenth = listWidth / 10.0f;
        width = column.tenths == 2.0f ? tenth + tenth : tenth * column.tenths;
    }
    // nearbyint rounds in the default mode: to nearest, halves to even.
    return static_cast<int32_t>(std::nearbyint(width));
}

std::wstring ProcessItemText(const std::wstring& imageName) {
    return imageName == kSystemProcess ? L"  System Idle Process" : L"  " + imageName;
}

std::wstring ProcessCountCaption(const std::wstring& text, int32_t count) {
    static constexpr std::wstring_view kMarker = L"/RPL1/";
    const std::wstring number = std::to_wstring(count);
    std::wstring result;
    size_t from = 0;
    // The search goes on behind the marker in the source text, so an inserted number is not
    // scanned again. "A/RPL1/B" with 12 becomes "A12B"; a text without the marker comes back
    // unchanged.
    for (size_t at = text.find(kMarker); at != std::wstring::npos; at = text.find(kMarker, from)) {
        result.append(text, from, at - from).append(number);
        from = at + kMarker.size();
    }
    return result.append(text, from);
}

// Only the first character changes: "05" becomes "25" with image 2 and +1, and "25" goes back to
// "05" with image 0 and -1. A first character that is no digit reads as 0, so the row becomes
// marked.
std::optional<MarkChange> ToggleDetectionMark(const std::wstring& tag) {
    if (tag.size() < 2) return std::nullopt;
    const int mark = DigitValue(tag[0]);
    if (mark == 1) return std::nullopt;
    const std::wstring rest = tag.substr(1);
    if (mark == 0) return MarkChange{L"2" + rest, 2, +1};
    return MarkChange{L"0" + rest, 0, -1};
}

bool DetectionActionsOffered(const std::wstring& tag) { return tag.size() >= 2; }

bool ProcessLocationOffered(const std::wstring& path) { return path.size() >= 4; }

std::optional<std::wstring> DetectionOpenTarget(const std::wstring& tag, const std::wstring& objectText) {
    if (tag.empty() || objectText.size() < 4) return std::nullopt;
    // In "C:\a.zip | b.txt" the bar is at 9; the cut leaves "C:\a.zip " and the trim takes the
    // last blank.
    const size_t bar = objectText.find(L'|');
    // A bar at the very start does not cut: the whole text is the target.
    if (bar != std::wstring::npos && bar >= 1) return TrimBlanks(objectText.substr(0, bar));
    return TrimBlanks(objectText);
}

std::optional<std::wstring> ProcessOpenTarget(const std::wstring& path) {
    // The length is tested first because compare throws when its start lies beyond the text. A
    // bare "C:\" is too short, and a path starting with two backslashes fails the second test.
    if (path.size() < 4 || path.compare(1, 2, L":\\") != 0) return std::nullopt;
    return TrimBlanks(path);
}

// The quotes keep a path with blanks or commas in one piece, as Explorer separates its parameters
// by commas.
std::wstring ExplorerSelectParameters(const std::wstring& target) { return L"/select, \"" + target + L"\""; }

// The previous screen matters only on the queue screen: reached from anywhere but the main screen,
// it counts as scan results.
bool CleanPassOnQueue(int32_t activeFrame, int32_t activeSubFrame, int32_t prevFrame) {
    return (prevFrame == screen::kMain && activeFrame == screen::kActionQueue) ||
           (activeFrame == screen::kMain &&
            (activeSubFrame == subscreen::kHomeEntry || activeSubFrame == subscreen::kHome));
}

}  // namespace veltrane::app
