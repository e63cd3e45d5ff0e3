/*
 * Saves the report of a scan and reads saved reports back for listing and display. For writing,
 * the program's settings, versions, current scan and threat list are gathered into inputs, turned
 * into a text with the active language, converted to ANSI and stored twice: as the last scan and
 * under the report's own name. Reading goes the other way, from a folder chosen by the report kind
 * back to wide text. Failures on the reading side come back as a language text to show, not as an
 * error code.
 */
#include "app/core/reports/mod_reports.h"

#include "libs/win32/ansi_text.h"

#include "app/core/config/mod_config.h"
#include "libs/win32/scoped_handles.h"
#include "app/core/interproc/scan_session.h"
#include "app/core/lang/mod_lang.h"

#include <windows.h>

#include <string>
#include <vector>

namespace veltrane::app {

namespace {

// A file shorter than this counts as having no report.
constexpr DWORD kMinimumReportBytes = 10;

// Created empty (an older, longer file is truncated), then written whole.
bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
    win32::ScopedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    // A write that stored fewer bytes than asked, as on a full disk, also counts as failed.
    return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

// The whole file when it has at least the minimum size.
std::optional<std::string> ReadReportFile(const std::wstring& path) {
    win32::ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    LARGE_INTEGER size{};
    // The upper limit of 64 << 20 is 67108864 bytes (64 MiB), which keeps the allocation bounded
    // and the size within the DWORD that ReadFile takes.
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < kMinimumReportBytes || size.QuadPart > (64 << 20))
        return std::nullopt;
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) return std::nullopt;
    // The file is opened with write sharing and may shrink after its size was taken, so the text
    // is cut to what was really read.
    bytes.resize(read);
    return bytes;
}

std::wstring ReportFolder(const std::wstring& programFolder, int32_t kind) {
    switch (kind) {
        case kMainReports: return programFolder + L"\\Reports\\";
        case kRealtimeReports: return programFolder + L"\\Reports\\RTP\\";
        case kExplorerReports: return programFolder + L"\\Reports\\EXP\\";
        // An unknown kind gives an empty folder, which ReadReport checks before it builds a path.
        default: return {};
    }
}

// Normal files only: no folders, hidden or system files.
std::vector<std::wstring> LogFilesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"*.log").c_str(), &found);
    // A folder without log files also ends here, so the result is an empty list and not an error.
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
            names.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

}  // namespace

std::wstring SystemMonthAbbreviation(int month) {
    if (month < 1 || month > 12) return {};
    wchar_t name[64] = {};
    // The month constants follow one another, so March (3) is the first one plus 2.
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SABBREVMONTHNAME1 + static_cast<LCTYPE>(month - 1), name, 64);
    return name;
}

void CreateReportFolders(const std::wstring& programFolder) {
    // The parent comes first because CreateDirectoryW makes only the last folder of a path. On a
    // folder that already exists the call fails and changes nothing, so the results are not
    // checked.
    CreateDirectoryW((programFolder + L"\\Reports").c_str(), nullptr);
    CreateDirectoryW((programFolder + L"\\Reports\\RTP").c_str(), nullptr);
    CreateDirectoryW((programFolder + L"\\Reports\\EXP").c_str(), nullptr);
}

bool WriteScanReport(const std::wstring& programFolder, const ScanReport& report) {
    // A text under 5 characters writes nothing, so the previous last-scan file survives.
    if (report.text.size() < 5) return false;
    CreateReportFolders(programFolder);
    const std::string bytes = win32::ToAnsi(report.text);
    const bool last = WriteWholeFile(programFolder + L"\\Reports\\" + kLastScanFileName, bytes);
    const bool stamped = WriteWholeFile(programFolder + L"\\Reports\\" + report.fileName, bytes);
    // Both files are attempted before the results are combined; a failure of the first does not
    // stop the second.
    return last && stamped;
}

ScanReportInputs ReportInputsFromProgram(const std::wstring& threatListText) {
    const ModConfig& config = Config();
    ScanReportInputs inputs;
    inputs.scan = CurrentScan().params;
    inputs.powerScan = Config().settings().CfgScanPowerScan;
    inputs.autoClean = Config().settings().CfgScanAutoClean;
    inputs.quarantine = Config().settings().CfgScanQuarantine;
    inputs.engineVerStr = config.versions().EngineVerStr;
    inputs.databaseVerStr = config.versions().DatabaseVerStr;
    inputs.threatListText = threatListText;
    return inputs;
}

ScanReport BuildProgramScanReport(const std::wstring& threatListText) {
    return BuildScanReport(ReportInputsFromProgram(threatListText),
                           [](const std::wstring& key) { return Lang().GetText(key); }, &SystemMonthAbbreviation);
}

void WriteScanReport(int32_t kind, const std::wstring& threatListText) {
    // Other kinds are left alone without a message; this call builds and writes main reports only.
    if (kind != kMainReports) return;
    WriteScanReport(Config().programFolder(), BuildProgramScanReport(threatListText));
}

std::wstring BuildThreatListText(const ListViewControl& list, const ReportTextLookup& text) {
    std::vector<ListedThreat> entries;
    // Items count from 1. The tag goes along as the fifth value, after the text and the three
    // sub-items.
    for (int32_t i = 1; i <= list.Count(); ++i)
        entries.push_back({list.Text(i), list.SubItem(i, 1), list.SubItem(i, 2), list.SubItem(i, 3), list.Tag(i)});
    return BuildThreatListText(entries, text);
}

void FillReportList(ListViewControl& list, const std::wstring& programFolder, bool showMain, bool showRtp,
                    bool showExp) {
    CreateReportFolders(programFolder);
    list.Clear();
    const bool shown[] = {showMain, showRtp, showExp};
    for (int32_t kind = kMainReports; kind <= kExplorerReports; ++kind) {
        // Kinds count from 1 and the array from 0, so kind 2 reads shown[1]; the same difference
        // gives its icon number, 1.
        if (!shown[kind - 1]) continue;
        for (const std::wstring& name : ListedReportNames(LogFilesIn(ReportFolder(programFolder, kind)))) {
            const int32_t index = list.AddItem(name, kind - 1);
            // The index comes from AddItem because a sorted list may place the item anywhere, not
            // just at the end. The tag keeps the kind as text, "2" for example, which tells the
            // item's folder later.
            if (index != 0) list.SetTag(index, std::to_wstring(kind));
        }
    }
}

std::wstring ShowLastScanReport(const std::wstring& programFolder, const ReportTextLookup& text) {
    CreateDirectoryW((programFolder + L"\\Reports").c_str(), nullptr);
    const auto bytes = ReadReportFile(programFolder + L"\\Reports\\" + kLastScanFileName);
    // A missing, unreadable or too short file gives the same "empty" text.
    return bytes ? win32::FromAnsi(*bytes) : text(L"TEXT_LSCAN_IS_EMPTY");
}

std::wstring ReadReport(const std::wstring& programFolder, const std::wstring& name, int32_t kind,
                        const ReportTextLookup& text) {
    CreateReportFolders(programFolder);
    const std::wstring folder = ReportFolder(programFolder, kind);
    // A listed name never leaves its folder.
    if (folder.empty() || name.empty() || name.find_first_of(L"\\/:") != std::wstring::npos)
        return text(L"TEXT_REPORT_ERROR");
    // The name is expected without its extension, which is added here.
    const auto bytes = ReadReportFile(folder + name + L".log");
    return bytes ? win32::FromAnsi(*bytes) : text(L"TEXT_REPORT_ERROR");
}

}  // namespace veltrane::app
