// The engine's start-up chain and shut-down.
#pragma once

#include "engine/main/engine_resources.h"

#include <string_view>

namespace veltrane::engine {

struct Engine;

// Command line, scan preparation, settings, databases, walker, file access
// and cryptography, in this order; false at the first of command line,
// settings, databases, file access or cryptography that fails.
bool InitEngine(Engine& engine, std::wstring_view arguments);

bool ParseCommandLine(EngineState& state, std::wstring_view arguments);
// The archive work folder (created and emptied) and cleared counters.
void PrepareScan(Engine& engine);
bool ReadSettings(EngineState& state);
bool ReadScanRequest(EngineState& state);
// Signature database, byte patterns and threat database; a failure shows its
// message box and ends the start-up.
bool LoadDatabases(Engine& engine);
void ShutdownEngine(Engine& engine);

// The parameters of a job that has no request file (real-time, single path).
void SetDefaultScanParameters(EngineState& state, const std::wstring& targets);

// Copies the request's header and lists into the state and derives the
// filter, exclusions and target list. False when a list of targets holds none.
bool ApplyScanRequest(EngineState& state, const ScanRequest& request);

}  // namespace veltrane::engine
