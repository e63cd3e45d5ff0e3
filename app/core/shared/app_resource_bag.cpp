/*
 * Creates the picture store on first request and fetches pictures from it by number until
 * ReleaseAppResourceBag drops it.
 */
#include "app/core/shared/app_resource_bag.h"

#include "ResMgr.h"

namespace veltrane::app {
namespace {

comkit::ComPtr<_ResourceBag>& Store() {
    static comkit::ComPtr<_ResourceBag> store;
    return store;
}

}  // namespace

HRESULT GetAppPicture(LONG id, comkit::ComPtr<IUnknown>& picture) {
    picture.Reset();
    comkit::ComPtr<_ResourceBag>& store = Store();
    if (!store) {
        if (HRESULT made = CoCreateInstance(CLSID_ResourceBag, nullptr, CLSCTX_INPROC_SERVER, IID__ResourceBag,
                                            store.PutVoid());
            FAILED(made))
            return made;
    }
    HRESULT got = store->GetResource(&id, picture.Put());
    // A success code with no picture becomes a failure, so callers that get success can use the
    // pointer without a null test.
    if (SUCCEEDED(got) && !picture) return HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND);  // no picture of that id
    return got;
}

void ReleaseAppResourceBag() { Store().Reset(); }

}  // namespace veltrane::app
