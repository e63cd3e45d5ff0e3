// Text in the system's ANSI code page, as files, pipes and older interfaces
// carry it.
#pragma once

#include <string>
#include <string_view>

namespace veltrane::win32 {

std::wstring FromAnsi(std::string_view bytes);
// Characters the code page lacks become its default character.
std::string ToAnsi(std::wstring_view text);

}  // namespace veltrane::win32
