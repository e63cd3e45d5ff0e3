/*
 * Decodes stored member names to UTF-16 and derives the ANSI and sanitised forms from that. Both
 * other functions build on MemberNameToWide, except that plain ASCII names skip the detour on
 * their way to ANSI. A failed conversion still yields a name, made of underscores.
 */
#include "outside/zelvor/dll/ansi_names.h"

#include "outside/archivenames/member_path.h"

#include <windows.h>

#include <algorithm>

namespace veltrane::zelvor {

std::wstring MemberNameToWide(const ZipEntry& entry) {
    const std::string& raw = entry.rawName;
    // Bytes below 0x80 need no code page to be widened. An empty name also leaves here, since
    // all_of holds for it; MultiByteToWideChar would fail on a length of 0.
    if (std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::wstring(raw.begin(), raw.end());
    const UINT codePage = entry.utf8Name ? CP_UTF8 : 437;
    const int rawLength = static_cast<int>(raw.size());
    // Without an output buffer the call only measures. The length is passed explicitly, so no
    // terminator is counted.
    const int wideLength = MultiByteToWideChar(codePage, 0, raw.data(), rawLength, nullptr, 0);
    if (wideLength <= 0) return std::wstring(raw.size(), L'_');
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    MultiByteToWideChar(codePage, 0, raw.data(), rawLength, wide.data(), wideLength);
    return wide;
}

std::string MemberNameToAnsi(const ZipEntry& entry) {
    const std::string& raw = entry.rawName;
    if (std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return raw;
    const std::wstring wide = MemberNameToWide(entry);
    const int wideLength = static_cast<int>(wide.size());
    const int ansiLength = WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, nullptr, 0, "_", nullptr);
    // One underscore for each UTF-16 unit, not for each stored byte.
    if (ansiLength <= 0) return std::string(wide.size(), '_');
    std::string ansi(static_cast<size_t>(ansiLength), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, ansi.data(), ansiLength, "_", nullptr);
    return ansi;
}

std::wstring SanitisedMemberName(const ZipEntry& entry) {
    const std::wstring raw = MemberNameToWide(entry);
    const std::u16string clean =
        archive::SanitisedMemberPath(std::u16string_view(reinterpret_cast<const char16_t*>(raw.data()), raw.size()));
    if (clean.empty()) return L"NO NAME";
    return std::wstring(reinterpret_cast<const wchar_t*>(clean.data()), clean.size());
}

}  // namespace veltrane::zelvor
