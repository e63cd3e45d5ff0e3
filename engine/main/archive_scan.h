// The archive step of the per-file scan: the ZIP reader, then the RAR reader
// when the file carries a RAR archive; each reads what it finds. Members are
// scanned as archive members; when any was detected, the configured action
// is applied to the archive itself once both readers are done, and the
// members' rows carry its outcome. An archive whose content could not all be
// scanned is reported as not fully scanned, never passed as clean.
#pragma once

#include "engine/main/engine_resources.h"

#include <string>

namespace veltrane::engine {

// The file is opened as an archive (named as one, or beginning with an
// archive's marks): its members are scanned. Nothing happens to a file that
// is neither a ZIP nor a RAR archive. rarArchive: the RAR marks lie in the
// file where the RAR reader finds them (at its start, or for a file named as
// an archive behind a prefix), so one the RAR reader then cannot open is an
// archive all the same (encrypted headers, a damaged main header), named as
// not scanned, whatever the ZIP reader found; a file that only has an
// archive's name is a plain file. When an archive library could not be
// loaded, every file offered to it is named as not scanned.
void ScanArchive(Engine& engine, const std::wstring& path, bool rarArchive);

// Applies the action to the archive when its scan found threats, then files
// the detections of its members with the action achieved.
void FileArchiveDetections(Engine& engine, const std::wstring& archivePath, int32_t threatsBefore);

}  // namespace veltrane::engine
