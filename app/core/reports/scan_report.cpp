/*
 * Turns a finished scan's record into report text and picks the file names a report list shows.
 * BuildScanReport appends line after line to one string in a fixed order: versions, scan type and
 * place, options, times, status, counts, threats. It takes its wording from the lookup the caller
 * passes in and its status from the predicates over the scan record. The threat section is not
 * made there: BuildThreatListText forms it from list entries, and it has to be in the inputs
 * beforehand. Nothing here touches a file or keeps state between calls.
 */
#include "app/core/reports/scan_report.h"

#include "app/core/shared/age_text.h"
#include "suite/text/list_text.h"

#include <algorithm>
#include <cstdio>

namespace veltrane::app {

namespace {

constexpr wchar_t kLineEnd[] = L"\r\n";

std::wstring Two(int value) {
    wchar_t buffer[16];
    std::swprintf(buffer, 16, L"%02d", value);
    return buffer;
}

// The quote put in place of the mask closes the one the caller opens: C:\Data\*.* is printed as
// "C:\Data\". The search resumes at + 1 because the three characters have shrunk to one.
std::wstring ReplaceMasks(std::wstring targets) {
    for (size_t at = targets.find(L"*.*"); at != std::wstring::npos; at = targets.find(L"*.*", at + 1))
        targets.replace(at, 3, L"\"");
    return targets;
}

bool EndsWithLog(const std::wstring& name) {
    // Without this test size() - 4 would wrap around for a short name and substr would throw.
    if (name.size() < 4) return false;
    std::wstring tail = name.substr(name.size() - 4);
    for (wchar_t& c : tail)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return tail == L".log";
}

}  // namespace

std::wstring FormatReportTime(const CivilTime& time, const MonthAbbreviation& month) {
    // Hours 0 and 12 both leave remainder 0 and are shown as 12, so 00:05 reads 12:05 AM and 12:05
    // reads 12:05 PM; hour 13 gives 01 PM.
    const int hour12 = time.hour % 12 == 0 ? 12 : time.hour % 12;
    return month(time.month) + L" " + Two(time.day) + L", " + std::to_wstring(time.year) + L" - " + Two(hour12) +
           L":" + Two(time.minute) + L":" + Two(time.second) + (time.hour < 12 ? L" AM" : L" PM");
}

std::wstring ReportFileName(const CivilTime& time) {
    wchar_t buffer[32];
    // Zero padding and the 24-hour clock make name order equal time order, which ListedReportNames
    // relies on. 14:07:09 on 5 March 2024 gives 20240305-140709.log, 19 characters, well within
    // the buffer.
    std::swprintf(buffer, 32, L"%04d%02d%02d-%02d%02d%02d.log", time.year, time.month, time.day, time.hour,
                  time.minute, time.second);
    return buffer;
}

ScanReport BuildScanReport(const ScanReportInputs& inputs, const ReportTextLookup& text,
                           const MonthAbbreviation& month) {
    const ScanParams& s = inputs.scan;
    std::wstring r;
    auto line = [&](const std::wstring& content) { r += content + kLineEnd; };

    line(std::wstring(kReportBanner) + L" - " + text(L"TEXT_REPORT_NEW_SCAN"));
    line(L"");
    line(text(L"TEXT_REPORT_ENGINE_VERSION") + L" " + inputs.engineVerStr);
    line(text(L"TEXT_REPORT_DB_VERSION") + L" " + inputs.databaseVerStr);
    line(L"");
    switch (s.ScanType) {
        case kQuickScan: line(text(L"TEXT_REPORT_STYPE_QUICK")); break;
        case kFullScan: line(text(L"TEXT_REPORT_STYPE_FULL")); break;
        case kCustomScan: line(text(L"TEXT_REPORT_STYPE_ADV")); break;
        // An unknown type still takes up its line, so the lines below keep their place in the
        // report.
        default: line(L""); break;
    }
    switch (s.LocationKind) {
        case kAllDrives: line(text(L"TEXT_REPORT_SLOC_ALL")); break;
        case kOnePath: line(text(L"TEXT_REPORT_SLOC_CUSTOM") + L" \"" + ReplaceMasks(s.Targets)); break;
        case kEssentialLocations: line(text(L"TEXT_REPORT_SLOC_ESS")); break;
        default: line(L""); break;
    }
    // The quick and full presets have a fixed wording whatever the extension fields hold; only
    // other types are described from their flags. Those flags are -1 when on, so they are compared
    // with 0, not with 1.
    if (s.ScanType == kQuickScan)
        line(text(L"TEXT_REPORT_MASK_QUICK"));
    else if (s.ScanType == kFullScan)
        line(text(L"TEXT_REPORT_MASK_FULL"));
    else if (s.ScanAllExtensions != 0)
        line(text(L"TEXT_REPORT_MASK_NO_MASK"));
    else
        line(text(L"TEXT_REPORT_MASK_EXT") + L"(" + s.Extensions + L")");
    const bool archives = s.ScanType == kQuickScan || s.ScanType == kFullScan || s.ScanArchives != 0;
    line(text(archives ? L"TEXT_REPORT_ARCH_YES" : L"TEXT_REPORT_ARCH_NO"));
    line(text(inputs.powerScan == 1 ? L"TEXT_REPORT_PSCAN_ON" : L"TEXT_REPORT_PSCAN_OFF"));
    // Quarantine is tested first and wins when autoClean is 1 as well.
    line(text(inputs.quarantine == 1  ? L"TEXT_REPORT_DEF_ACTION_QUA"
              : inputs.autoClean == 1 ? L"TEXT_REPORT_DEF_ACTION_REMOVE"
                                      : L"TEXT_REPORT_DEF_ACTION_NO"));
    line(L"");
    line(text(L"TEXT_REPORT_STIME") + L" " + FormatReportTime(FromDateValue(s.ScanBeginTime), month));
    line(text(L"TEXT_REPORT_ETIME") + L" " + FormatReportTime(FromDateValue(s.ScanEndTime), month));
    line(text(L"TEXT_REPORT_ELAPSED") + L" " + s.ScanElapsedText);
    // The status the scan done screen shows: a scan that left something
    // unread or a detection out of the list is not completed, and a stop
    // that had to end the engine may have left detections out unnamed.
    line(text(NotEveryDetectionRecorded(s)  ? L"TEXT_REPORT_NOT_ALL_RECORDED"
              : s.ScanState != kScanFinished ? L"TEXT_REPORT_TERMINATED"
              : NotFullyScanned(s)           ? L"TEXT_REPORT_NOT_FULLY_SCANNED"
                                             : L"TEXT_REPORT_COMPLETE"));
    line(L"");
    line(ReplacePlaceholder(text(L"TEXT_REPORT_SCANNED"), std::to_wstring(s.ObjectsScanned)));
    line(ReplacePlaceholder(text(L"TEXT_REPORT_DETECTED"), std::to_wstring(s.ThreatsDetected)));
    // A detection the list lacks is named where the count is, as the engine
    // named it (its label, object and threat).
    for (const std::wstring& detection : s.NotStoredDetections) line(L"    " + detection);
    // What the engine could not read is named, so a scan without threats
    // never passes it as clean.
    if (!s.NotScannedObjects.empty()) {
        line(ReplacePlaceholder(text(L"TEXT_REPORT_NOT_SCANNED"), std::to_wstring(s.NotScannedObjects.size())));
        for (const std::wstring& object : s.NotScannedObjects) line(L"    " + object);
    }
    line(L"");
    line(text(L"TEXT_REPORT_LIST") + L" ");
    line(L"");
    // The count the engine told of decides here, not the list text. With a count of 0 a passed
    // threatListText is ignored; with 1 or more it is printed as it came, even if empty.
    if (s.ThreatsDetected < 1)
        line(L"    " + text(L"TEXT_REPORT_NO_THREATS"));
    else
        line(inputs.threatListText);
    line(L"");
    line(L"--------------------");
    line(L"");
    // The name comes from the same begin time as the start line above, so file and content agree.
    return {r, ReportFileName(FromDateValue(s.ScanBeginTime))};
}

std::wstring BuildThreatListText(const std::vector<ListedThreat>& entries, const ReportTextLookup& text) {
    std::wstring section;
    for (const ListedThreat& e : entries) {
        auto line = [&](const wchar_t* key, const std::wstring& value) {
            section += text(key) + L" " + value + kLineEnd;
        };
        line(L"TEXT_TACTION_INFECTED_OBJECT", e.object);
        line(L"TEXT_TACTION_INFECTION", e.name);
        line(L"TEXT_TACTION_INFECTION_TYPE", e.type);
        line(L"TEXT_TACTION_RISK_LEVEL", e.risk);
        // The tag is compared exactly, so a lower-case "x" counts as no action.
        const int32_t code = e.tag == L"X" ? 1 : e.tag == L"Y" ? 2 : 0;
        line(L"TEXT_ACTION2", ReportActionText(code, text));
        section += kLineEnd;
    }
    return section;
}

std::vector<std::wstring> ListedReportNames(std::vector<std::wstring> fileNames) {
    std::vector<std::wstring> names;
    // The length is that of the whole name with its extension: LastScan.log has 12 characters and
    // drops out, while a stamped name has 19.
    for (const std::wstring& file : fileNames)
        if (file.size() >= 13 && EndsWithLog(file)) names.push_back(file.substr(0, file.size() - 4));
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace veltrane::app
