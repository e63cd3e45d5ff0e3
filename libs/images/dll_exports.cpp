// Entry points of Mirrask.dll: one class, ResourceBag.
#include "libs/comkit/dll_entry_points.h"
#include "libs/comkit/server.h"
#include "libs/images/resource_bag.h"

#include "ResMgr.h"

#include <array>

namespace {

// Create loads the whole picture table, so a missing picture resource fails the creation instead
// of a later call.
const std::array<comkit::ServedClass, 1> kClasses{{
    {CLSID_ResourceBag, L"ResMgr.ResourceBag", L"Veltrane picture store", &veltrane::images::ResourceBag::Create},
}};

// Type library version 1.0.
const comkit::TypeLibraryVersion kTypeLibrary{LIBID_ResMgr, 1, 0};

}  // namespace

COMKIT_DLL_ENTRY_POINTS(kClasses, kTypeLibrary)
