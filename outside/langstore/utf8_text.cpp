/*
 * Converts between UTF-8 and wide text one code point at a time, with two helpers that append the
 * output units. Decoding gives up with nullopt at the first malformed sequence, while encoding
 * always yields a string. The size of wchar_t decides at compile time whether surrogate pairs are
 * split and joined.
 */
#include "outside/langstore/utf8_text.h"

#include <cstdint>

namespace veltrane::langstore {
namespace {

void AppendCodePoint(std::wstring& out, char32_t cp) {
    if constexpr (sizeof(wchar_t) == 2) {
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600: the upper bits 0x3D give 0xD83D and the low ten bits 0x200
            // give 0xDE00.
            cp -= 0x10000;
            out.push_back(wchar_t(0xD800 + (cp >> 10)));
            out.push_back(wchar_t(0xDC00 + (cp & 0x3FF)));
            return;
        }
    }
    out.push_back(wchar_t(cp));
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

std::optional<std::wstring> Utf8ToWide(std::string_view utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = std::uint8_t(utf8[i]);
        if (lead < 0x80) {
            out.push_back(wchar_t(lead));
            ++i;
            continue;
        }
        int length;
        char32_t cp;
        // The smallest code point that needs this many bytes. The bytes C0 80 decode to 0, which
        // is below 0x80, so they are refused as overlong.
        char32_t minimum;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, cp = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, cp = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, cp = lead & 0x07, minimum = 0x10000;
        } else {
            return std::nullopt;
        }
        // This has to come before the loop below, which reads utf8[i + k] without a check of its
        // own.
        if (utf8.size() - i < std::size_t(length)) {
            return std::nullopt;
        }
        for (int k = 1; k < length; ++k) {
            const auto next = std::uint8_t(utf8[i + k]);
            if ((next & 0xC0) != 0x80) {
                return std::nullopt;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return std::nullopt;
        }
        AppendCodePoint(out, cp);
        i += std::size_t(length);
    }
    return out;
}

std::string WideToUtf8(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t cp = char32_t(std::uint32_t(wide[i]));
        if constexpr (sizeof(wchar_t) == 2) {
            // Only a high surrogate followed by a low one is joined, and the extra ++i skips the
            // second unit: 0xD83D 0xDE00 becomes 0x1F600. An unpaired one stays in the surrogate
            // range and is caught by the next test.
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < wide.size() &&
                wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (char32_t(wide[i + 1]) - 0xDC00);
                ++i;
            }
        }
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

}  // namespace veltrane::langstore
