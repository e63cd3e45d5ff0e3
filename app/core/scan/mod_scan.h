// ModScan, the scan part: the presets bound to the program's configuration,
// the engine start with its hand-shake wait, and the stop of a running scan.
#pragma once

#include "suite/exec/class_exec.h"
#include "app/core/scan/scan_params.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace veltrane::app {

// The record of this run and the receiver state are in scan_session.h.

// ResetScanParams of the record, the control word (go on) and the done bytes.
void ResetScanParams();
void SetupQuickScan(int32_t locationKind, const std::wstring& path);
void SetupFullScan(int32_t locationKind, const std::wstring& path);
void SetupAdvancedScan(const std::wstring& path, const AdvancedScanChoices& choices);
void SetupPathScan(const std::wstring& path);

// The presets' inputs from the configuration: "PROGRAM_PE_EXTENSIONS", the
// excluded and priority lists, the system's drives and the environment.
ScanPresetSources PresetSourcesFromConfig();
// Every drive of the system as "X:\*.*|".
std::wstring GetSelectedDrives();
std::wstring GetEssentialLocations();

// Writes the request and starts programFolder & "\Engine.dll -r" & the hooked
// window, then lets messages run until the engine's hand-shake is complete
// or the engine has ended. True (ScanState 1) once the engine has hand-shaken,
// also when it has already ended (ScanState 4 when its final message came);
// False when it ended before its hand-shake, or when none of the targets
// exists (no engine is started then, and TargetsNotFound says so).
bool StartEngineScan(const std::wstring& programFolder, ClassExec& engine, HWND hookedWindow);
// The same for the program: its folder, EngineProc and HookedWnd.
bool StartEngineScan();

// Stopping a scan has two halves, so that no click handler waits for the
// engine: the request sets ScanState 3 and the stop word, which the engine
// reads in its next reply, and returns at once. The finish step, called from
// a timer tick, sees whether the engine has ended by itself (after its last
// database writes) and terminates it only when it still runs kEngineStopBoundMs
// after the request; it never waits.
constexpr uint32_t kEngineStopBoundMs = 10000;

enum class EngineStopProgress {
    StillRunning,   // within the bound: ask again on a later tick
    EndedByItself,  // the engine read the stop word and ended
    Terminated,     // the bound passed and the engine was ended from outside
};

void RequestEngineStop();
// Idle runners count as ended by themselves; without a pending request a
// running engine is left alone (StillRunning).
[[nodiscard]] EngineStopProgress FinishOrTerminateEngineStop(ClassExec& engine,
                                                             uint32_t boundMs = kEngineStopBoundMs);

// Both halves with messages running in between, for the closing paths that
// must not return before the engine is gone. True when it ended by itself.
bool StopEngineScan(ClassExec& engine, uint32_t boundMs = kEngineStopBoundMs);
bool StopEngineScan();

}  // namespace veltrane::app
