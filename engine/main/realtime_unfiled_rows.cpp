#include "engine/main/realtime_unfiled_rows.h"

#include "engine/main/engine_resources.h"
#include "engine/main/scan_loop.h"
#include "engine/main/threat_toast.h"
#include "engine/windows/frm_vdt.h"
#include "outside/dbaccess/connection.h"

namespace veltrane::engine {
namespace {

// The threat database's busy time shortened for the life of this object.
// Setting it fails only without an open database, where no write waits.
class ShortBusyTime {
public:
    explicit ShortBusyTime(DBase& db) : db_(db) { static_cast<void>(db_.SetBusyTime(kUnfiledRetryBusyTime)); }
    ~ShortBusyTime() { static_cast<void>(db_.SetBusyTime(std::chrono::milliseconds(db::kBusyTimeoutMs))); }
    ShortBusyTime(const ShortBusyTime&) = delete;
    ShortBusyTime& operator=(const ShortBusyTime&) = delete;

private:
    DBase& db_;
};

}  // namespace

bool RetryUnfiledRows(Engine& engine) {
    if (engine.Queue.UnfiledRows().empty()) return true;
    const ShortBusyTime shortWait(engine.Resources.ThreatDb);
    return engine.Queue.WriteUnfiledRows();
}

std::optional<std::wstring> UnfiledLine(Engine& engine, const std::wstring& name, int32_t archiveFlag,
                                        const std::wstring& path, const std::wstring& displayPath) {
    if (!engine.Queue.IsUnfiled(archiveFlag, path)) return std::nullopt;
    return NotStoredLine(engine.Resources.Language.GetText(kNotStoredDetection), NotStoredObject(displayPath, name));
}

void NameUnfiledRealtimeRows(Engine& engine) {
    if (RetryUnfiledRows(engine)) return;
    const auto text = [&engine](const std::wstring& key) { return engine.Resources.Language.GetText(key); };
    for (const ThreatQueue::UnfiledRow& row : engine.Queue.UnfiledRows()) {
        const std::wstring display =
            engine.Resources.DetectionFiles.GetDisplayPath(row.Path, row.ArchiveFlag == 1).value_or(row.Path);
        const std::optional<std::wstring> line = UnfiledLine(engine, row.Name, row.ArchiveFlag, row.Path, display);
        WriteRealtimeReport(engine, row.Name, display, windows::RealtimeActionText(text, row.Action, line));
    }
}

}  // namespace veltrane::engine
