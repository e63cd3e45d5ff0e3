// Engine: one process, one job. Started by the main program for one scan
// ("-r" and a window handle) or by the background process for one drive
// ("-Embedding" and the drive letter's character code).
#include "engine/main/engine_resources.h"
#include "engine/main/protocol_sender.h"
#include "engine/main/realtime_unfiled_rows.h"
#include "engine/main/scan_loop.h"
#include "engine/main/startup.h"
#include "engine/main/threat_toast.h"
#include "engine/policy/command_line.h"
#include "engine/reports/report_clock.h"
#include "engine/realtime/realtime_protection.h"
#include "engine/reports/report_writer.h"
#include "libs/win32/scoped_handles.h"
#include "libs/win32/test_hooks.h"
#include "suite/files/engine_work_folders.h"
#include "suite/text/literal_path.h"

#include <windows.h>

#include <map>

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
    engine.Resources.SignatureDb.ReleaseHeldRead();
    NameUnfiledDetections(engine);
    SendFinalMessage(state);
    if (state.SinglePathRequest) {
        WriteExplorerReport(engine);
        engine.Resources.Language.ReleaseLanguageObject();
    }
}

// A test that writes onto the drive waits for the watch to be armed; in a
// build without test hooks the hook names no event and nothing is told.
void TellTestsTheWatchIsArmed() {
    const std::wstring name = win32::TestHookValue(win32::TestHook::WatchArmedEvent);
    if (name.empty()) return;
    const win32::ScopedHandle armed(OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str()));
    if (armed) SetEvent(armed.get());
}

// The process's exit code: 0, or kExitUnfiledRowsLost.
int RunRealtimeProtection(Engine& engine) {
    EngineState& state = engine.State;
    EngineLanguage& language = engine.Resources.Language;
    language.CreateLanguageObject();
    language.LoadEngineLanguage(state.InstallFolder, state.Settings.Language);
    // Each detection's toast, one at a time in this thread's loop; the
    // report is written by the action taken from it.
    ThreatToasts toasts(engine);
    engine.Queue.ShowThreatToast = [&](windows::ToastDetection detection) { toasts.Offer(std::move(detection)); };

    std::vector<std::wstring> ignored = files::EngineWorkFolders(state.WindowsFolder);
    ignored.push_back(state.InstallFolder + L"\\Quarantine");
    // A file its writer still holds (no read sharing, a locked range) is
    // tried again at the next ticks instead of being passed by; one locked
    // for good is given up after a while. Whatever else was not fully
    // scanned (an encrypted or damaged archive, one holding an archive)
    // would come out the same every time: it is scanned once and not tried
    // again. Real time reports only on detections (one report per action
    // taken from a toast, one at its end naming every detection whose row
    // could not be written by then) and has no window to name other objects
    // in, so it is passed by without a word.
    constexpr int kLockedFileTicks = 60;
    std::map<std::wstring, int> lockedFiles;
    realtime::RealtimeProtection* self = nullptr;
    realtime::RealtimeProtection protection(ignored, [&](const std::wstring& path) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExW(text::LiteralPath(path).c_str(), GetFileExInfoStandard, &data)) return false;
        // Each file is a scan of its own: counters and stop flag start afresh.
        state.FilesScanned = 0;
        state.ThreatsFound = 0;
        state.StopRequested = 0;
        state.ProgressDeadline = 0;
        state.ArchiveMemberCount = 0;
        state.NotScannedCount = 0;
        state.HeldByAnotherCount = 0;
        int32_t abort = 0;
        ScanFile(engine, path, Walker::FileSizeToDouble(data.nFileSizeLow, data.nFileSizeHigh), false, abort);
        // Between reports the engine may idle for hours: no lock stays behind.
        engine.Resources.SignatureDb.ReleaseHeldRead();
        if (state.HeldByAnotherCount > 0 && ++lockedFiles[path] <= kLockedFileTicks)
            self->OnActionTaken(path, realtime::kActionModified, 0);
        else
            lockedFiles.erase(path);
        return state.ThreatsFound > 0;
    });
    self = &protection;
    // A detection's row the database refused is tried again when a later
    // row is written and, so that none waits for a later detection, at each
    // idle tick, waiting a moment; one still refused stays kept for the next
    // tick.
    protection.OnIdleTick([&engine] { static_cast<void>(engine.Queue.RetryKeptRows()); });
    state.QuietMode = true;
    engine.Resources.FileAccess.PrepareSectorBuffer(state.DrivePath);
    protection.watcher().SetDriveCode(std::to_wstring(static_cast<int>(towlower(state.DrivePath[0]))));
    protection.watcher().OnArmed(TellTestsTheWatchIsArmed);
    protection.StartRTP(state.DrivePath);
    const UnfiledRowsAtEnd kept = NameUnfiledRealtimeRows(engine);
    engine.Queue.ShowThreatToast = nullptr;
    language.ReleaseLanguageObject();
    return kept.unnamed > 0 ? kExitUnfiledRowsLost : 0;
}

int RunEngine(std::wstring_view arguments) {
    Engine engine;
    int exitCode = 0;
    if (InitEngine(engine, arguments)) {
        switch (engine.State.Mode) {
        case EngineMode::OnDemand:
            RunOnDemandScan(engine);
            break;
        case EngineMode::RealTime:
            exitCode = RunRealtimeProtection(engine);
            break;
        case EngineMode::SinglePath:
            break;
        }
    }
    ShutdownEngine(engine);
    return exitCode;
}

}  // namespace
}  // namespace veltrane::engine

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // The detection windows' drawn controls, pictures and canvas are COM
    // objects of this thread's apartment.
    const HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int exitCode = veltrane::engine::RunEngine(veltrane::engine::ArgumentsOf(GetCommandLineW()));
    if (SUCCEEDED(apartment)) CoUninitialize();
    return exitCode;
}
