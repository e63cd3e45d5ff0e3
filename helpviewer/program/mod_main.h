// ModMain of the help viewer: reads the command line and shows the panel
// through its skinned host until the panel closes. A command line the viewer
// does not accept ends it at once without showing anything.
#pragma once

#include "helpviewer/program/frm_pop.h"
#include "libs/vfxform/vfx_form.h"

#include <functional>

#include <string>
#include <string_view>

namespace veltrane::quenlit {

// Shows the page the arguments name, from the program folder's "Help";
// returns when the panel has closed. False when the arguments are refused
// or the panel could not be shown. `beforeShow` sees the host and the panel
// once they are set up (a gallery watches the fade with it).
using ShowObserver = std::function<void(vfx::VFXForm& host, FrmPop& panel)>;
bool RunHelpViewer(std::wstring_view arguments, const std::wstring& programFolder, const ViewFactory& createView,
                   const std::string& documentClass, const ShowObserver& beforeShow = {});

}  // namespace veltrane::quenlit
