// The engine's side of the message protocol: hand-shake, progress, detection
// notice, pause loop and final message, all sent to the window the main
// program named with "-r". Commands arrive only as replies.
#pragma once

#include "engine/main/engine_state.h"

#include <string>
#include <string_view>
#include <vector>

namespace veltrane::engine {

enum ProgressKind : int {
    ProgressFile = 0,
    ProgressArchiveMember = 1,
    ProgressFinished = 10,
};

// True when the window acknowledged all three hand-shake messages in one cycle.
bool Handshake(EngineState& state);

// Byte count, counters and a text (the current object, or the final message).
// Sends nothing unless connected. A receiver that no longer exists stops the scan.
void SendProgress(EngineState& state, std::wstring_view text, int kind);

// The text shown for an archive member: the outermost archive and the member.
std::wstring ArchiveMemberProgressText(std::wstring_view archivePath, std::wstring_view memberName);

// The window counts each one, whatever the engine does next.
void ReportThreatToWindow(EngineState& state);
// Names an object that could not be scanned; the window shows it and counts it.
void ReportNotScannedToWindow(EngineState& state, std::wstring_view objectText);
// Names the detections that could not be written to the threat database,
// as many in one message as it holds.
void ReportNotStoredToWindow(EngineState& state, const std::vector<std::wstring>& texts);

// Asks the window between the slices of a wait that sends nothing else (a
// held database): its reply carries the stop word, and a window that is
// gone stops the scan. A pause is left for the next progress step. True
// when the scan must stop.
bool AskWindowWhetherToStop(EngineState& state);

// Runs while the window answers "pause"; a "stop" then sets StopRequested.
void WaitWhilePaused(EngineState& state);

// The final message: repeated until acknowledged or 5 s have passed; after a
// stop only one idle progress group is sent.
void SendFinalMessage(EngineState& state);

// The throttled progress step of the per-file scan: at most one group every
// 200 ms, then the pause and stop commands. Returns true when the scan must stop.
bool ProgressStep(EngineState& state, std::wstring_view text, int kind);

}  // namespace veltrane::engine
