// Entry points of Pallisk.dll. Each drawn control has one row in kClasses.
#include "libs/comkit/dll_entry_points.h"
#include "libs/comkit/server.h"
#include "libs/controls/check_controls.h"
#include "libs/controls/container_control.h"
#include "libs/controls/control_box.h"
#include "libs/controls/framed_text.h"
#include "libs/controls/picture_tiles.h"
#include "libs/controls/std_button.h"
#include "libs/controls/std_control_button.h"
#include "libs/controls/std_hscroll.h"
#include "libs/controls/std_progess_bar.h"
#include "libs/controls/std_vscroll.h"

#include "CControls.h"

#include <array>

namespace {

namespace c = veltrane::controls;

// Each row ties a class id to its ProgID, a readable description and the function that creates the
// object. The row count is part of the type: adding a row without raising 13 fails to compile,
// while removing one without lowering it still compiles and leaves an empty last entry.
const std::array<comkit::ServedClass, 13> kClasses{{
    {CLSID_StdButton, L"CControls.StdButton", L"Veltrane drawn push button", &c::StdButton::CreateInstance},
    {CLSID_StdControlButton, L"CControls.StdControlButton", L"Veltrane caption button",
     &c::StdControlButton::CreateInstance},
    {CLSID_ControlBox, L"CControls.ControlBox", L"Veltrane caption-bar box", &c::ControlBox::CreateInstance},
    {CLSID_StdProgessBar, L"CControls.StdProgessBar", L"Veltrane level bar", &c::StdProgessBar::CreateInstance},
    {CLSID_StdHScroll, L"CControls.StdHScroll", L"Veltrane horizontal level box", &c::StdHScroll::CreateInstance},
    {CLSID_StdText, L"CControls.StdText", L"Veltrane framed text box", &c::StdText::CreateInstance},
    {CLSID_StdMultilineText, L"CControls.StdMultilineText", L"Veltrane framed text box of several lines",
     &c::StdMultilineText::CreateInstance},
    {CLSID_StdVScroll, L"CControls.StdVScroll", L"Veltrane vertical scroll bar", &c::StdVScroll::CreateInstance},
    {CLSID_StdCheckBox, L"CControls.StdCheckBox", L"Veltrane drawn check box", &c::StdCheckBox::CreateInstance},
    {CLSID_RadioButton, L"CControls.RadioButton", L"Veltrane drawn switch", &c::RadioButton::CreateInstance},
    {CLSID_StdBoxCtrl, L"CControls.StdBoxCtrl", L"Veltrane picture tile", &c::StdBoxCtrl::CreateInstance},
    {CLSID_StdOptCtrl, L"CControls.StdOptCtrl", L"Veltrane flat picture button", &c::StdOptCtrl::CreateInstance},
    {CLSID_ContainerControl, L"CControls.ContainerControl", L"Veltrane container page",
     &c::ContainerControl::CreateInstance},
}};

// Type libraries are registered and found by id together with a major and a minor number, so 1 and
// 0 have to agree with the version of the library that carries this id.
const comkit::TypeLibraryVersion kTypeLibrary{LIBID_CControls, 1, 0};

}  // namespace

// The macro takes both constants by name. They have internal linkage, so this line has to stay in
// the same source file and below them.
COMKIT_DLL_ENTRY_POINTS(kClasses, kTypeLibrary)
