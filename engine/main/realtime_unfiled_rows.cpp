#include "engine/main/realtime_unfiled_rows.h"

#include "engine/main/engine_resources.h"
#include "engine/main/scan_loop.h"
#include "engine/main/threat_toast.h"
#include "engine/windows/frm_vdt.h"

namespace veltrane::engine {

std::optional<std::wstring> UnfiledLine(Engine& engine, const std::wstring& name, int32_t archiveFlag,
                                        const std::wstring& path, const std::wstring& displayPath) {
    if (!engine.Queue.IsUnfiled(archiveFlag, path)) return std::nullopt;
    return NotStoredLine(engine.Resources.Language.GetText(kNotStoredDetection), NotStoredObject(displayPath, name));
}

void NameUnfiledRealtimeRows(Engine& engine) {
    if (engine.Queue.RetryKeptRows()) return;
    const auto text = [&engine](const std::wstring& key) { return engine.Resources.Language.GetText(key); };
    for (const ThreatQueue::UnfiledRow& row : engine.Queue.UnfiledRows()) {
        const std::wstring display =
            engine.Resources.DetectionFiles.GetDisplayPath(row.Path, row.ArchiveFlag == 1).value_or(row.Path);
        const std::optional<std::wstring> line = UnfiledLine(engine, row.Name, row.ArchiveFlag, row.Path, display);
        WriteRealtimeReport(engine, row.Name, display, windows::RealtimeActionText(text, row.Action, line));
    }
}

}  // namespace veltrane::engine
