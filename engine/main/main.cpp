// Engine: one process, one job. Started by the main program for one scan
// ("-r" and a window handle) or by the background process for one drive
// ("-Embedding" and the drive letter's character code).
#include "engine/main/engine_resources.h"
#include "engine/main/protocol_sender.h"
#include "engine/main/scan_loop.h"
#include "engine/main/startup.h"
#include "engine/policy/command_line.h"
#include "engine/reports/report_clock.h"
#include "engine/reports/report_writer.h"

#include <windows.h>

namespace veltrane::engine {
namespace {

void WriteExplorerReport(Engine& engine) {
    const SystemReportClock clock;
    EngineReportWriter writer(engine.State.InstallFolder, clock, engine.Resources.Language.Lookup(),
                              engine.Resources.Language.TypeTable());
    writer.WriteExplorerReport(engine.Resources.ReportBlocks);
}

void RunOnDemandScan(Engine& engine) {
    EngineState& state = engine.State;
    const bool powerScan = state.Settings.PowerScan;
    state.CountingPass = true;
    ScanTargets(engine, powerScan);
    state.CountingPass = false;
    if (!Handshake(state)) return;
    PrepareScan(engine);
    if (state.SinglePathRequest) {
        engine.Resources.Language.CreateLanguageObject();
        engine.Resources.Language.LoadEngineLanguage(state.InstallFolder, state.Settings.Language);
    }
    ScanTargets(engine, powerScan);
    SendFinalMessage(state);
    if (state.SinglePathRequest) {
        WriteExplorerReport(engine);
        engine.Resources.Language.ReleaseLanguageObject();
    }
}

void RunEngine(std::wstring_view arguments) {
    Engine engine;
    if (InitEngine(engine, arguments)) {
        switch (engine.State.Mode) {
        case EngineMode::OnDemand:
            RunOnDemandScan(engine);
            break;
        case EngineMode::RealTime:
        case EngineMode::SinglePath:
            break;
        }
    }
    ShutdownEngine(engine);
}

}  // namespace
}  // namespace veltrane::engine

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    veltrane::engine::RunEngine(veltrane::engine::ArgumentsOf(GetCommandLineW()));
    return 0;
}
