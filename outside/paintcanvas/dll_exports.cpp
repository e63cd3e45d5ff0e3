// Entry points of Graph.dll: one class, PaintCanvas.
#include "libs/comkit/server.h"
#include "outside/paintcanvas/paint_canvas.h"

#include "Graph.h"

#include <array>

namespace {

const std::array<comkit::ServedClass, 1> kClasses{{
    {CLSID_PaintCanvas, L"Graph.PaintCanvas", L"Veltrane drawing canvas",
     &comkit::CreateInstance<veltrane::paint::PaintCanvas>},
}};

const comkit::TypeLibraryVersion kTypeLibrary{LIBID_Graph, 1, 0};

}  // namespace

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    return comkit::GetClassObject(kClasses, clsid, iid, out);
}

STDAPI DllCanUnloadNow() { return comkit::CanUnloadNow(); }

STDAPI DllRegisterServer() { return comkit::RegisterServer(kClasses, kTypeLibrary); }

STDAPI DllUnregisterServer() { return comkit::UnregisterServer(kClasses, kTypeLibrary); }
