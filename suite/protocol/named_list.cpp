/*
 * Packing fills one list at a time and starts another when the next entry would pass the limit.
 * Unpacking moves a single cursor through the list and gives up at the first malformed entry, so a
 * caller gets every text or none.
 */
#include "suite/protocol/named_list.h"

namespace veltrane::protocol {

namespace {

// No real text comes near this; a longer "length" is a malformed list.
constexpr size_t kMaxLengthDigits = 9;

std::wstring Entry(const std::wstring& text) { return std::to_wstring(text.size()) + L':' + text; }

}  // namespace

PackedLists PackNamedList(const std::vector<std::wstring>& texts, size_t maxChars) {
    PackedLists packed;
    std::wstring list;
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::wstring entry = Entry(texts[i]);
        if (entry.size() > maxChars) {
            packed.tooLong.push_back(i);
            continue;
        }
        // With maxChars 10, "3:abc" (5) and "4:wxyz" (6) would make 11, so the second opens a new
        // list.
        if (list.size() + entry.size() > maxChars) packed.lists.push_back(std::move(list)), list.clear();
        list += entry;
    }
    if (!list.empty()) packed.lists.push_back(std::move(list));
    return packed;
}

std::optional<std::vector<std::wstring>> UnpackNamedList(std::wstring_view list) {
    std::vector<std::wstring> texts;
    size_t at = 0;
    while (at < list.size()) {
        size_t length = 0, digits = 0;
        for (; at < list.size() && list[at] >= L'0' && list[at] <= L'9'; ++at, ++digits) {
            // A tenth digit is refused before it is multiplied in, so length cannot overflow.
            if (digits == kMaxLengthDigits) return std::nullopt;
            length = length * 10 + static_cast<size_t>(list[at] - L'0');
        }
        if (digits == 0 || at >= list.size() || list[at] != L':') return std::nullopt;
        ++at;
        // Compared with what is left, since at + length could wrap.
        if (length > list.size() - at) return std::nullopt;
        texts.emplace_back(list.substr(at, length));
        at += length;
    }
    if (texts.empty()) return std::nullopt;
    return texts;
}

}  // namespace veltrane::protocol
