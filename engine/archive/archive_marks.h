// What a file's first bytes say it is, for the archive step of the scan. A
// ZIP archive begins with a local header, with the marker of a split
// archive, or is the empty archive's end record alone; a RAR archive begins
// with the RAR 4 or RAR 5 marks. A file not named as an archive is opened as
// one only when it begins so: archive records anywhere further in (compiled
// Python files hold such) make no archive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace veltrane::archive {

enum class ArchiveMarks { None, Zip, Rar };

// How many bytes of the start the marks take at most.
inline constexpr size_t kArchiveMarksLength = 8;

// head: the first bytes of the file (fewer when the file is shorter).
ArchiveMarks MarksAtStart(std::span<const uint8_t> head);

}  // namespace veltrane::archive
