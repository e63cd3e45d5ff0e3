// Whether a detected file is still there. "Gone" only when the system says
// the file or its folder is not found and the volume that holds it answers:
// an unplugged drive or an offline share keeps its detections pending.
#pragma once

#include <string>

namespace veltrane {

enum class FilePresence { Present, Gone, Unreachable };

FilePresence CheckFilePresence(const std::wstring& file);

}  // namespace veltrane
