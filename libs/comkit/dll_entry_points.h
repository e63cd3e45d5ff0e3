// The four entry points every COM library of the suite exports, each
// forwarding to comkit with the library's class table and type library.
// Expand it once, at file scope of the library's dll_exports.cpp (the .def
// file exports the names undecorated, also where they are stdcall).
#pragma once

#include "libs/comkit/server.h"

#define COMKIT_DLL_ENTRY_POINTS(classes, typeLibrary)                                          \
    STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {                         \
        return comkit::GetClassObject(classes, clsid, iid, out);                               \
    }                                                                                           \
    STDAPI DllCanUnloadNow() { return comkit::CanUnloadNow(); }                                 \
    STDAPI DllRegisterServer() { return comkit::RegisterServer(classes, typeLibrary); }        \
    STDAPI DllUnregisterServer() { return comkit::UnregisterServer(classes, typeLibrary); }
