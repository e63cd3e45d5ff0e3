/*
 * Gives a test one registry key that starts out empty and is deleted with its subkeys at the end.
 * The constructor opens the handle that the setters, Remove and GetDword share, so they depend on
 * that open having worked. Setters and Remove drop the result of the registry call, so a test sees
 * a failed write by reading back.
 */
#include "tests/support/settings_key.h"

#include <gtest/gtest.h>

namespace veltrane::testing {

namespace {
constexpr wchar_t kConfigKey[] = L"SOFTWARE\\Veltrane\\Config";
}

SettingsKey::SettingsKey() {
    // Values left by an aborted run would survive, since RegCreateKeyExW opens a key that already
    // exists.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kConfigKey);
    const LONG rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kConfigKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                                    nullptr);
    EXPECT_EQ(rc, ERROR_SUCCESS);
}

SettingsKey::~SettingsKey() {
    if (key_) RegCloseKey(key_);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kConfigKey);
}

void SettingsKey::SetDword(const wchar_t* name, DWORD value) const {
    RegSetValueExW(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void SettingsKey::SetString(const wchar_t* name, const std::wstring& value) const {
    // The size is in bytes and includes the ending NUL: "ab" gives (2 + 1) * 2 = 6.
    RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

void SettingsKey::Remove(const wchar_t* name) const { RegDeleteValueW(key_, name); }

std::optional<DWORD> SettingsKey::GetDword(const wchar_t* name) const {
    DWORD value = 0, size = sizeof value, type = 0;
    if (RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return std::nullopt;
    return value;
}

void SettingsKey::SetEngineDefaults(bool autoClean, bool quarantine) const {
    SetDword(L"ScanAutoClean", autoClean ? 1 : 0);
    SetDword(L"ScanPowerScan", 0);
    SetDword(L"ScanQuarantine", quarantine ? 1 : 0);
    SetDword(L"AppEffects", 0);
    SetDword(L"AppSounds", 0);
    SetDword(L"Language", 1);
}

}  // namespace veltrane::testing
