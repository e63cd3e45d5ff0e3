// Small text routines shared by the windows: the "|"-terminated folder lists
// of the settings, shortened paths for narrow labels, and the "/RPL1/"
// placeholder of language texts. Plain portable code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace veltrane::app {

struct SplitListResult {
    // The list split at every "|": the last element is what follows the
    // last "|" (empty for a well-formed list).
    std::vector<std::wstring> items{std::wstring()};
    // The number of "|"-terminated entries.
    int32_t count = 0;
    bool hasItems = false;
};

// The text is trimmed of blanks, then split: " A|B|" gives A, B and "". A
// list of fewer than 2 characters after trimming (such as the default " ")
// holds no entry; so does a text without any "|".
SplitListResult SplitList(const std::wstring& stored);

// Texts of 34 or more characters become their first 15 characters, "..."
// and their last 15 characters; shorter texts stay as they are.
std::wstring ShortenPath(const std::wstring& text);

// high * 65536 + low, as a message parameter.
constexpr int32_t MakeLong(uint16_t low, uint16_t high) {
    return static_cast<int32_t>((static_cast<uint32_t>(high) << 16) | low);
}

// Every occurrence of "/RPL1/" (case counts) replaced by the value.
std::wstring ReplacePlaceholder(std::wstring text, const std::wstring& value);

// The caption of a button that opens a location list of `count` entries:
// the counting text with every "/RPL1/" replaced by the count when there is
// at least one, else the text for an empty list.
std::wstring LocationCountCaption(const std::wstring& counting, const std::wstring& none, int32_t count);

// The text without blanks at either end (only blanks, as the settings mean).
std::wstring TrimBlanks(const std::wstring& text);

}  // namespace veltrane::app
