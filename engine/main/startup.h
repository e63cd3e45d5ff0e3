// The engine's start-up chain and shut-down.
#pragma once

#include "engine/main/engine_state.h"

#include <string_view>

namespace veltrane::engine {

class EngineResources;

// Command line, scan preparation, settings and databases, in this order;
// false at the first of command line, settings or databases that fails.
bool InitEngine(EngineState& state, EngineResources& resources, std::wstring_view arguments);

bool ParseCommandLine(EngineState& state, std::wstring_view arguments);
void PrepareScan(EngineState& state);
bool ReadSettings(EngineState& state);
bool ReadScanRequest(EngineState& state);
bool LoadDatabases(EngineState& state, EngineResources& resources);
void ShutdownEngine(EngineState& state, EngineResources& resources);

// The parameters of a job that has no request file (real-time, single path).
void SetDefaultScanParameters(EngineState& state, const std::wstring& targets);

// Copies the request's header and lists into the state and derives the
// filter, exclusions and target list. False when a list of targets holds none.
bool ApplyScanRequest(EngineState& state, const ScanRequest& request);

}  // namespace veltrane::engine
