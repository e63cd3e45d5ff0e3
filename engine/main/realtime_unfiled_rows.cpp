/*
 * Names in a report the real-time detections whose database row is still refused.
 * NameUnfiledRealtimeRows has the queue try once more, then turns the rows left over into one
 * batch for the report writer; UnfiledLine builds the matching line for a single detection.
 */
#include "engine/main/realtime_unfiled_rows.h"

#include "engine/main/engine_resources.h"
#include "engine/main/scan_loop.h"
#include "engine/reports/report_clock.h"
#include "engine/reports/report_writer.h"
#include "engine/windows/frm_vdt.h"

#include <vector>

namespace veltrane::engine {

std::optional<std::wstring> UnfiledLine(Engine& engine, const std::wstring& name, int32_t archiveFlag,
                                        const std::wstring& path, const std::wstring& displayPath) {
    // No value means the row is not waiting, so there is nothing to tell.
    if (!engine.Queue.IsUnfiled(archiveFlag, path)) return std::nullopt;
    return NotStoredLine(engine.Resources.Language.GetText(kNotStoredDetection), NotStoredObject(displayPath, name));
}

UnfiledRowsAtEnd NameUnfiledRealtimeRows(Engine& engine) {
    // Must come before UnfiledRows is read, so that only rows refused again are named.
    if (engine.Queue.LastTry()) return {};
    EngineLanguage& language = engine.Resources.Language;
    const auto text = [&language](const std::wstring& key) { return language.GetText(key); };
    const std::wstring label = language.GetText(kNotStoredDetection);
    // One report for them all: a report each would take one name of a
    // second's stamp each, and the time the engine has to end.
    std::vector<RealtimeDetection> detections;
    detections.reserve(engine.Queue.UnfiledRows().size());
    for (const ThreatQueue::UnfiledRow& row : engine.Queue.UnfiledRows()) {
        std::wstring display =
            engine.Resources.DetectionFiles.GetDisplayPath(row.Path, row.ArchiveFlag == 1).value_or(row.Path);
        std::wstring action =
            windows::RealtimeActionText(text, row.Action, NotStoredLine(label, NotStoredObject(display, row.Name)));
        // The display path is moved only now, after the action text has been built from it.
        detections.push_back({row.Name, std::move(display), std::move(action)});
    }
    const SystemReportClock clock;
    const EngineReportWriter writer(engine.State.InstallFolder, clock, language.Lookup(), language.TypeTable());
    const RealtimeEndReportsWritten written = writer.WriteRealtimeEndReports(detections);
    // With five detections and two unnamed the result is 3 and 2; an unnamed count above 0 changes
    // the process's exit code.
    return {detections.size() - written.unnamed, written.unnamed};
}

}  // namespace veltrane::engine
