// Several texts of one kind in one text message: an engine that has
// thousands of detections to name at a scan's end would spend the window's
// whole bound on one round trip each. Each text is written as its length in
// characters (decimal digits), a ':' and the text itself, so any text, one
// holding ':' or digits or line ends too, comes out as it went in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::protocol {

// The texts packed into lists of at most maxChars characters each, in their
// order. A text whose entry alone passes maxChars is left out of the lists:
// its index is in `tooLong`, for the caller to send on its own.
struct PackedLists {
    std::vector<std::wstring> lists;
    std::vector<size_t> tooLong;
};
PackedLists PackNamedList(const std::vector<std::wstring>& texts, size_t maxChars);

// The texts of one list; nothing when it is not a well-formed list (a length
// without digits or ':', one that runs past the end, an empty list).
std::optional<std::vector<std::wstring>> UnpackNamedList(std::wstring_view list);

}  // namespace veltrane::protocol
