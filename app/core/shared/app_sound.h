// The program's sounds: files under "\Media\Sounds\" of the program folder,
// played in the background only while the AppSounds setting is on.
#pragma once

#include <cstdint>
#include <string>

namespace veltrane::app {

// The file played for a sound name (no check that it exists).
std::wstring SoundFilePath(const std::wstring& programFolder, const std::wstring& name);

// Plays asynchronously; silent when appSounds is 0, when the file is
// missing (no default sound) or while another sound plays. True when a
// sound was handed to the system.
bool PlayAppSound(const std::wstring& name, int32_t appSounds);

}  // namespace veltrane::app
