// Entry points of Orbrin.dll: its one control, the button BtnCob.
#include "libs/button/btn_cob.h"
#include "libs/comkit/dll_entry_points.h"
#include "libs/comkit/server.h"

#include "MultiBtnCtrl.h"

#include <array>

namespace {

const std::array<comkit::ServedClass, 1> kClasses{{
    {CLSID_BtnCob, L"MultiBtnCtrl.BtnCob", L"Veltrane multi-style button", &orbrin::BtnCob::CreateInstance},
}};

const comkit::TypeLibraryVersion kTypeLibrary{LIBID_MultiBtnCtrl, 1, 0};

}  // namespace

COMKIT_DLL_ENTRY_POINTS(kClasses, kTypeLibrary)
