// UTF-8 checks and conversions the parser and the layout share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace veltrane::htmlview {

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// Appends the code point (U+FFFD for a surrogate, zero or out of range).
void AppendUtf8(std::string& out, uint32_t codePoint);

// Length in bytes of the code point that starts at text[at] in valid UTF-8
// (1 for a stray continuation byte, never past the end).
std::size_t CodePointLength(std::string_view text, std::size_t at);

}  // namespace veltrane::htmlview
