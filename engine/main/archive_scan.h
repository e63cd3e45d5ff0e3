// The archive step of the per-file scan: ZIP first, then RAR. Members are
// scanned as archive members; when any was detected, the configured action
// is applied to the archive itself and the members' rows carry its outcome.
#pragma once

#include "engine/main/engine_resources.h"

#include <string>

namespace veltrane::engine {

// True when the file was handled as a ZIP archive (also after a stop).
bool ScanZipArchive(Engine& engine, const std::wstring& path);
// True when the file was opened as a RAR archive.
bool ScanRarArchive(Engine& engine, const std::wstring& path);

// Applies the action to the archive when its scan found threats, then files
// the detections of its members with the action achieved.
void FileArchiveDetections(Engine& engine, const std::wstring& archivePath, int32_t threatsBefore);

}  // namespace veltrane::engine
