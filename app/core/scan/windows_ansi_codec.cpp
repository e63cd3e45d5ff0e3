#include "app/core/scan/windows_ansi_codec.h"

#include "libs/win32/ansi_text.h"
#include "suite/text/literal_path.h"

#include <windows.h>

#include <vector>

namespace veltrane::app {

std::optional<std::string> WindowsAnsiCodec::ToAnsi(const std::wstring& text) const {
    return win32::ToAnsiLossless(text);
}

std::optional<std::wstring> WindowsAnsiCodec::ShortPath(const std::wstring& path) const {
    // The short form of exactly this name: a plain "sub." would be taken for
    // "sub". A short name never ends in a dot or blank, so the plain short
    // path names the same folder.
    const std::wstring literal = text::LiteralPath(path);
    const DWORD size = GetShortPathNameW(literal.c_str(), nullptr, 0);
    if (size == 0) return std::nullopt;
    std::vector<wchar_t> buffer(size + 1);
    const DWORD length = GetShortPathNameW(literal.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0 || length >= buffer.size()) return std::nullopt;
    std::wstring shortPath = text::WithoutLiteralPrefix(std::wstring_view(buffer.data(), length));
    if (shortPath == path) return std::nullopt;
    return shortPath;
}

}  // namespace veltrane::app
