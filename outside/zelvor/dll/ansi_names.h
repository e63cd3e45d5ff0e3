// Member names in the system's ANSI code page, the only encoding the DLL's
// callers speak: UTF-8 names (flag bit 11) and code page 437 names are
// converted; characters the code page lacks become "_".
#pragma once

#include "outside/zelvor/core/zip_directory.h"

#include <string>

namespace veltrane::zelvor {

std::string MemberNameToAnsi(const ZipEntry& entry);

// The member's name in UTF-16, as stored (UTF-8 or code page 437).
std::wstring MemberNameToWide(const ZipEntry& entry);

// The name a member is scanned and listed under: its sanitised path
// (outside/archivenames), "NO NAME" when nothing is left of it.
std::wstring SanitisedMemberName(const ZipEntry& entry);

}  // namespace veltrane::zelvor
