/*
 * Parses a language table line by line into a header and a map of texts. LineReader cuts the
 * lines, ReadHeaderLine takes the "@" lines and records in HeaderParse which were seen, and the
 * first other line ends the header. The header-only parse stops there without checking that line,
 * so a file it accepts can still be refused by the full parse.
 */
#include "outside/langstore/language_table.h"

#include "outside/langstore/utf8_text.h"

namespace veltrane::langstore {
namespace {

constexpr std::string_view kFormatLine = "@VELTRANE-LANGUAGE=1";

// Walks the lines of a table, without their CR LF or LF.
class LineReader {
public:
    // The byte-order mark must go first, or the first line would not match what the parser
    // expects.
    explicit LineReader(std::string_view bytes) : rest_(bytes) {
        if (rest_.substr(0, 3) == "\xEF\xBB\xBF") {
            rest_.remove_prefix(3);
        }
    }

    bool Next(std::string_view& line) {
        if (rest_.empty()) {
            return false;
        }
        const std::size_t end = rest_.find('\n');
        line = rest_.substr(0, end);
        // "A\n\nB" gives "A", an empty line and "B". A last line without a line feed still counts,
        // and a final line feed adds no extra empty line.
        rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        return true;
    }

private:
    std::string_view rest_;
};

// Blank lines (an editor may leave blanks or tabs on them) and comments.
bool IsSkipped(std::string_view line) {
    // The first test also catches the empty line, which keeps front() valid. A "#" after leading
    // blanks does not make a comment; such a line goes on to the parser and is refused.
    return line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#';
}

// Works on bytes before the UTF-8 conversion, which is possible because the backslash byte never
// occurs inside a multi-byte character. An escape is consumed as a pair, so two backslashes
// followed by "n" give one backslash and an "n", not a line break.
std::optional<std::string> DecodeEscapes(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            out.push_back(raw[i]);
            continue;
        }
        // A backslash at the very end has nothing to escape and refuses the text.
        if (++i == raw.size()) {
            return std::nullopt;
        }
        switch (raw[i]) {
            case 'n': out += "\r\n"; break;
            case 't': out.push_back('\t'); break;
            case '\\': out.push_back('\\'); break;
            default: return std::nullopt;
        }
    }
    return out;
}

// Header lines seen so far; shared by the header-only and the full parse.
struct HeaderParse {
    LanguageHeader header;
    bool sawFormat = false;
    bool sawName = false;
    bool sawLock = false;
};

// Text means the header is complete and the line belongs to the texts; the line itself is still
// unchecked.
enum class LineKind { Header, Text, Bad };

// The line must not be empty; both callers drop blank lines first.
LineKind ReadHeaderLine(std::string_view line, HeaderParse& parse) {
    if (line.front() != '@') {
        return parse.sawFormat && parse.sawName && parse.sawLock ? LineKind::Text : LineKind::Bad;
    }
    // The format line has to be the first header line and match exactly, so a table of another
    // format is refused before its name or lock is read.
    if (!parse.sawFormat) {
        parse.sawFormat = line == kFormatLine;
        return parse.sawFormat ? LineKind::Header : LineKind::Bad;
    }
    // Name and lock may come in either order, but once each: a repeated one fails both conditions
    // and ends as Bad.
    if (line.substr(0, 6) == "@NAME=" && !parse.sawName) {
        auto name = Utf8ToWide(line.substr(6));
        if (!name || name->empty()) {
            return LineKind::Bad;
        }
        parse.header.name = std::move(*name);
        parse.sawName = true;
        return LineKind::Header;
    }
    if (line.substr(0, 6) == "@LOCK=" && !parse.sawLock) {
        parse.header.lock = std::string(line.substr(6));
        parse.sawLock = true;
        return LineKind::Header;
    }
    return LineKind::Bad;
}

}  // namespace

bool IsLanguageKey(std::string_view key) {
    if (key.empty() || key.front() < 'A' || key.front() > 'Z') {
        return false;
    }
    for (char c : key) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) {
            return false;
        }
    }
    return true;
}

std::optional<LanguageHeader> ParseLanguageHeader(std::string_view bytes) {
    LineReader reader(bytes);
    HeaderParse parse;
    std::string_view line;
    while (reader.Next(line)) {
        if (IsSkipped(line)) {
            continue;
        }
        switch (ReadHeaderLine(line, parse)) {
            case LineKind::Header: continue;
            case LineKind::Text: return parse.header;
            case LineKind::Bad: return std::nullopt;
        }
    }
    // Reached when no text line follows the header; a table without texts is still valid.
    if (parse.sawFormat && parse.sawName && parse.sawLock) {
        return parse.header;
    }
    return std::nullopt;
}

std::optional<LanguageTable> ParseLanguageTable(std::string_view bytes) {
    LineReader reader(bytes);
    HeaderParse parse;
    LanguageTable table;
    bool inTexts = false;
    std::string_view line;
    while (reader.Next(line)) {
        if (IsSkipped(line)) {
            continue;
        }
        if (!inTexts) {
            const LineKind kind = ReadHeaderLine(line, parse);
            if (kind == LineKind::Bad) {
                return std::nullopt;
            }
            if (kind == LineKind::Header) {
                continue;
            }
            // The line that ended the header is itself the first text, so it goes on to the code
            // below. From here on an "@" line fails the key check and refuses the table.
            inTexts = true;
        }
        // Only the first "=" separates: "A=b=c" is key "A" with text "b=c". A blank before it
        // would belong to the key and refuse the table.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || !IsLanguageKey(line.substr(0, equals))) {
            return std::nullopt;
        }
        auto decoded = DecodeEscapes(line.substr(equals + 1));
        if (!decoded) {
            return std::nullopt;
        }
        auto text = Utf8ToWide(*decoded);
        if (!text) {
            return std::nullopt;
        }
        // emplace leaves an existing entry alone and reports false, which is how a repeated key is
        // noticed.
        if (!table.texts.emplace(std::string(line.substr(0, equals)), std::move(*text)).second) {
            return std::nullopt;
        }
    }
    if (!(parse.sawFormat && parse.sawName && parse.sawLock)) {
        return std::nullopt;
    }
    table.header = std::move(parse.header);
    return table;
}

}  // namespace veltrane::langstore
