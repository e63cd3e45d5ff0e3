// Dates as the suite keeps them: a date value is a count of days (with the
// time of day as the fraction) from 30 December 1899, and the configuration
// rows "LAST_SCAN" and "LAST_UPDATE" hold a date as the text
// "YYYY-MM-DD HH:MM:SS". Every writer of those rows uses FormatDateText, so
// the text never depends on the user's regional settings. Portable code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace veltrane::app {

struct CivilTime {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
};

double ToDateValue(const CivilTime& time);
CivilTime FromDateValue(double value);

std::wstring FormatDateText(const CivilTime& time);
// Accepts "YYYY-MM-DD", "YYYY-MM-DD HH:MM" and "YYYY-MM-DD HH:MM:SS" (blanks
// around it are ignored); nothing for any other text or an impossible date.
std::optional<double> ParseDateText(const std::wstring& text);

// A span of time split into whole days, hours, minutes and seconds, rounded
// to the nearest second; a negative span counts as none.
struct Duration {
    int64_t days = 0;
    int hours = 0, minutes = 0, seconds = 0;
    int64_t totalSeconds = 0;
};
Duration SplitDuration(double days);

}  // namespace veltrane::app
