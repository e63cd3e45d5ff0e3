/*
 * Converts calendar dates to fractional day counts and back, and reads and writes them as
 * fixed-layout text. Both directions pass through whole days counted from 1970-01-01: one helper
 * produces that count, its inverse undoes it, and a constant shifts it to the 1899 base. Parsing
 * checks layout and ranges before it converts; the converters and the formatter take their fields
 * as given.
 */
#include "suite/text/date_value.h"

#include <cmath>
#include <cstdio>
#include <cwchar>

namespace veltrane::app {

namespace {

// Days from 1970-01-01 of a civil date (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // The year is counted from March, so a leap day comes last and January and February belong to
    // the year before.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are shifted first: year -1 gives era -1,
    // which keeps yoe within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Leap days are taken out before dividing by 365. On the last day of an era, doe 146096, this
    // gives 145999 / 365 = 399; without the last term it would be year 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Comes to -25569, the day number of 30 December 1899.
const int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

double ToDateValue(const CivilTime& t) {
    const int64_t days = DaysFromCivil(t.year, t.month, t.day) - kEpochOffset;
    return static_cast<double>(days) + (t.hour * 3600.0 + t.minute * 60.0 + t.second) / 86400.0;
}

CivilTime FromDateValue(double value) {
    // Far beyond any real date; keeps the arithmetic below in range.
    if (!(std::fabs(value) < 3.0e6)) value = 0;
    // Rounding before the split lets 23:59:59.7 carry into the next day.
    const auto total = static_cast<int64_t>(std::llround(value * 86400.0));
    int64_t days = total / 86400;
    int64_t rest = total % 86400;
    // The time of day counts forward from midnight even before the base date: -0.25 gives -21600
    // seconds, which becomes 64800 on day -1, so 18:00 on 29 December 1899.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    CivilTime t;
    CivilFromDays(days + kEpochOffset, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

std::wstring FormatDateText(const CivilTime& t) {
    wchar_t buffer[32];
    std::swprintf(buffer, 32, L"%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return buffer;
}

std::optional<double> ParseDateText(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return std::nullopt;
    const size_t last = text.find_last_not_of(L' ');
    const std::wstring body = text.substr(first, last - first + 1);

    // Fixed positions: digits where digits belong, separators where they belong.
    auto digits = [&](size_t at, size_t n, int& out) {
        if (at + n > body.size()) return false;
        int v = 0;
        for (size_t i = at; i < at + n; ++i) {
            if (body[i] < L'0' || body[i] > L'9') return false;
            v = v * 10 + (body[i] - L'0');
        }
        out = v;
        return true;
    };
    CivilTime t;
    // The length test must stay ahead of body[4] and body[7], which it keeps inside the text.
    if (!digits(0, 4, t.year) || body.size() < 10 || body[4] != L'-' || !digits(5, 2, t.month) || body[7] != L'-' ||
        !digits(8, 2, t.day))
        return std::nullopt;
    if (body.size() == 10) {
        t.hour = t.minute = t.second = 0;
    } else if ((body.size() == 16 || body.size() == 19) && body[10] == L' ' && digits(11, 2, t.hour) &&
               body[13] == L':' && digits(14, 2, t.minute)) {
        t.second = 0;
        if (body.size() == 19 && (body[16] != L':' || !digits(17, 2, t.second))) return std::nullopt;
    } else {
        return std::nullopt;
    }
    // The month is checked before DaysInMonth uses it as a table index.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) || t.hour > 23 ||
        t.minute > 59 || t.second > 59)
        return std::nullopt;
    return ToDateValue(t);
}

Duration SplitDuration(double days) {
    Duration d;
    if (!(days > 0)) return d;  // also catches NaN
    // The cap, which also takes in infinity, keeps the seconds within 64 bits.
    if (days > 1.0e9) days = 1.0e9;
    d.totalSeconds = static_cast<int64_t>(std::llround(days * 86400.0));
    d.days = d.totalSeconds / 86400;
    d.hours = static_cast<int>(d.totalSeconds / 3600 % 24);
    d.minutes = static_cast<int>(d.totalSeconds / 60 % 60);
    d.seconds = static_cast<int>(d.totalSeconds % 60);
    return d;
}

}  // namespace veltrane::app
