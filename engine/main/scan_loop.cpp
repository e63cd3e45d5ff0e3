#include "engine/main/scan_loop.h"

#include "app/core/protocol/engine_messages.h"
#include "engine/main/protocol_sender.h"
#include "engine/main/walker.h"

namespace veltrane::engine {

namespace {

bool IsLocationList(const EngineState& state) {
    return state.Params.LocationKind == 0 || state.Params.LocationKind == 2;
}

}  // namespace

void ScanTargets(EngineState& state, Walker& walker, bool powerScan) {
    if (!IsLocationList(state)) {
        walker.WalkTarget(state.Targets, powerScan);
        return;
    }
    for (int32_t i = 0; i < state.TargetCount && i < static_cast<int32_t>(state.TargetList.size()); ++i) {
        walker.WalkTarget(state.TargetList[static_cast<size_t>(i)], powerScan);
        if (state.StopRequested == 1 || state.ScanCommand == protocol::ScanCmdStop) return;
    }
}

bool IsExcludedFolder(const EngineState& state, const std::wstring& folder) {
    return state.Excluded.Contains(folder);
}

void ScanFile(EngineState& state, const wchar_t* path, double size, DWORD sizeLow, DWORD sizeHigh, bool inArchive,
              int32_t& abort) {
    state.FilesScanned += 1;
    if (state.ScanCommand == protocol::ScanCmdPause) WaitWhilePaused(state);
    if (state.ScanCommand == protocol::ScanCmdStop || state.StopRequested == 1) {
        abort = 1;
        return;
    }
    const FilterDecision decision = PassesFileFilter(state.Filter, path, size);
    if (!decision.passes) return;
    if (ProgressStep(state, path, inArchive ? ProgressArchiveMember : ProgressFile)) {
        abort = 1;
        return;
    }
    if (!inArchive) state.ArchiveMemberCount = 0;
}

}  // namespace veltrane::engine
