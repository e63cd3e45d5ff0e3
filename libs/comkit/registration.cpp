/*
 * Writes and removes the registry entries through which COM finds this library's classes.
 * RegisterServer registers the type library embedded in the module, then writes each class's
 * ProgID and CLSID keys under HKEY_CLASSES_ROOT; if a class fails, it calls UnregisterServer to
 * take everything back. UnregisterServer goes on past failures and reports them at the end. Both
 * need the same class table and library version, since the keys to delete are worked out from
 * them.
 */
#include "libs/comkit/module.h"
#include "libs/comkit/server.h"

#include "libs/comkit/com_ptr.h"

#include <oleauto.h>
#include <olectl.h>

#include <string>
#include <utility>

namespace comkit {
namespace {

// Owns one registry key handle and closes it on destruction. Call Create once per object, because
// it overwrites key_ without closing an earlier handle.
class RegKey {
public:
    RegKey() = default;
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    ~RegKey() {
        if (key_) RegCloseKey(key_);
    }
    bool Create(HKEY parent, const std::wstring& path) {
        // Opens the key if it already exists, so registering again overwrites the old values
        // instead of failing.
        return RegCreateKeyExW(parent, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key_, nullptr) ==
               ERROR_SUCCESS;
    }
    // An empty name writes the key's default value.
    bool SetText(const wchar_t* name, const std::wstring& text) const {
        // The size is in bytes and includes the terminating null: "abc" gives (3 + 1) * 2 = 8.
        auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
        return RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), bytes) ==
               ERROR_SUCCESS;
    }

private:
    HKEY key_ = nullptr;
};

std::wstring GuidText(const GUID& guid) {
    // A GUID in braces takes 38 characters plus the null, so 40 is enough.
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, 40);
    return text;
}

// Creates the key and sets its default value and the named values.
bool WriteKey(const std::wstring& path, const std::wstring& defaultValue,
              std::initializer_list<std::pair<const wchar_t*, std::wstring>> values = {}) {
    RegKey key;
    if (!key.Create(HKEY_CLASSES_ROOT, path)) return false;
    if (!key.SetText(nullptr, defaultValue)) return false;
    for (const auto& [name, text] : values) {
        if (!key.SetText(name, text)) return false;
    }
    return true;
}

bool DeleteTree(const std::wstring& path) {
    LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, path.c_str());
    // A missing key counts as success at both steps, so unregistering twice, or after a partial
    // registration, does not fail.
    if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) {
        status = RegDeleteKeyW(HKEY_CLASSES_ROOT, path.c_str());
    }
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

// Type libraries are registered per platform, so removal must name the one this module was built
// for: 8-byte pointers select SYS_WIN64.
constexpr SYSKIND kThisSysKind = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;

bool RegisterClassKeys(const ServedClass& served, const TypeLibraryVersion& library, const std::wstring& modulePath) {
    const std::wstring clsid = GuidText(served.clsid);
    const std::wstring version = std::to_wstring(library.major) + L"." + std::to_wstring(library.minor);
    const std::wstring classKey = L"CLSID\\" + clsid;
    // The chain stops at the first key that fails and leaves the earlier ones in place;
    // RegisterServer does the cleanup. The Apartment model has COM create the objects in a
    // single-threaded apartment, which suits classes whose state has no locks.
    return WriteKey(served.progId, served.description) && WriteKey(std::wstring(served.progId) + L"\\CLSID", clsid) &&
           WriteKey(classKey, served.description) &&
           WriteKey(classKey + L"\\InprocServer32", modulePath, {{L"ThreadingModel", L"Apartment"}}) &&
           WriteKey(classKey + L"\\ProgID", served.progId) && WriteKey(classKey + L"\\Programmable", L"") &&
           WriteKey(classKey + L"\\TypeLib", GuidText(library.libid)) && WriteKey(classKey + L"\\Version", version);
}

}  // namespace

HRESULT RegisterServer(std::span<const ServedClass> classes, const TypeLibraryVersion& library) {
    const std::wstring modulePath = ThisModulePath();
    if (modulePath.empty()) return SELFREG_E_CLASS;
    ComPtr<ITypeLib> typeLib;
    // REGKIND_NONE only loads the library; the registration is the separate RegisterTypeLib call
    // below.
    if (FAILED(LoadTypeLibEx(modulePath.c_str(), REGKIND_NONE, typeLib.Put()))) return SELFREG_E_TYPELIB;
    std::wstring registeredPath = modulePath;  // the platform takes a non-const text
    if (FAILED(RegisterTypeLib(typeLib.Get(), registeredPath.data(), nullptr))) return SELFREG_E_TYPELIB;
    for (const ServedClass& served : classes) {
        if (!RegisterClassKeys(served, library, modulePath)) {
            // Half a registration is worse than none: callers would find a
            // ProgID whose class cannot load.
            UnregisterServer(classes, library);
            return SELFREG_E_CLASS;
        }
    }
    return S_OK;
}

HRESULT UnregisterServer(std::span<const ServedClass> classes, const TypeLibraryVersion& library) {
    bool allGone = true;
    for (const ServedClass& served : classes) {
        // DeleteTree stands first so that it runs even after an earlier failure; with allGone in
        // front, && would skip the remaining deletions.
        allGone = DeleteTree(L"CLSID\\" + GuidText(served.clsid)) && allGone;
        allGone = DeleteTree(served.progId) && allGone;
    }
    // A type library that is not registered is already where it should be.
    bool typeLibGone = true;
    BSTR registeredPath = nullptr;
    // The path only shows that this version is registered; its BSTR belongs to the caller and is
    // freed at once.
    if (SUCCEEDED(QueryPathOfRegTypeLib(library.libid, library.major, library.minor, LOCALE_NEUTRAL, &registeredPath))) {
        SysFreeString(registeredPath);
        typeLibGone =
            SUCCEEDED(UnRegisterTypeLib(library.libid, library.major, library.minor, LOCALE_NEUTRAL, kThisSysKind));
    }
    return allGone && typeLibGone ? S_OK : SELFREG_E_CLASS;
}

}  // namespace comkit
