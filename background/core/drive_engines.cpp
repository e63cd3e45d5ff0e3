#include "background/core/drive_engines.h"

namespace veltrane::background {

std::wstring EngineCommandLine(const std::wstring& programFolder, int index) {
    // Always quoted: the program folder usually holds blanks, and an
    // unquoted path would let the system start another program.
    return L"\"" + programFolder + L"\\Engine.dll\" -Embedding " + std::to_wstring('a' + index);
}

std::wstring EngineArchiveFolder(const std::wstring& windowsFolder, int index) {
    return windowsFolder + L"\\Temp\\___avtemparch017" + std::to_wstring('A' + index);
}

}  // namespace veltrane::background
