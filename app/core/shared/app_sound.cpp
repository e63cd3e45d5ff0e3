/*
 * Builds the path of a named sound and starts it once the setting and the file check allow it.
 */
#include "app/core/shared/app_sound.h"

#include "libs/win32/program_paths.h"

#include <windows.h>

#include <mmsystem.h>

namespace veltrane::app {

std::wstring SoundFilePath(const std::wstring& programFolder, const std::wstring& name) {
    return programFolder + L"\\Media\\Sounds\\" + name;
}

bool PlayAppSound(const std::wstring& name, int32_t appSounds) {
    if (appSounds == 0) return false;
    const std::wstring file = SoundFilePath(win32::ProgramFolder(), name);
    // An asynchronous start does not tell about a missing file; ask first.
    const DWORD attributes = GetFileAttributesW(file.c_str());
    // A folder of that name also has attributes, so it is ruled out separately.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    // True reports the start only, as SND_ASYNC returns before playing ends.
    return sndPlaySoundW(file.c_str(), SND_ASYNC | SND_NODEFAULT | SND_NOWAIT | SND_FILENAME) != FALSE;
}

}  // namespace veltrane::app
