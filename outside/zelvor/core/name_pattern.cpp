/*
 * Tests names against wildcard patterns by walking pattern and name side by side, and picks a name
 * by checking the include list first and letting a match in the exclude list overrule it.
 */
#include "outside/zelvor/core/name_pattern.h"

#include <cctype>

namespace veltrane::zelvor {
namespace {

bool SameChar(char a, char b, bool ignoreCase) {
    if (!ignoreCase) return a == b;
    // tolower is undefined for negative values other than EOF, so bytes from 0x80 up are cast
    // first.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

}  // namespace

bool MatchesPattern(std::string_view pattern, std::string_view name, bool ignoreCase) {
    // Greedy match that falls back to the last "*": linear in practice and
    // never exponential, whatever the pattern.
    size_t p = 0, n = 0;
    size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        // A "*" in the pattern is kept out of the literal comparison, or a "*" in the name would
        // use it up.
        if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && SameChar(pattern[p], name[n], ignoreCase)))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // Lets the last star take one more character and retries: for "*ab" on "aab", the
            // second "a" fails against "b", so matching restarts at name index 1 and succeeds.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool IsPicked(std::string_view name, const std::vector<std::string>& include,
              const std::vector<std::string>& exclude, bool ignoreCase) {
    bool picked = include.empty();
    for (const auto& pattern : include)
        if (MatchesPattern(pattern, name, ignoreCase)) {
            picked = true;
            break;
        }
    if (!picked) return false;
    for (const auto& pattern : exclude)
        if (MatchesPattern(pattern, name, ignoreCase)) return false;
    return true;
}

}  // namespace veltrane::zelvor
