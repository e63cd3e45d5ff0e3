#pragma once

#include "suite/classification/malware_type_table.h"
#include "engine/reports/report_clock.h"
#include "engine/reports/report_text.h"

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::engine {

// How report text becomes bytes: the locale of the date line and the code
// page of the file (the system's defaults in the program).
struct ReportTextFormat {
    LCID locale = LOCALE_USER_DEFAULT;
    UINT codePage = CP_ACP;
};

// What the reports of real time's end came to: the files written, and the
// number of detections none of them names (a report that could not be
// written).
struct RealtimeEndReportsWritten {
    std::vector<std::wstring> files;
    std::size_t unnamed = 0;
};

// Writes the engine's report logs into installFolder & "\Reports\RTP\" and
// "\Reports\EXP\". Each report is a new file, written whole under a working
// name and only then given its own: a reader never sees half a report, and
// an existing report is never overwritten (a second report of the same
// second gets "-2", and so on, after its stamp). The folders are not
// created; a report that cannot be written is missing (the result is then
// empty). The clock and the type table are borrowed: they must outlive the
// writer.
class EngineReportWriter {
public:
    EngineReportWriter(std::wstring installFolder, const ReportClock& clock, classification::TextLookup text,
                       const classification::MalwareTypeTable& types, ReportTextFormat format = {});

    // Returns the path of the file written.
    std::optional<std::wstring> WriteRealtimeReport(std::wstring_view threatName, std::wstring_view path,
                                                    std::wstring_view actionText) const;
    std::optional<std::wstring> WriteExplorerReport(const DetectionList& detections) const;
    // The detections whose rows real time could not write by its end, in one
    // report, or in as many as keep each one within what the main program
    // reads and shows whole.
    [[nodiscard]] RealtimeEndReportsWritten WriteRealtimeEndReports(
        const std::vector<RealtimeDetection>& detections) const;
    // Reports longer than this (UTF-16 units) are split: at up to 3 bytes a
    // unit in any code page the file stays under the 64 MiB the main program
    // reads of a report.
    static constexpr std::size_t kMaxReportUnits = std::size_t{16} << 20;

private:
    std::optional<std::wstring> WriteNewReport(EngineReportKind kind, const ReportMoment& moment,
                                               const std::wstring& text) const;

    std::wstring installFolder_;
    const ReportClock& clock_;
    classification::TextLookup text_;
    const classification::MalwareTypeTable& types_;
    ReportTextFormat format_;
};

}  // namespace veltrane::engine
