#include "libs/comkit/dual_object.h"

#include <oleauto.h>

namespace comkit {

ComPtr<ITypeInfo> LoadTypeInfo(REFIID iid) {
    // LoadTypeLibEx on the module path reads its embedded TYPELIB resource 1;
    // REGKIND_NONE: loading must never touch the registry.
    ComPtr<ITypeLib> library;
    if (FAILED(LoadTypeLibEx(ThisModulePath().c_str(), REGKIND_NONE, library.Put()))) return {};
    ComPtr<ITypeInfo> info;
    if (FAILED(library->GetTypeInfoOfGuid(iid, info.Put()))) return {};
    return info;
}

}  // namespace comkit
