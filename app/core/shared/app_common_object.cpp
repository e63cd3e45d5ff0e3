/*
 * Creates the Common object on first request, keeps it in a function-level static and hands out
 * further references until ReleaseAppComObjects drops it.
 */
#include "app/core/shared/app_common_object.h"

#include "app/core/shared/app_resource_bag.h"
#include "libs/comkit/bstr.h"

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
        // A failed creation leaves the shared pointer empty, so the next call tries again.
        if (HRESULT made = CoCreateInstance(CLSID_Common, nullptr, CLSCTX_INPROC_SERVER, IID__Common, shared.PutVoid());
            FAILED(made))
            return made;
    }
    common = shared;
    return S_OK;
}

HRESULT BrowseForFolder(HWND owner, const std::wstring& caption, std::wstring& folder) {
    folder.clear();
    comkit::ComPtr<_Common> common;
    if (const HRESULT made = GetAppCommon(common); FAILED(made)) return made;
    BSTR answer = nullptr;
    const HRESULT asked = common->FolderBrowse(static_cast<LONG>(reinterpret_cast<INT_PTR>(owner)),
                                               comkit::Bstr(caption).Get(), VARIANT_FALSE, VARIANT_FALSE, &answer);
    // The returned string belongs to this function: it is copied before being freed, and
    // SysFreeString accepts null when no answer came back.
    folder = comkit::Bstr::ToString(answer);
    SysFreeString(answer);
    return asked;
}

void ReleaseAppComObjects() {
    Shared().Reset();
    ReleaseAppResourceBag();
}

}  // namespace veltrane::app
