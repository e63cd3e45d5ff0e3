// The answer of the entries for an archive they could not open or whose
// directory they could not read.
#pragma once

#include "outside/zelvor/core/zip_directory.h"
#include "outside/zelvor/dll/win_file.h"
#include "outside/zelvor/zelvor_api.h"

namespace veltrane::zelvor {

// A file that could not be opened or read is no verdict on whether it is a
// ZIP archive: callers must not take it for "not a ZIP" and pass it by.
inline int UnreadArchiveCode(const FileSource& source, DirectoryStatus status) {
    if (source.Unreadable()) return ZELVOR_UNREADABLE;
    switch (status) {
    case DirectoryStatus::Truncated: return ZELVOR_TRUNCATED;
    case DirectoryStatus::Damaged: return ZELVOR_DAMAGED;
    default: return ZELVOR_NOT_ZIP;
    }
}

}  // namespace veltrane::zelvor
