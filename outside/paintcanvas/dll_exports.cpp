// Entry points of Graph.dll: one class, PaintCanvas.
#include "libs/comkit/dll_entry_points.h"
#include "libs/comkit/server.h"
#include "outside/paintcanvas/paint_canvas.h"

#include "Graph.h"

#include <array>

namespace {

// The row ties the class id to its program id, description and creating function. Another class
// needs its own row and a larger array count.
const std::array<comkit::ServedClass, 1> kClasses{{
    {CLSID_PaintCanvas, L"Graph.PaintCanvas", L"Veltrane drawing canvas",
     &comkit::CreateInstance<veltrane::paint::PaintCanvas>},
}};

const comkit::TypeLibraryVersion kTypeLibrary{LIBID_Graph, 1, 0};

}  // namespace

COMKIT_DLL_ENTRY_POINTS(kClasses, kTypeLibrary)
