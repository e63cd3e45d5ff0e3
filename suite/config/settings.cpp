#include "suite/config/settings.h"

#include <limits>

namespace veltrane::app {

Settings FirstRunDefaults(int32_t language) {
    Settings s;
    s.CfgLanguage = language;
    return s;
}

bool HasSettingsMarker(const std::wstring* defaultValue) {
    return defaultValue && defaultValue->starts_with(kSettingsMarker);
}

int32_t FirstRunLanguage(const int32_t* setupLanguage) {
    return setupLanguage && *setupLanguage >= 1 && *setupLanguage <= 4 ? *setupLanguage : 2;
}

// No screen has the numbers 2 and 3: a stored 2 or 3 would open a page that
// nothing paints and where every click re-enters, so it opens the main screen.
int32_t StartScreen(int32_t lScreen) {
    if (lScreen == 2 || lScreen == 3) return 10;
    return lScreen < 0 ? 0 : lScreen > 10 ? 10 : lScreen;
}

bool ParseWholeNumber(const std::wstring& text, int32_t& value) {
    const std::wstring body = TrimBlanks(text);
    size_t at = 0;
    bool negative = false;
    if (at < body.size() && (body[at] == L'-' || body[at] == L'+')) negative = body[at++] == L'-';
    if (at == body.size()) return false;
    int64_t n = 0;
    for (; at < body.size(); ++at) {
        if (body[at] < L'0' || body[at] > L'9') return false;
        n = n * 10 + (body[at] - L'0');
        if (n > int64_t{std::numeric_limits<int32_t>::max()} + 1) return false;
    }
    if (negative) n = -n;
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) return false;
    value = static_cast<int32_t>(n);
    return true;
}

}  // namespace veltrane::app
