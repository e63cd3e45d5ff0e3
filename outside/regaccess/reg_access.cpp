/*
 * Reads, writes, deletes and lists registry entries below a hive given as a number. Operations on
 * values, and the listing, open the key with only the rights they need, and ScopedKey closes it on
 * return, so no state lasts between calls. Writing creates a missing key, while reading leaves it
 * missing. Results carry no error code: a read that was denied looks the same as one that found
 * nothing.
 */
#include "outside/regaccess/reg_access.h"

#include <windows.h>

#include <vector>

namespace veltrane {

namespace {

HKEY HiveHandle(uint32_t hive) {
    // Predefined hive handles are sign-extended 32-bit values, hence the step through LONG: in a
    // 64-bit process 0x80000002 becomes 0xFFFFFFFF80000002.
    return reinterpret_cast<HKEY>(static_cast<uintptr_t>(static_cast<LONG>(hive)));
}

// Owns one open key. Copying is barred because two owners would close the same handle twice.
// receive() does not close a key already held, so use each object for a single open.
class ScopedKey {
public:
    ScopedKey() = default;
    ~ScopedKey() {
        if (key_) RegCloseKey(key_);
    }
    ScopedKey(const ScopedKey&) = delete;
    ScopedKey& operator=(const ScopedKey&) = delete;
    HKEY* receive() { return &key_; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

bool OpenForWrite(uint32_t hive, const std::wstring& key, ScopedKey& out) {
    // Opens the key if it exists, otherwise creates it together with any missing parents.
    return RegCreateKeyExW(HiveHandle(hive), key.c_str(), 0, nullptr, 0, KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr,
                           out.receive(), nullptr) == ERROR_SUCCESS;
}

bool OpenForRead(uint32_t hive, const std::wstring& key, ScopedKey& out) {
    return RegOpenKeyExW(HiveHandle(hive), key.c_str(), 0, KEY_QUERY_VALUE, out.receive()) == ERROR_SUCCESS;
}

}  // namespace

bool RegAccess::WriteLong(uint32_t hive, const std::wstring& key, const std::wstring& valueName,
                          int32_t value) const {
    ScopedKey k;
    if (!OpenForWrite(hive, key, k)) return false;
    // Negative numbers keep their bits: -1 is stored as 0xFFFFFFFF, and ReadLong casts it back to
    // -1.
    const DWORD data = static_cast<DWORD>(value);
    return RegSetValueExW(k.get(), valueName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                          sizeof data) == ERROR_SUCCESS;
}

bool RegAccess::WriteText(uint32_t hive, const std::wstring& key, const std::wstring& valueName,
                          const std::wstring& text) const {
    ScopedKey k;
    if (!OpenForWrite(hive, key, k)) return false;
    // The byte count includes the terminator, as REG_SZ data should: "ab" is written as (2 + 1) *
    // 2 = 6 bytes.
    return RegSetValueExW(k.get(), valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

std::optional<int32_t> RegAccess::ReadLong(uint32_t hive, const std::wstring& key,
                                           const std::wstring& valueName) const {
    ScopedKey k;
    if (!OpenForRead(hive, key, k)) return std::nullopt;
    DWORD type = 0, data = 0, size = sizeof data;
    // size goes in as the capacity and comes back as the stored length. Longer data makes the call
    // fail, and shorter data is caught by the size test.
    if (RegQueryValueExW(k.get(), valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof data)
        return std::nullopt;
    return static_cast<int32_t>(data);
}

std::optional<std::wstring> RegAccess::ReadText(uint32_t hive, const std::wstring& key,
                                                const std::wstring& valueName) const {
    ScopedKey k;
    if (!OpenForRead(hive, key, k)) return std::nullopt;
    DWORD type = 0, size = 0;
    // This first call passes no buffer and only learns the type and byte size. A REG_EXPAND_SZ
    // text is returned with its variables unexpanded.
    if (RegQueryValueExW(k.get(), valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    // One zeroed element more than the reported size needs, for text stored without a terminator:
    // 6 bytes give 4 elements.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    if (RegQueryValueExW(k.get(), valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                         &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    // The stored text may or may not carry its terminator: cut at the first NUL.
    return std::wstring(buffer.data());
}

bool RegAccess::DeleteKey(uint32_t hive, const std::wstring& key) const {
    const LONG rc = RegDeleteTreeW(HiveHandle(hive), key.c_str());
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) return false;
    // If the tree delete already took the key itself, this call reports it as not found, which
    // counts as success.
    const LONG rc2 = RegDeleteKeyW(HiveHandle(hive), key.c_str());
    return rc2 == ERROR_SUCCESS || rc2 == ERROR_FILE_NOT_FOUND;
}

bool RegAccess::DeleteValue(uint32_t hive, const std::wstring& key, const std::wstring& valueName) const {
    ScopedKey k;
    if (RegOpenKeyExW(HiveHandle(hive), key.c_str(), 0, KEY_SET_VALUE, k.receive()) != ERROR_SUCCESS) return true;
    const LONG rc = RegDeleteValueW(k.get(), valueName.c_str());
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

// Values do not protect the key: they are deleted along with it.
bool RegAccess::DeleteKeyIfNoSubkeys(uint32_t hive, const std::wstring& key) const {
    // RegDeleteKeyW refuses a key that has subkeys.
    const LONG rc = RegDeleteKeyW(HiveHandle(hive), key.c_str());
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

std::vector<std::wstring> RegAccess::SubkeyNames(uint32_t hive, const std::wstring& key) const {
    std::vector<std::wstring> names;
    ScopedKey k;
    if (RegOpenKeyExW(HiveHandle(hive), key.c_str(), 0, KEY_ENUMERATE_SUB_KEYS, k.receive()) != ERROR_SUCCESS)
        return names;
    // Key names are at most 255 characters.
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
        // Reset each round, because the call takes the capacity with terminator here and
        // overwrites it with the name's length without one.
        DWORD length = 256;
        const LONG rc = RegEnumKeyExW(k.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        // The end of the list arrives as an error code too; after any other error the names
        // gathered so far are still returned.
        if (rc != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    return names;
}

}  // namespace veltrane
