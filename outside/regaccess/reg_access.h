// RegAccess: registry values of the suite, in place of the maker's registry
// component. Every operation reports through its result instead of throwing;
// the hive is passed as the numeric handle value the callers use
// (HKEY_LOCAL_MACHINE = 0x80000002).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltrane {

constexpr uint32_t kHiveClassesRoot = 0x80000000u;
constexpr uint32_t kHiveLocalMachine = 0x80000002u;
constexpr uint32_t kRegValueText = 1;  // REG_SZ

class RegAccess {
public:
    bool WriteLong(uint32_t hive, const std::wstring& key, const std::wstring& valueName, int32_t value) const;
    bool WriteText(uint32_t hive, const std::wstring& key, const std::wstring& valueName, const std::wstring& text) const;
    // Nothing when the value is missing or is not a DWORD.
    std::optional<int32_t> ReadLong(uint32_t hive, const std::wstring& key, const std::wstring& valueName) const;
    // Nothing when the value is missing or is not a string.
    std::optional<std::wstring> ReadText(uint32_t hive, const std::wstring& key, const std::wstring& valueName) const;
    // A missing key or value is no error.
    bool DeleteKey(uint32_t hive, const std::wstring& key) const;
    bool DeleteValue(uint32_t hive, const std::wstring& key, const std::wstring& valueName) const;
    // Deletes the key only when it has no subkeys: what others keep below it
    // stays, and the key with it. True when the key is gone afterwards.
    bool DeleteKeyIfNoSubkeys(uint32_t hive, const std::wstring& key) const;
    // The names of the key's direct subkeys; empty for a missing key.
    std::vector<std::wstring> SubkeyNames(uint32_t hive, const std::wstring& key) const;
};

}  // namespace veltrane
