// Turning the system's device-form image paths ("\Device\HarddiskVolume3\...")
// into drive-letter paths ("C:\...") with a table of the drives' device
// names, and comparing whole paths. Plain C++: the table is filled by the
// Windows side (process_control), the rules here are tested on their own.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace veltrane::app {

struct DriveDevice {
    wchar_t letter = 0;       // 'C'
    std::wstring deviceName;  // "\Device\HarddiskVolume3"; empty when the system reports none
};

using DeviceTable = std::vector<DriveDevice>;

// No more drives than this are kept.
inline constexpr std::size_t kMaxDeviceTableEntries = 500;

// The drive-letter form of a device-form path. A drive's device name matches
// only as the whole leading part of the path, followed by "\" or the end, so
// volume 1 never matches a path on volume 10; empty names never match. A
// path on no drive of the table comes back unchanged (it never equals a
// drive-letter path).
std::wstring ToDriveLetterPath(const std::wstring& devicePath, const DeviceTable& table);

// Whole paths, case ignored, "/" taken as "\"; an empty path equals nothing.
bool SamePath(const std::wstring& a, const std::wstring& b);

}  // namespace veltrane::app
