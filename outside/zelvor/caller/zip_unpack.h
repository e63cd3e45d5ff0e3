// Unpacking a ZIP archive into a folder with Zelvor (the updater's
// packages): every member, or the members whose names match a pattern,
// written flat into the folder under their own (safe) names, replacing files
// of the same name.
#pragma once

#include "outside/zelvor/caller/zelvor_library.h"

#include <string>
#include <vector>

namespace veltrane::zelvor {

struct ZipUnpackResult {
    int code = ZELVOR_NOT_ZIP;
    std::vector<std::wstring> writtenFiles;  // full paths, in archive order
    // The rule of the background process: the call ended with 0 or 80 and
    // at least one member was written.
    bool Succeeded() const { return (code == ZELVOR_OK || code == ZELVOR_STOPPED) && !writtenFiles.empty(); }
};

// memberPattern "" unpacks every member; else only those it matches ("*"
// and "?" wildcards, letter case ignored), e.g. "___sdata".
ZipUnpackResult UnpackZip(const ZelvorLibrary& library, const std::wstring& archivePath, const std::wstring& folder,
                          const std::wstring& memberPattern = L"");

}  // namespace veltrane::zelvor
