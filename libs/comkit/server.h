// The four entry points of an in-process server, driven by one table of the
// classes it serves. A library's dll_exports.cpp forwards DllGetClassObject,
// DllCanUnloadNow, DllRegisterServer and DllUnregisterServer here.
#pragma once

#include <windows.h>

#include <span>

namespace comkit {

struct ServedClass {
    const CLSID& clsid;
    const wchar_t* progId;       // "Library.Class"
    const wchar_t* description;  // shown by registry and object browsers
    HRESULT (*create)(REFIID iid, void** out);
};

struct TypeLibraryVersion {
    const GUID& libid;
    WORD major;
    WORD minor;
};

HRESULT GetClassObject(std::span<const ServedClass> classes, REFCLSID clsid, REFIID iid, void** out);
HRESULT CanUnloadNow();
// Writes the class, ProgID and type library keys under HKEY_CLASSES_ROOT
// and registers the type library embedded in this module.
HRESULT RegisterServer(std::span<const ServedClass> classes, const TypeLibraryVersion& library);
// Removes every key RegisterServer wrote; keys that are already gone are no error.
HRESULT UnregisterServer(std::span<const ServedClass> classes, const TypeLibraryVersion& library);

}  // namespace comkit
