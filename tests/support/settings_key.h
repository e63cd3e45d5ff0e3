#pragma once

#include <windows.h>

#include <map>
#include <optional>
#include <string>

namespace veltrane::testing {

// Sets DWORD values under HKLM "SOFTWARE\Veltrane\Config" for one test and
// deletes the whole key when it ends. Tests that use it take the ctest lock
// "registry", since every program of the prefix shares that key.
class SettingsKey {
public:
    SettingsKey();
    ~SettingsKey();
    SettingsKey(const SettingsKey&) = delete;
    SettingsKey& operator=(const SettingsKey&) = delete;

    void SetDword(const wchar_t* name, DWORD value) const;
    void SetString(const wchar_t* name, const std::wstring& value) const;
    void Remove(const wchar_t* name) const;
    std::optional<DWORD> GetDword(const wchar_t* name) const;

    // The six values the engine needs to start, with the given action settings.
    void SetEngineDefaults(bool autoClean = false, bool quarantine = false) const;

private:
    HKEY key_ = nullptr;
};

}  // namespace veltrane::testing
