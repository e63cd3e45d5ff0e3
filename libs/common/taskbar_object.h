// The COM class TaskBarObject: the progress bar, overlay icon, thumbnail
// clip and thumbnail tooltip of a window's taskbar button, each member
// forwarded to one method of the platform's taskbar list (ITaskbarList3)
// with its status code returned unchanged. The list is created and
// initialised (HrInit, which the platform asks for before use) once at
// construction; after UnloadTaskBarObject, or when the list could not be
// made, every member answers 0 and touches nothing.
#pragma once

#include "libs/comkit/dual_object.h"

#include "CommonFuncs.h"

#include <shobjidl.h>

namespace veltrane::common {

class TaskBarObject final : public comkit::DualObject<_TaskBarObject> {
public:
    // The platform's taskbar list and its interface, as text.
    static constexpr wchar_t kTaskbarListClass[] = L"{56FDF344-FD6D-11d0-958A-006097C9A090}";
    static constexpr wchar_t kTaskbarList3Interface[] = L"{EA1AFB91-9E28-4B86-90E9-9E9F8A5EEFAF}";

    TaskBarObject();
    ~TaskBarObject() override;

    HRESULT STDMETHODCALLTYPE UnloadTaskBarObject(LONG* result) override;
    HRESULT STDMETHODCALLTYPE SetProgressState(LONG rsHWND, TASKBAR_PROGRESS_ENUM tbpFlags, LONG* result) override;
    HRESULT STDMETHODCALLTYPE SetProgressValue(LONG rsHWND, LONG ullCompleted, LONG ullTotal, LONG* result) override;
    HRESULT STDMETHODCALLTYPE SetOverlayIcon(LONG rsHWND, LONG hIcon, VARIANT* pszDescription, LONG* result) override;
    HRESULT STDMETHODCALLTYPE SetThumbnailClip(LONG rsHWND, LONG Left, LONG Top, LONG Right, LONG Bottom,
                                               LONG* result) override;
    HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(LONG rsHWND, BSTR* pszTip, LONG* result) override;

    // What creating and initialising the list answered (for diagnosis).
    HRESULT Creation() const { return creation_; }

private:
    // The list while it may be called; nothing after unloading.
    ITaskbarList3* List() const { return unloaded_ ? nullptr : list_.Get(); }
    static HRESULT Answer(LONG* result, HRESULT status);

    comkit::ComPtr<ITaskbarList3> list_;
    HRESULT creation_ = E_FAIL;
    bool unloaded_ = false;
};

}  // namespace veltrane::common
