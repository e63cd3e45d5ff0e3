/*
 * Looks up one field by scanning the answer from left to right, with no table kept between calls.
 * Each piece between separators is split at its first "=", so a value may itself contain "=".
 */
#include "outside/netcon/response_fields.h"

namespace veltrane::net {

namespace {

bool IsSeparator(char c) { return c == ';' || c == '\r' || c == '\n'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string GetResponseField(std::string_view name, std::string_view answer) {
    const std::string_view wanted = Trim(name);
    // Without this a blank name would match a piece such as "=5".
    if (wanted.empty()) return {};
    size_t start = 0;
    while (start < answer.size()) {
        size_t end = start;
        while (end < answer.size() && !IsSeparator(answer[end])) ++end;
        const std::string_view field = answer.substr(start, end - start);
        const size_t equals = field.find('=');
        if (equals != std::string_view::npos && Trim(field.substr(0, equals)) == wanted)
            return std::string(field.substr(equals + 1));
        // After the last field this is one past the size, which ends the loop.
        start = end + 1;
    }
    return {};
}

}  // namespace veltrane::net
