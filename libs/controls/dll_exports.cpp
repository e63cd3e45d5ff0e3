// Entry points of Pallisk.dll. Each drawn control has one row in kClasses.
#include "libs/comkit/server.h"
#include "libs/controls/std_button.h"

#include "CControls.h"

#include <array>

namespace {

const std::array<comkit::ServedClass, 1> kClasses{{
    {CLSID_StdButton, L"CControls.StdButton", L"Veltrane drawn push button",
     &veltrane::controls::StdButton::CreateInstance},
}};

const comkit::TypeLibraryVersion kTypeLibrary{LIBID_CControls, 1, 0};

}  // namespace

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    return comkit::GetClassObject(kClasses, clsid, iid, out);
}

STDAPI DllCanUnloadNow() { return comkit::CanUnloadNow(); }

STDAPI DllRegisterServer() { return comkit::RegisterServer(kClasses, kTypeLibrary); }

STDAPI DllUnregisterServer() { return comkit::UnregisterServer(kClasses, kTypeLibrary); }
