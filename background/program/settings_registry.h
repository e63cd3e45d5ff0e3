// The settings as the background process reads them: DWORD values under
// HKLM "SOFTWARE\Veltrane\Config" (registry key names ignore case).
#pragma once

#include "background/core/background_settings.h"

namespace veltrane::background {

SettingReader RegistrySettingReader();
// Writes a DWORD of the same key (the quick-settings panel's switches).
SettingWriter RegistrySettingWriter();
// DWORD values of the updater's status key "SOFTWARE\Veltrane\Update".
SettingReader RegistryUpdateStatusReader();

}  // namespace veltrane::background
