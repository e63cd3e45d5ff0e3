/*
 * Converts archive name bytes to UTF-16, and UTF-16 back to UTF-8. DecodeUtf8 is strict and gives
 * up on the first malformed sequence; DecodeSingleByteName builds on it by trying UTF-8 first and
 * mapping bytes one to one when that fails. DecodeRar4UnicodeName is a separate decoder that
 * rebuilds characters from two inputs. The functions share no state.
 */
#include "outside/rundak/member_name.h"

namespace rundak {

std::optional<std::u16string> DecodeUtf8(const uint8_t* data, size_t size) {
    std::u16string out;
    size_t i = 0;
    while (i < size) {
        uint32_t c = data[i];
        size_t extra;
        uint32_t minimum;
        // Each lead byte sets the smallest value its length may encode, so overlong forms are
        // refused later: C0 80 would give 0, below 0x80.
        if (c < 0x80) { extra = 0; minimum = 0; }
        else if ((c & 0xE0) == 0xC0) { c &= 0x1F; extra = 1; minimum = 0x80; }
        else if ((c & 0xF0) == 0xE0) { c &= 0x0F; extra = 2; minimum = 0x800; }
        else if ((c & 0xF8) == 0xF0) { c &= 0x07; extra = 3; minimum = 0x10000; }
        else return std::nullopt;
        // i < size holds here, so the subtraction can't wrap.
        if (size - i - 1 < extra) return std::nullopt;
        for (size_t k = 1; k <= extra; ++k) {
            uint8_t b = data[i + k];
            if ((b & 0xC0) != 0x80) return std::nullopt;
            c = (c << 6) | (b & 0x3F);
        }
        if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper ten bits 0x3D and lower ten 0x200 give D83D DE00.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
        i += extra + 1;
    }
    return out;
}

// The first encoded byte is the high byte shared by modes 1 and 3. After it, each flag byte holds
// four 2-bit modes, highest bits first, for the items that follow. Cut-off input returns the
// characters decoded so far.
std::u16string DecodeRar4UnicodeName(const uint8_t* ansi, size_t ansiSize,
                                     const uint8_t* encoded, size_t encodedSize,
                                     size_t maxChars) {
    std::u16string out;
    if (encodedSize == 0) return out;
    size_t pos = 0;
    const uint32_t highByte = encoded[pos++];
    uint32_t flags = 0;
    int flagBits = 0;
    auto ansiAt = [&](size_t index) -> uint32_t { return index < ansiSize ? ansi[index] : 0; };
    while (pos < encodedSize && out.size() < maxChars) {
        if (flagBits == 0) {
            flags = encoded[pos++];
            flagBits = 8;
        }
        switch (flags >> 6) {
        case 0:
            if (pos >= encodedSize) return out;
            out.push_back(static_cast<char16_t>(encoded[pos++]));
            break;
        case 1:
            if (pos >= encodedSize) return out;
            out.push_back(static_cast<char16_t>(encoded[pos++] + (highByte << 8)));
            break;
        case 2:
            if (encodedSize - pos < 2) return out;
            out.push_back(static_cast<char16_t>(encoded[pos] + (encoded[pos + 1] << 8)));
            pos += 2;
            break;
        case 3: {
            if (pos >= encodedSize) return out;
            uint32_t length = encoded[pos++];
            if (length & 0x80) {
                if (pos >= encodedSize) return out;
                const uint32_t correction = encoded[pos++];
                // A length byte of 0x83 gives 3 + 2 = 5 characters. The maxChars test is repeated
                // here because a single run could pass the limit.
                for (length = (length & 0x7F) + 2; length > 0 && out.size() < maxChars; --length) {
                    const size_t at = out.size();
                    // The sum is cut to 8 bits before the high byte goes in, so a carry can't
                    // spill into it.
                    out.push_back(static_cast<char16_t>(((ansiAt(at) + correction) & 0xFF) + (highByte << 8)));
                }
            } else {
                for (length += 2; length > 0 && out.size() < maxChars; --length)
                    out.push_back(static_cast<char16_t>(ansiAt(out.size())));
            }
            break;
        }
        }
        // Keeps flags to 8 bits so that the next mode is again flags >> 6.
        flags = (flags << 2) & 0xFF;
        flagBits -= 2;
    }
    return out;
}

std::u16string DecodeSingleByteName(const uint8_t* data, size_t size) {
    if (auto utf8 = DecodeUtf8(data, size)) return *utf8;
    std::u16string out;
    out.reserve(size);
    for (size_t i = 0; i < size; ++i) out.push_back(static_cast<char16_t>(data[i]));
    return out;
}

std::string ToUtf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace rundak
