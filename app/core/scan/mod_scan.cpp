#include "app/core/scan/mod_scan.h"

#include "app/core/config/mod_config.h"
#include "app/core/interproc/mod_interproc.h"
#include "app/core/interproc/scan_session.h"
#include "suite/protocol/engine_messages.h"
#include "app/core/scan/scan_params_file.h"
#include "app/core/shared/child_runners.h"
#include "app/core/shared/timed_wait.h"
#include "suite/text/literal_path.h"

#include <vector>

namespace veltrane::app {

namespace {

std::wstring EnvironmentValue(const wchar_t* name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::vector<wchar_t> buffer(size);
    const DWORD length = GetEnvironmentVariableW(name, buffer.data(), size);
    return length < size ? std::wstring(buffer.data(), length) : std::wstring();
}

// Lets messages run until the next message or a few milliseconds.
void PumpBriefly() {
    PumpPendingMessages();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
}

// Exactly the name the engine will walk, also one ending in a dot or blank.
bool PathExists(const std::wstring& path, bool folder) {
    const DWORD attributes = GetFileAttributesW(text::LiteralPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (!folder || (attributes & FILE_ATTRIBUTE_DIRECTORY));
}

}  // namespace

void ResetScanParams() {
    ScanSession& scan = CurrentScan();
    app::ResetScanParams(scan.params);
    scan.receiver.scanControlWord = protocol::ScanCmdNone;
    scan.receiver.scanDoneBytes = 0;
}

ScanPresetSources PresetSourcesFromConfig() {
    ModConfig& config = Config();
    const Settings& s = config.settings();
    ScanPresetSources sources;
    sources.peExtensions = config.GetConfig(L"PROGRAM_PE_EXTENSIONS");
    sources.excluded = {s.CfgScanExclLoc, s.ExclLocList.hasItems};
    sources.priority = {s.CfgScanPrioLoc, s.PrioLocList.hasItems};
    sources.selectedDrives = &GetSelectedDrives;
    sources.essentialLocations = &GetEssentialLocations;
    return sources;
}

void SetupQuickScan(int32_t locationKind, const std::wstring& path) {
    app::SetupQuickScan(CurrentScan().params, locationKind, path, PresetSourcesFromConfig());
    CurrentScan().receiver.scanControlWord = protocol::ScanCmdNone;
    CurrentScan().receiver.scanDoneBytes = 0;
}

void SetupFullScan(int32_t locationKind, const std::wstring& path) {
    app::SetupFullScan(CurrentScan().params, locationKind, path, PresetSourcesFromConfig());
    CurrentScan().receiver.scanControlWord = protocol::ScanCmdNone;
    CurrentScan().receiver.scanDoneBytes = 0;
}

void SetupAdvancedScan(const std::wstring& path, const AdvancedScanChoices& choices) {
    app::SetupAdvancedScan(CurrentScan().params, path, choices, PresetSourcesFromConfig());
}

void SetupPathScan(const std::wstring& path) { app::SetupPathScan(CurrentScan().params, path); }

std::wstring GetSelectedDrives() {
    std::vector<std::wstring> drives;
    const DWORD mask = GetLogicalDrives();
    for (int letter = 0; letter < 26; ++letter)
        if (mask & (1u << letter)) drives.push_back(std::wstring(1, static_cast<wchar_t>(L'a' + letter)) + L":");
    return SelectedDrivesTargets(drives);
}

std::wstring GetEssentialLocations() { return EssentialLocationsTargets(&EnvironmentValue); }

bool StartEngineScan(const std::wstring& programFolder, ClassExec& engine, HWND hookedWindow) {
    ScanSession& scan = CurrentScan();
    scan.receiver.ClearHandshake();
    scan.receiver.threatMessages = 0;
    scan.stop = {};  // a stop of an earlier scan does not count against this one
    scan.params.NotScannedObjects.clear();
    scan.params.NotStoredDetections.clear();
    scan.params.DetectionsNotStored = 0;
    scan.params.EngineEndedByForce = false;
    scan.params.DetectionsListed = 0;
    scan.params.TargetsNotFound = false;
    // Without a window to answer it the engine would wait out its hand-shake.
    if (!IsWindow(hookedWindow)) return false;
    if (!WriteScanParams(scan.params)) return false;
    // A request of nothing that exists would end as a clean scan of no objects.
    if (!TargetsNameSomething(scan.params, &PathExists)) {
        scan.params.TargetsNotFound = true;
        return false;
    }
    const std::wstring commandLine = L"\"" + programFolder + L"\\Engine.dll\" -r" +
                                     std::to_wstring(reinterpret_cast<intptr_t>(hookedWindow));
    engine.Execute(commandLine, 0);
    // No limit of our own: the engine gives up its hand-shake after 10 s and
    // then ends or scans silently; an ended engine ends the wait.
    while (!scan.receiver.HandshakeComplete() && engine.Running()) PumpBriefly();
    // A quick engine may finish a small scan within this wait: once it has
    // hand-shaken it has started, whether or not it still runs, and a final
    // message already received keeps its state.
    if (!scan.receiver.HandshakeComplete()) return false;
    if (scan.params.ScanState != kScanFinished) scan.params.ScanState = kScanRunning;
    return true;
}

bool StartEngineScan() { return StartEngineScan(Config().programFolder(), EngineProc(), HookedWnd()); }

void RequestEngineStop() {
    ScanSession& scan = CurrentScan();
    scan.params.ScanState = kScanStopped;
    scan.receiver.scanControlWord = protocol::ScanCmdStop;
    // A second click keeps the first request's clock: the bound is counted
    // from the moment the engine was first asked.
    if (!scan.stop.pending) {
        scan.stop.pending = true;
        scan.stop.requestedAtMs = GetTickCount();
    }
}

EngineStopProgress FinishOrTerminateEngineStop(ClassExec& engine, uint32_t boundMs) {
    EngineStopRequest& stop = CurrentScan().stop;
    if (!engine.Running()) {
        stop.pending = false;
        return EngineStopProgress::EndedByItself;
    }
    if (!stop.pending || MillisecondsBetween(stop.requestedAtMs, GetTickCount()) < boundMs)
        return EngineStopProgress::StillRunning;
    engine.Terminate();
    stop.pending = false;
    // Detections it told of may still have had their rows to write.
    CurrentScan().params.EngineEndedByForce = true;
    return EngineStopProgress::Terminated;
}

bool StopEngineScan(ClassExec& engine, uint32_t boundMs) {
    RequestEngineStop();
    for (;;) {
        switch (FinishOrTerminateEngineStop(engine, boundMs)) {
            case EngineStopProgress::EndedByItself: return true;
            case EngineStopProgress::Terminated: return false;
            case EngineStopProgress::StillRunning: PumpBriefly(); break;
        }
    }
}

bool StopEngineScan() { return StopEngineScan(EngineProc()); }

}  // namespace veltrane::app
