/*
 * Quotes values and names for SQL text and converts between wide strings and UTF-8. The quoting
 * functions double the delimiter inside the text, so the literal or identifier ends only where
 * they close it. The converters decode one code point at a time, put U+FFFD in place of what does
 * not decode, and only then hand it to AppendUtf8 or AppendWide.
 */
#include "outside/dbaccess/sql_text.h"

namespace veltrane::db {

namespace {

template <typename Char>
std::basic_string<Char> Quote(std::basic_string_view<Char> text) {
    std::basic_string<Char> quoted;
    quoted.reserve(text.size() + 2);
    quoted.push_back(Char('\''));
    for (Char c : text) {
        quoted.push_back(c);
        if (c == Char('\'')) quoted.push_back(c);
    }
    quoted.push_back(Char('\''));
    return quoted;
}

// Expects a code point the caller has already checked: surrogates and values above 0x10FFFF are
// not rejected here. U+20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void AppendWide(std::wstring& out, char32_t cp) {
    if constexpr (sizeof(wchar_t) == 2) {
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 here; its upper bits give 0xD83D and its lower ten bits
            // 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
            return;
        }
    }
    out.push_back(static_cast<wchar_t>(cp));
}

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

std::wstring SqlQuote(std::wstring_view text) { return Quote(text); }
std::string SqlQuote(std::string_view text) { return Quote(text); }

// Only the value is quoted; the column enters the text unchanged.
std::wstring SqlEquals(std::wstring_view column, std::wstring_view value) {
    return std::wstring(column) + L"=" + SqlQuote(value);
}

std::wstring SqlValueList(std::initializer_list<std::wstring_view> values) {
    std::wstring list;
    for (auto value : values) {
        // Even an empty value adds its two apostrophes, so an empty list can only mean that this
        // is the first value.
        if (!list.empty()) list += L',';
        list += SqlQuote(value);
    }
    return list;
}

std::string SqlIdentifier(std::string_view name) {
    std::string quoted = "\"";
    for (char c : name) {
        quoted.push_back(c);
        if (c == '"') quoted.push_back(c);
    }
    quoted.push_back('"');
    return quoted;
}

std::string ToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = static_cast<char32_t>(text[i]);
        if constexpr (sizeof(wchar_t) == 2) {
            // A high surrogate joins the low one directly after it, and the extra step of i skips
            // that second unit: D83D DE00 gives U+1F600. The bounds test comes first so that a
            // high surrogate at the very end reads nothing beyond the text.
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                text[i + 1] <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
                ++i;
            } else if (cp >= 0xD800 && cp <= 0xDFFF) {
                cp = kReplacement;
            }
        } else if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            cp = kReplacement;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::wstring FromUtf8(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        char32_t cp = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            AppendWide(out, kReplacement);
            ++i;
            continue;
        }
        if (i + extra >= text.size()) {  // a sequence cut off by the end of the text
            AppendWide(out, kReplacement);
            break;
        }
        bool valid = true;
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                // Counts only the continuation bytes already accepted, so decoding resumes at the
                // byte that broke the sequence: E2 82 41 gives one U+FFFD and then 'A'.
                extra = k - 1;
                break;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        // Only the shortest form of a code point is accepted: C0 80 decodes to 0, which fits in
        // one byte, and so is replaced. For a broken sequence this result does not matter, since
        // valid is already false.
        const bool overlong = (extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
        if (!valid || overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
        AppendWide(out, cp);
        i += extra + 1;
    }
    return out;
}

}  // namespace veltrane::db
