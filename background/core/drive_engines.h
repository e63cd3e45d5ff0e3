// Names that tie a drive letter to its real-time engine: the engine's
// command line and the folder where that engine keeps unpacked archive
// members.
#pragma once

#include <cstdint>
#include <string>

namespace veltrane::background {

inline constexpr int kDriveCount = 26;  // a to z

// Bit i stands for the drive letter 'a' + i.
using DriveMask = uint32_t;
inline constexpr DriveMask DriveBit(int index) { return DriveMask{1} << index; }

// "<folder>\Engine.dll" quoted, " -Embedding ", the code of the lower-case
// letter (97 for a). index 0 is drive a.
std::wstring EngineCommandLine(const std::wstring& programFolder, int index);

// windowsFolder & "\Temp\___avtemparch017" & the code of the upper-case
// letter (65 for A): the engine's own folder, without a trailing "\".
std::wstring EngineArchiveFolder(const std::wstring& windowsFolder, int index);

}  // namespace veltrane::background
