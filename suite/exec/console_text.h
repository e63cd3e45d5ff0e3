// Text that a console child writes arrives in the DOS code page of its
// console; the runner turns its Cyrillic letters into those of the Windows
// code page before the bytes are decoded. Plain portable code: the bytes come
// from another program.
#pragma once

#include <string>
#include <string_view>

namespace veltrane::app {

// Bytes 128..191 move up by 64, bytes 192..239 up by 16 (each byte moves at
// most once), bytes 240..255 stay, and every NUL byte is dropped.
std::string ConvertConsoleText(std::string_view bytes);

// The text with CR LF appended unless it already ends with CR LF.
std::string WithLineEnd(std::string text);

}  // namespace veltrane::app
