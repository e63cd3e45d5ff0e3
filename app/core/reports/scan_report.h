// The scan report of a scan run from the main window, its file name, the
// threat section built from the list, and which report files the reports
// page lists. Portable: the texts, the month names and the files come from
// the caller.
#pragma once

#include "app/core/scan/scan_params.h"
#include "suite/text/date_value.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace veltrane::app {

using ReportTextLookup = std::function<std::wstring(const std::wstring& key)>;
// The abbreviated name of month 1..12 in the system's locale.
using MonthAbbreviation = std::function<std::wstring(int month)>;

// The fixed first words of every report (not a language text).
inline constexpr wchar_t kReportBanner[] = L"Veltrane(Malware Security Suite)";
inline constexpr wchar_t kLastScanFileName[] = L"LastScan.log";

struct ScanReportInputs {
    ScanParams scan;  // type, locations, flags, lists, counters, times, elapsed text
    int32_t powerScan = 0;
    int32_t autoClean = 0;
    int32_t quarantine = 0;
    std::wstring engineVerStr;
    std::wstring databaseVerStr;
    std::wstring threatListText;
};

struct ScanReport {
    std::wstring text;      // lines end in CR LF
    std::wstring fileName;  // "YYYYMMDD-HHNNSS.log" of the scan's start
};

ScanReport BuildScanReport(const ScanReportInputs& inputs, const ReportTextLookup& text,
                           const MonthAbbreviation& month);

// "MMM DD, YYYY - HH:NN:SS AM/PM" on the 12-hour clock.
std::wstring FormatReportTime(const CivilTime& time, const MonthAbbreviation& month);
// "YYYYMMDD-HHNNSS.log".
std::wstring ReportFileName(const CivilTime& time);

// One entry of the threat list as the report's threat section reads it.
struct ListedThreat {
    std::wstring name;  // the item text
    std::wstring type, risk, object;
    std::wstring tag;
};
// ModReports.BuildThreatListText: label lines without indent, then the
// action line of the entry's state ("X" removed, "Y" quarantined, anything
// else no action) and an empty line.
std::wstring BuildThreatListText(const std::vector<ListedThreat>& entries, const ReportTextLookup& text);

// The names a report folder lists: "*.log" files of 13 or more characters
// (so never "LastScan.log"), without ".log", in name order. Engine reports
// named "stamp-2(RTP).log" for a second report of the same second are
// listed like any other.
std::vector<std::wstring> ListedReportNames(std::vector<std::wstring> fileNames);

}  // namespace veltrane::app
