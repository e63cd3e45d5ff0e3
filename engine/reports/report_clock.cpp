/*
 * Reads the local time and turns a moment into text by the rules of a Windows locale.
 * FormatGeneralDate converts the moment to a SYSTEMTIME and sends the date and time through
 * FormatPart, which can serve both because the two Windows formatters share one signature.
 */
#include "engine/reports/report_clock.h"

#include <iterator>

namespace veltrane::engine {
namespace {

SYSTEMTIME ToSystemTime(const ReportMoment& moment) {
    SYSTEMTIME time{};
    time.wYear = moment.year;
    time.wMonth = moment.month;
    time.wDay = moment.day;
    time.wHour = moment.hour;
    time.wMinute = moment.minute;
    time.wSecond = moment.second;
    return time;
}

using FormatFunction = int(WINAPI*)(LCID, DWORD, const SYSTEMTIME*, LPCWSTR, LPWSTR, int);

std::wstring FormatPart(FormatFunction format, LCID locale, DWORD flags, const SYSTEMTIME& time) {
    wchar_t buffer[128];
    const int written = format(locale, flags, &time, nullptr, buffer, static_cast<int>(std::size(buffer)));
    // The count includes the ending null, so 11 units written make a text of 10; a failed call
    // returns 0 and gives an empty text.
    return written > 0 ? std::wstring(buffer, static_cast<std::size_t>(written - 1)) : std::wstring();
}

}  // namespace

ReportMoment SystemReportClock::Now() const {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

std::wstring FormatGeneralDate(const ReportMoment& moment, LCID locale) {
    const SYSTEMTIME time = ToSystemTime(moment);
    std::wstring text = FormatPart(GetDateFormatW, locale, DATE_SHORTDATE, time);
    if (moment.hour != 0 || moment.minute != 0 || moment.second != 0) {
        text += L" " + FormatPart(GetTimeFormatW, locale, 0, time);
    }
    return text;
}

}  // namespace veltrane::engine
