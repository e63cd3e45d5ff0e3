/*
 * Hands out callables that read or write DWORD values under HKLM, each owning its own RegAccess,
 * so they stay usable after the factory returns.
 */
#include "background/program/settings_registry.h"

#include "suite/config/settings.h"
#include "outside/regaccess/reg_access.h"

namespace veltrane::background {

SettingReader RegistrySettingReader() {
    // The value's name arrives with each call, so one reader serves any value of the key.
    return [registry = RegAccess()](const wchar_t* name) -> std::optional<int32_t> {
        return registry.ReadLong(kHiveLocalMachine, app::kSettingsKey, name);
    };
}

SettingWriter RegistrySettingWriter() {
    return [registry = RegAccess()](const wchar_t* name, int32_t value) {
        return registry.WriteLong(kHiveLocalMachine, app::kSettingsKey, name, value);
    };
}

SettingReader RegistryUpdateStatusReader() {
    return [registry = RegAccess()](const wchar_t* name) -> std::optional<int32_t> {
        return registry.ReadLong(kHiveLocalMachine, app::kUpdateStatusKey, name);
    };
}

}  // namespace veltrane::background
