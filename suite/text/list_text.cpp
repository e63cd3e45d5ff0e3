/*
 * Splits stored lists at their bars, shortens long texts and fills placeholders in captions. The
 * functions work on copies and share no state; the list splitter relies on the blank trimmer, and
 * the count caption on the placeholder replacement.
 */
#include "suite/text/list_text.h"

namespace veltrane::app {

std::wstring TrimBlanks(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return {};
    const size_t last = text.find_last_not_of(L' ');
    return text.substr(first, last - first + 1);
}

SplitListResult SplitList(const std::wstring& stored) {
    SplitListResult result;
    // The stored text begins with a blank (" C:\Data|"); the entries are
    // those of the trimmed text, so the first one has no leading blank.
    const std::wstring list = TrimBlanks(stored);
    // An early return leaves the defaults: one empty item and a count of 0.
    if (list.size() < 2) return result;
    std::vector<std::wstring> items;
    size_t start = 0;
    for (;;) {
        const size_t bar = list.find(L'|', start);
        if (bar == std::wstring::npos) {
            items.push_back(list.substr(start));
            break;
        }
        items.push_back(list.substr(start, bar - start));
        start = bar + 1;
    }
    result.items = std::move(items);
    // What follows the last bar is not counted: "A|B|" gives three items and count 2, "A|B" gives
    // two items and count 1.
    const auto lastIndex = static_cast<int32_t>(result.items.size()) - 1;
    if (lastIndex >= 1) {
        result.count = lastIndex;
        result.hasItems = true;
    }
    return result;
}

std::wstring ShortenPath(const std::wstring& text) {
    if (text.size() < 34) return text;
    // The result has 33 characters, so it is shorter than any text that gets here.
    return text.substr(0, 15) + L"..." + text.substr(text.size() - 15);
}

std::wstring ReplacePlaceholder(std::wstring text, const std::wstring& value) {
    static const std::wstring kPlaceholder = L"/RPL1/";
    // The search resumes behind the inserted value, so a value that itself contains the
    // placeholder cannot make the loop endless.
    for (size_t at = text.find(kPlaceholder); at != std::wstring::npos;
         at = text.find(kPlaceholder, at + value.size()))
        text.replace(at, kPlaceholder.size(), value);
    return text;
}

std::wstring LocationCountCaption(const std::wstring& counting, const std::wstring& none, int32_t count) {
    return count > 0 ? ReplacePlaceholder(counting, std::to_wstring(count)) : none;
}

}  // namespace veltrane::app
