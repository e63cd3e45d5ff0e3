/*
 * Converts between UTF-16 and the ANSI code page by calling the Windows converter twice, first to
 * measure and then to fill a string of that size. Lengths are passed explicitly, so no terminator
 * is counted and embedded nulls survive.
 */
#include "libs/win32/ansi_text.h"

#include <windows.h>

namespace veltrane::win32 {
std::optional<std::string> ToAnsiLossless(const std::wstring& text) {
    // The converter fails on a zero length, so empty text must succeed here or it would look like
    // a failure.
    if (text.empty()) return std::string();
    BOOL lossy = FALSE;
    // Without WC_NO_BEST_FIT_CHARS a look-alike letter could replace the original and leave lossy
    // unset.
    const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, &lossy);
    if (length <= 0 || lossy) return std::nullopt;
    std::string out(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), out.data(), length,
                        nullptr, nullptr);
    return out;
}

std::wstring FromAnsi(std::string_view bytes) {
    if (bytes.empty()) return {};
    const int size = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (size <= 0) return {};
    std::wstring text(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), size);
    return text;
}

std::string ToAnsi(std::wstring_view text) {
    if (text.empty()) return {};
    const int size =
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

std::optional<std::string> ToAnsiPath(const std::wstring& path) {
    if (auto direct = ToAnsiLossless(path)) return direct;
    // Fails for a path that does not exist, since short names come from the file system.
    const DWORD needed = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (needed == 0) return std::nullopt;
    std::wstring shortPath(needed, L'\0');
    const DWORD length = GetShortPathNameW(path.c_str(), shortPath.data(), needed);
    // The measured size counts the terminator, the written length does not: 13 needed gives 12
    // here, and 13 or more means the path grew between calls.
    if (length == 0 || length >= needed) return std::nullopt;
    shortPath.resize(length);
    return ToAnsiLossless(shortPath);
}

}  // namespace veltrane::win32
