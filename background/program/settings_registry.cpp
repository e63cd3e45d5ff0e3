#include "background/program/settings_registry.h"

#include "suite/config/settings.h"
#include "outside/regaccess/reg_access.h"

namespace veltrane::background {

SettingReader RegistrySettingReader() {
    return [registry = RegAccess()](const wchar_t* name) -> std::optional<int32_t> {
        return registry.ReadLong(kHiveLocalMachine, app::kSettingsKey, name);
    };
}

}  // namespace veltrane::background
