// The scan loop: targets to folder walks, and the per-file scan that every
// walk, archive and real-time event ends in.
#pragma once

#include "engine/main/engine_state.h"

#include <string>
#include <string_view>

namespace veltrane::engine {

class Walker;

void ScanTargets(EngineState& state, Walker& walker, bool powerScan);

// The walker asks before it enters a folder (path ending in "\").
bool IsExcludedFolder(const EngineState& state, const std::wstring& folder);

// path: a NUL-terminated path; size: its byte count. Sets abort to 1 when the
// scan must stop.
void ScanFile(EngineState& state, const wchar_t* path, double size, DWORD sizeLow, DWORD sizeHigh, bool inArchive,
              int32_t& abort);

}  // namespace veltrane::engine
