// Whether a file the engine has open carries a RAR archive where the RAR
// reader finds one: at its start or behind a prefix. The reader's own search
// (outside/rundak/archive_start.h) decides, so the engine offers the file to
// the RAR side exactly when the library would take it for an archive, and a
// refusal after that says the archive is damaged or locked, never that the
// file is something else.
#pragma once

#include "engine/detection/byte_source.h"

#include <cstdint>

namespace veltrane::archive {

bool CarriesRarArchive(engine::ByteSource& file, uint64_t fileSize);

}  // namespace veltrane::archive
