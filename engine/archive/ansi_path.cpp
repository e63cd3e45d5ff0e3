/*
 * Converts wide paths to the ANSI code page without loss, trying the path itself first and its
 * short form second.
 */
#include "engine/archive/ansi_path.h"

#include "libs/win32/ansi_text.h"

#include <windows.h>

#include <cstring>

namespace veltrane::archive {
namespace {

std::optional<std::string> Lossless(const std::wstring& text) {
    if (text.empty()) return std::string();
    BOOL lossy = FALSE;
    // The sizing call also reports loss: without best-fit mapping, a character the code page lacks
    // sets lossy instead of turning into a lookalike.
    const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, &lossy);
    if (length <= 0 || lossy) return std::nullopt;
    std::string out(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), out.data(), length,
                        nullptr, nullptr);
    return out;
}

}  // namespace

std::optional<std::string> ToAnsiPath(const std::wstring& path) {
    if (auto direct = Lossless(path)) return direct;
    const DWORD needed = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (needed == 0) return std::nullopt;
    std::wstring shortPath(needed, L'\0');
    const DWORD length = GetShortPathNameW(path.c_str(), shortPath.data(), needed);
    // The sizing call counts the NUL and the second does not, so a length that reaches needed
    // means the short form grew in between.
    if (length == 0 || length >= needed) return std::nullopt;
    shortPath.resize(length);
    return Lossless(shortPath);
}

std::wstring FromAnsi(const char* text) { return text ? win32::FromAnsi(text) : std::wstring(); }

}  // namespace veltrane::archive
