#include "engine/reports/report_writer.h"

#include "libs/win32/scoped_handles.h"
#include "suite/files/file_swap.h"

#include <string>

namespace veltrane::engine {
namespace {

// Same-second reports (and working files) beyond this many are dropped
// rather than looping on.
constexpr int kMaxAttempts = 100;

std::string ToCodePage(const std::wstring& text, UINT codePage) {
    if (text.empty()) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return {};
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), length, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

bool NameTaken(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

// A report is written whole under a working name of the folder and only then
// takes its own: the main program never lists a working file ("*.log" only)
// and so never shows half a report, also of an engine ended meanwhile. The
// engines of every drive write into the folder at once, so each reserves
// the first free "~report-N.tmp"; one a kill left behind is passed over.
std::optional<std::wstring> ReserveWorkingFile(const std::wstring& folder) {
    for (int n = 1; n <= kMaxAttempts; ++n) {
        std::wstring path = folder + L"~report-" + std::to_wstring(n) + L".tmp";
        const win32::ScopedHandle file(
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) return path;
        if (!NameTaken(GetLastError())) break;
    }
    return std::nullopt;
}

}  // namespace

EngineReportWriter::EngineReportWriter(std::wstring installFolder, const ReportClock& clock,
                                       classification::TextLookup text, const classification::MalwareTypeTable& types,
                                       ReportTextFormat format)
    : installFolder_(std::move(installFolder)), clock_(clock), text_(std::move(text)), types_(types), format_(format) {}

std::optional<std::wstring> EngineReportWriter::WriteRealtimeReport(std::wstring_view threatName,
                                                                    std::wstring_view path,
                                                                    std::wstring_view actionText) const {
    const ReportMoment moment = clock_.Now();
    const std::wstring report = BuildRealtimeReport(text_, types_, threatName, path, actionText,
                                                    FormatGeneralDate(moment, format_.locale));
    return WriteNewReport(EngineReportKind::Realtime, moment, report);
}

std::optional<std::wstring> EngineReportWriter::WriteExplorerReport(const DetectionList& detections) const {
    const ReportMoment moment = clock_.Now();
    const std::wstring report = BuildExplorerReport(text_, detections, FormatGeneralDate(moment, format_.locale));
    return WriteNewReport(EngineReportKind::Explorer, moment, report);
}

RealtimeEndReportsWritten EngineReportWriter::WriteRealtimeEndReports(
    const std::vector<RealtimeDetection>& detections) const {
    const ReportMoment moment = clock_.Now();
    RealtimeEndReportsWritten written;
    for (const RealtimeEndReport& report : BuildRealtimeEndReports(
             text_, types_, detections, FormatGeneralDate(moment, format_.locale), kMaxReportUnits)) {
        if (std::optional<std::wstring> file = WriteNewReport(EngineReportKind::Realtime, moment, report.text))
            written.files.push_back(std::move(*file));
        else
            written.unnamed += report.detections;
    }
    return written;
}

std::optional<std::wstring> EngineReportWriter::WriteNewReport(EngineReportKind kind, const ReportMoment& moment,
                                                               const std::wstring& text) const {
    const std::wstring folder =
        installFolder_ + (kind == EngineReportKind::Realtime ? L"\\Reports\\RTP\\" : L"\\Reports\\EXP\\");
    const std::optional<std::wstring> working = ReserveWorkingFile(folder);
    if (!working) return std::nullopt;
    if (files::WriteWholeFile(*working, ToCodePage(text, format_.codePage))) {
        for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
            const std::wstring path = folder + EngineReportFileName(kind, moment, attempt);
            // Without MOVEFILE_REPLACE_EXISTING: a report of the same name is
            // never touched.
            if (MoveFileExW(working->c_str(), path.c_str(), 0)) return path;
            if (!NameTaken(GetLastError())) break;
        }
    }
    DeleteFileW(working->c_str());
    return std::nullopt;
}

}  // namespace veltrane::engine
