#include "app/core/shared/app_common_object.h"

#include "app/core/shared/app_resource_bag.h"

namespace veltrane::app {
namespace {

comkit::ComPtr<_Common>& Shared() {
    static comkit::ComPtr<_Common> common;
    return common;
}

}  // namespace

HRESULT GetAppCommon(comkit::ComPtr<_Common>& common) {
    common.Reset();
    comkit::ComPtr<_Common>& shared = Shared();
    if (!shared) {
        if (HRESULT made = CoCreateInstance(CLSID_Common, nullptr, CLSCTX_INPROC_SERVER, IID__Common, shared.PutVoid());
            FAILED(made))
            return made;
    }
    common = shared;
    return S_OK;
}

void ReleaseAppComObjects() {
    Shared().Reset();
    ReleaseAppResourceBag();
}

}  // namespace veltrane::app
