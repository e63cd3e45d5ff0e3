// Where a RAR archive starts in a file: at its first byte, or behind a prefix
// (a self-extractor's stub, or any bytes put in front), as the RAR archiver
// itself finds it. One search for every reader of the suite: the engine asks
// it whether a file carries an archive before the library opens one.
#pragma once

#include <cstdint>
#include <optional>

#include "outside/rundak/byte_source.h"
#include "outside/rundak/member_entry.h"

namespace rundak {

// How far behind the start (or behind an executable's image) the marks are
// looked for: self-extractor stubs are smaller.
inline constexpr uint64_t kArchiveSearchLimit = 0x100000;

struct ArchiveStart {
    uint64_t offset = 0;  // of the marks
    ArchiveFormat format = ArchiveFormat::Rar4;
};

// The first RAR marks at the start of the file or within the search limit
// behind it; in an executable, behind the end of its image, so that an
// archive the program holds in its own sections is not taken for the file's.
std::optional<ArchiveStart> FindArchiveStart(ByteSource& source);

}  // namespace rundak
