/*
 * Rewrites device-form paths with the first matching drive of a table, and compares paths without
 * touching the disk.
 */
#include "suite/processes/device_paths.h"

#include <cwctype>

namespace veltrane::app {
namespace {

wchar_t Folded(wchar_t c) { return c == L'/' ? L'\\' : static_cast<wchar_t>(std::towlower(c)); }

}  // namespace

std::wstring ToDriveLetterPath(const std::wstring& devicePath, const DeviceTable& table) {
    for (const DriveDevice& drive : table) {
        const std::wstring& name = drive.deviceName;
        if (name.empty() || drive.letter == 0 || devicePath.size() < name.size()) continue;
        // Case counts here, unlike in SamePath.
        if (devicePath.compare(0, name.size(), name) != 0) continue;
        if (devicePath.size() > name.size() && devicePath[name.size()] != L'\\') continue;
        // The rest keeps its leading backslash: with C on "\Device\HarddiskVolume3",
        // "\Device\HarddiskVolume3\a.exe" becomes "C:\a.exe".
        return std::wstring(1, drive.letter) + L":" + devicePath.substr(name.size());
    }
    return devicePath;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    // Folding maps one character to one, so different lengths can never match.
    if (a.empty() || a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Folded(a[i]) != Folded(b[i])) return false;
    return true;
}

}  // namespace veltrane::app
