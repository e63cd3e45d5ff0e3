// Entry points of Common.dll. Each class of the library has one row in
// kClasses; the type library is the one embedded from CommonFuncs.idl.
#include "libs/comkit/server.h"
#include "libs/common/common_object.h"
#include "libs/common/timer_object.h"
#include "libs/common/tooltip_object.h"

#include "CommonFuncs.h"

#include <array>

namespace {

const std::array<comkit::ServedClass, 3> kClasses{{
    {CLSID_Common, L"CommonFuncs.Common", L"Veltrane shared functions", &comkit::CreateInstance<veltrane::common::CommonObject>},
    {CLSID_TimerClass, L"CommonFuncs.TimerClass", L"Veltrane window-less timer",
     &comkit::CreateInstance<veltrane::common::TimerObject>},
    {CLSID_TooltipObject, L"CommonFuncs.TooltipObject", L"Veltrane tooltip",
     &comkit::CreateInstance<veltrane::common::TooltipObject>},
}};

const comkit::TypeLibraryVersion kTypeLibrary{LIBID_CommonFuncs, 1, 0};

}  // namespace

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    return comkit::GetClassObject(kClasses, clsid, iid, out);
}

STDAPI DllCanUnloadNow() { return comkit::CanUnloadNow(); }

STDAPI DllRegisterServer() { return comkit::RegisterServer(kClasses, kTypeLibrary); }

STDAPI DllUnregisterServer() { return comkit::UnregisterServer(kClasses, kTypeLibrary); }
