/*
 * Reads the number at the start of a text and brings it into integer range. Narrow texts go
 * through one floating-point parser, whose result is then returned as it is, rounded and clamped,
 * or refused when it does not fit. Wide texts have a separate integer loop that stops at a decimal
 * point, so "2.7" reads as 2.7 in the first and as 2 in the second.
 */
#include "suite/text/numeric_text.h"

#include <cmath>
#include <limits>

namespace veltrane::suite {

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<double> ParseLeadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Digits are accumulated by hand: no locale, no exceptions, and a very
    // long run of digits only grows towards infinity.
    double value = 0;
    bool anyDigit = false;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        anyDigit = true;
    }
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < text.size() && IsDigit(text[i]); ++i) {
            value += (text[i] - '0') * scale;
            scale /= 10;
            anyDigit = true;
        }
    }
    // One digit on either side of the point is enough: ".5" and "5." are numbers, "." and "-" are
    // not.
    if (!anyDigit) return std::nullopt;
    return negative ? -value : value;
}

double LeadingNumber(std::string_view text) { return ParseLeadingNumber(text).value_or(0.0); }

int32_t RoundToInt32(double value) {
    if (std::isnan(value)) return 0;
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    constexpr double kMin = std::numeric_limits<int32_t>::min();
    // Clamping comes before the cast, since converting an out-of-range double to an integer is
    // undefined.
    if (value >= kMax) return std::numeric_limits<int32_t>::max();
    if (value <= kMin) return std::numeric_limits<int32_t>::min();
    const double floor = std::floor(value);
    const double fraction = value - floor;
    double rounded = floor;
    if (fraction > 0.5) {
        rounded = floor + 1;
    } else if (fraction == 0.5) {
        // An exact half keeps an even floor and otherwise moves up: 2.5 gives 2, 3.5 gives 4, and
        // -2.5 has floor -3 and gives -2.
        rounded = std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
    }
    return static_cast<int32_t>(rounded);
}

int32_t LeadingWholeNumber(std::string_view text) { return RoundToInt32(LeadingNumber(text)); }

std::optional<int32_t> FittingWholeNumber(std::string_view text) {
    const double value = LeadingNumber(text);
    // Half to even can only move a value by one half: anything in this range
    // rounds to a 32-bit number, anything outside it does not.
    if (!(value >= std::numeric_limits<int32_t>::min() - 0.5 && value <= std::numeric_limits<int32_t>::max() + 0.5))
        return std::nullopt;
    // 2147483647.5 passes the range test but rounds to the even 2147483648, so the result is held
    // in 64 bits and tested again.
    const int64_t rounded = static_cast<int64_t>(std::nearbyint(value));
    if (rounded < std::numeric_limits<int32_t>::min() || rounded > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return RoundToInt32(value);
}

int64_t LeadingNumber(std::wstring_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    // Up to this limit, ten times the value plus 9 still fits, so testing before the
    // multiplication rules out signed overflow.
    constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 10 - 1;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        if (value > kLimit) return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
        value = value * 10 + (text[i] - L'0');
    }
    return negative ? -value : value;
}

}  // namespace veltrane::suite
