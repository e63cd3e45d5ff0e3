/*
 * Turns a pattern file into byte sequences with names: the loader reads the whole file, the text
 * parser cuts it into lines, and the line parser accepts or refuses each line by itself. A refused
 * line is dropped without stopping the rest, so a load fails only when the file cannot be read or
 * no line at all is accepted.
 */
#include "engine/database/byte_pattern_list.h"

#include <fstream>
#include <iterator>

namespace veltrane::engine {

namespace {

constexpr size_t kMinHexDigits = 16;
constexpr size_t kMinNameLength = 8;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<BytePattern> ParseBytePatternLine(std::string_view line) {
    if (line.size() < 3) return std::nullopt;
    const size_t bar = line.find('|');
    if (bar == std::string_view::npos || line.find('|', bar + 1) != std::string_view::npos) return std::nullopt;
    const std::string_view hex = line.substr(0, bar);
    const std::string_view name = line.substr(bar + 1);
    if (hex.size() % 2 != 0 || hex.size() < kMinHexDigits || name.size() < kMinNameLength) return std::nullopt;
    BytePattern pattern;
    pattern.bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexValue(hex[i]), low = HexValue(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // Two digits make one byte, high half first: "4D" gives 4 * 16 + 13 = 77.
        pattern.bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    pattern.name = std::string(name);
    return pattern;
}

std::vector<BytePattern> ParseBytePatterns(std::string_view text) {
    std::vector<BytePattern> patterns;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        if (auto pattern = ParseBytePatternLine(text.substr(start, end - start))) patterns.push_back(std::move(*pattern));
        start = end;
        // Steps over one line break: both tests apply to CR LF, one of them to a lone CR or LF. A
        // blank line becomes an empty text, which the line parser refuses.
        if (start < text.size() && text[start] == '\r') ++start;
        if (start < text.size() && text[start] == '\n') ++start;
    }
    return patterns;
}

std::optional<std::vector<BytePattern>> LoadBytePatterns(const std::filesystem::path& installFolder) {
    std::ifstream file(installFolder / L"System" / L"bytexf.db", std::ios::binary);
    if (!file) return std::nullopt;
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return std::nullopt;
    auto patterns = ParseBytePatterns(text);
    if (patterns.empty()) return std::nullopt;
    return patterns;
}

}  // namespace veltrane::engine
