// Engine: one process, one job. Started by the main program for one scan
// ("-r" and a window handle) or by the background process for one drive
// ("-Embedding" and the drive letter's character code).
#include "engine/main/engine_resources.h"
#include "engine/main/protocol_sender.h"
#include "engine/main/scan_loop.h"
#include "engine/main/startup.h"
#include "engine/policy/command_line.h"

#include <windows.h>

namespace veltrane::engine {
namespace {

void RunOnDemandScan(EngineState& state, EngineResources& resources) {
    const bool powerScan = state.Settings.PowerScan;
    state.CountingPass = true;
    ScanTargets(state, *resources.walker, powerScan);
    state.CountingPass = false;
    if (!Handshake(state)) return;
    PrepareScan(state);
    ScanTargets(state, *resources.walker, powerScan);
    SendFinalMessage(state);
}

void RunEngine(std::wstring_view arguments) {
    EngineState state;
    EngineResources resources;
    if (InitEngine(state, resources, arguments)) {
        switch (state.Mode) {
        case EngineMode::OnDemand:
            RunOnDemandScan(state, resources);
            break;
        case EngineMode::RealTime:
        case EngineMode::SinglePath:
            break;
        }
    }
    ShutdownEngine(state, resources);
}

}  // namespace
}  // namespace veltrane::engine

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    veltrane::engine::RunEngine(veltrane::engine::ArgumentsOf(GetCommandLineW()));
    return 0;
}
