// ModReports: writes the scan report into the program folder's "\Reports\"
// (as "LastScan.log" and as a file named after the scan's start), lists the
// report files of "\Reports\", "\Reports\RTP\" and "\Reports\EXP\" in a list,
// and reads a report back. Files are ANSI text with CR LF line ends. Nothing
// here raises an error to the caller.
#pragma once

#include "app/core/listview/list_view_control.h"
#include "app/core/reports/scan_report.h"

#include <cstdint>
#include <string>

namespace veltrane::app {

enum ReportKind : int32_t { kMainReports = 1, kRealtimeReports = 2, kExplorerReports = 3 };

// The month abbreviations of the system's locale.
std::wstring SystemMonthAbbreviation(int month);

// Creates "\Reports", "\Reports\RTP" and "\Reports\EXP" as needed.
void CreateReportFolders(const std::wstring& programFolder);

// Writes the report as "LastScan.log" and as its stamped file (both replaced
// when they exist). Nothing is written for a text of fewer than 5 characters.
// True when both files were written.
bool WriteScanReport(const std::wstring& programFolder, const ScanReport& report);

// The report of the program's scan record, settings, versions and the given
// threat section, in the active language.
ScanReportInputs ReportInputsFromProgram(const std::wstring& threatListText);
ScanReport BuildProgramScanReport(const std::wstring& threatListText);
// ModReports.WriteScanReport(kind): only kind 1 writes.
void WriteScanReport(int32_t kind, const std::wstring& threatListText);

// ModReports.BuildThreatListText: the threat section from the entries of the
// list (the list is not changed).
std::wstring BuildThreatListText(const ListViewControl& list, const ReportTextLookup& text);

// Clears the list and adds the reports of the chosen folders: the name
// without ".log", icon 0, 1 or 2 and tag "1", "2" or "3" by folder.
void FillReportList(ListViewControl& list, const std::wstring& programFolder, bool showMain, bool showRtp,
                    bool showExp);

// The content of "LastScan.log", or the text of "TEXT_LSCAN_IS_EMPTY" when it
// is missing or shorter than 10 bytes.
std::wstring ShowLastScanReport(const std::wstring& programFolder, const ReportTextLookup& text);
// The content of a listed report (name without ".log", kind 1 to 3), or the
// text of "TEXT_REPORT_ERROR".
std::wstring ReadReport(const std::wstring& programFolder, const std::wstring& name, int32_t kind,
                        const ReportTextLookup& text);

}  // namespace veltrane::app
