// Text in the system's ANSI code page, as files, pipes and older interfaces
// carry it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrane::win32 {

std::wstring FromAnsi(std::string_view bytes);
// Characters the code page lacks become its default character.
std::string ToAnsi(std::wstring_view text);
// Nothing when a character has no exact form in the code page.
std::optional<std::string> ToAnsiLossless(const std::wstring& text);
// A path for a library that speaks ANSI only: in the code page when every
// character converts, else in its short (8.3) form; nothing when neither
// converts without loss.
std::optional<std::string> ToAnsiPath(const std::wstring& path);

}  // namespace veltrane::win32
