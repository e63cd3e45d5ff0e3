#include "app/core/scan/windows_ansi_codec.h"

#include <windows.h>

#include <vector>

namespace veltrane::app {

std::optional<std::string> WindowsAnsiCodec::ToAnsi(const std::wstring& text) const {
    if (text.empty()) return std::string();
    BOOL usedDefault = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, &usedDefault);
    if (size <= 0 || usedDefault) return std::nullopt;
    std::string ansi(static_cast<size_t>(size), '\0');
    usedDefault = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), ansi.data(), size,
                        nullptr, &usedDefault);
    if (usedDefault) return std::nullopt;
    return ansi;
}

std::optional<std::wstring> WindowsAnsiCodec::ShortPath(const std::wstring& path) const {
    const DWORD size = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (size == 0) return std::nullopt;
    std::vector<wchar_t> buffer(size + 1);
    const DWORD length = GetShortPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0 || length >= buffer.size()) return std::nullopt;
    std::wstring shortPath(buffer.data(), length);
    if (shortPath == path) return std::nullopt;
    return shortPath;
}

}  // namespace veltrane::app
