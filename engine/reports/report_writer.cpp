#include "engine/reports/report_writer.h"

#include "libs/win32/scoped_handles.h"

#include <algorithm>
#include <string>

namespace veltrane::engine {
namespace {

// Same-second reports beyond this many are dropped rather than looping on.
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

bool WriteAll(HANDLE file, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        done += written;
    }
    return true;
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

std::optional<std::wstring> EngineReportWriter::WriteNewReport(EngineReportKind kind, const ReportMoment& moment,
                                                               const std::wstring& text) const {
    const std::wstring folder =
        installFolder_ + (kind == EngineReportKind::Realtime ? L"\\Reports\\RTP\\" : L"\\Reports\\EXP\\");
    const std::string bytes = ToCodePage(text, format_.codePage);
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        const std::wstring path = folder + EngineReportFileName(kind, moment, attempt);
        // CREATE_NEW: the file is always new and whole, and an existing report
        // of the same name is never touched.
        win32::ScopedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
        if (!file) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
                continue;
            }
            return std::nullopt;
        }
        if (!WriteAll(file.get(), bytes)) {
            // No half report is left behind.
            file.Close();
            DeleteFileW(path.c_str());
            return std::nullopt;
        }
        return path;
    }
    return std::nullopt;
}

}  // namespace veltrane::engine
