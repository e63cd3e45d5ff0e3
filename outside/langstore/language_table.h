#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace veltrane::langstore {

// A language table is UTF-8 text that translators edit directly:
//
//   # comment
//   @VELTRANE-LANGUAGE=1
//   @NAME=English
//   @LOCK=<salt>:<digest>
//   TEXT_SETTINGS=Settings
//   TDESC_EXAMPLE=Title<#>First line\nSecond line
//
// Header lines (starting with "@") come before the first text. A text line is
// an upper-case key, "=", and the text to the end of the line; in a text "\n"
// is a line break (CR LF), "\t" a tab and "\\" one backslash. Blank lines and
// lines starting with "#" are skipped; a UTF-8 byte-order mark is allowed.

struct LanguageHeader {
    std::wstring name;
    std::string lock;
};

using LanguageTexts = std::unordered_map<std::string, std::wstring>;

struct LanguageTable {
    LanguageHeader header;
    LanguageTexts texts;
};

// Reads only the header, for listing the languages quickly. Empty when the
// bytes are not a language table.
std::optional<LanguageHeader> ParseLanguageHeader(std::string_view bytes);

// Reads the whole table. Empty when any line is malformed (unknown header,
// bad key, bad escape, invalid UTF-8, a key given twice): a damaged table is
// refused as a whole rather than shown with holes.
std::optional<LanguageTable> ParseLanguageTable(std::string_view bytes);

// True for a key of the tables: an upper-case letter, then upper-case letters,
// digits and underscores.
bool IsLanguageKey(std::string_view key);

}  // namespace veltrane::langstore
