// Entry points of Common.dll. Each class of the library has one row in
// kClasses; the type library is the one embedded from CommonFuncs.idl.
#include "libs/comkit/dll_entry_points.h"
#include "libs/comkit/server.h"
#include "libs/common/common_object.h"
#include "libs/common/elem_move_effect.h"
#include "libs/common/image_list_object.h"
#include "libs/common/list_view_object.h"
#include "libs/common/taskbar_object.h"
#include "libs/common/timer_object.h"
#include "libs/common/tooltip_object.h"

#include "CommonFuncs.h"

#include <array>

namespace {

// The length is spelled out, so a new class needs both a row and a higher count; an eighth row
// under a count of 7 does not compile. Rows refer to their CLSID by reference, which is why they
// name the global constants and not temporaries.
const std::array<comkit::ServedClass, 7> kClasses{{
    {CLSID_Common, L"CommonFuncs.Common", L"Veltrane shared functions", &comkit::CreateInstance<veltrane::common::CommonObject>},
    {CLSID_TimerClass, L"CommonFuncs.TimerClass", L"Veltrane window-less timer",
     &comkit::CreateInstance<veltrane::common::TimerObject>},
    {CLSID_TooltipObject, L"CommonFuncs.TooltipObject", L"Veltrane tooltip",
     &comkit::CreateInstance<veltrane::common::TooltipObject>},
    {CLSID_ElemMoveEffect, L"CommonFuncs.ElemMoveEffect", L"Veltrane movement effects",
     &comkit::CreateInstance<veltrane::common::ElemMoveEffect>},
    {CLSID_TaskBarObject, L"CommonFuncs.TaskBarObject", L"Veltrane taskbar button",
     &comkit::CreateInstance<veltrane::common::TaskBarObject>},
    {CLSID_cImageList, L"CommonFuncs.cImageList", L"Veltrane image list",
     &comkit::CreateInstance<veltrane::common::ImageListObject>},
    {CLSID_cListView, L"CommonFuncs.cListView", L"Veltrane list view hook",
     &comkit::CreateInstance<veltrane::common::ListViewObject>},
}};

// Version 1.0. Registering and unregistering receive this same value, so removal targets the
// version that was registered.
const comkit::TypeLibraryVersion kTypeLibrary{LIBID_CommonFuncs, 1, 0};

}  // namespace

// Stands outside the unnamed namespace, since names in there have internal linkage and could not
// serve as exports.
COMKIT_DLL_ENTRY_POINTS(kClasses, kTypeLibrary)
