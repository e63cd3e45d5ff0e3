// The settings as the background process reads them: DWORD values under
// HKLM "SOFTWARE\Veltrane\Config" (registry key names ignore case).
#pragma once

#include "background/core/background_settings.h"

namespace veltrane::background {

SettingReader RegistrySettingReader();

}  // namespace veltrane::background
