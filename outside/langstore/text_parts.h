#pragma once

#include <string>
#include <string_view>

namespace veltrane::langstore {

// The conventions of the language texts shared by every program: "<#>"
// separates numbered pieces (0 is the part before the first separator), and
// "/RPL1/" marks where a value is filled in before display.

// Piece `index` of the text; empty when there is no such piece.
std::wstring TextPart(std::wstring_view text, int index);

// Every "/RPL1/" (case-sensitive) replaced by the value.
std::wstring FillPlaceholder(std::wstring_view text, std::wstring_view value);

}  // namespace veltrane::langstore
