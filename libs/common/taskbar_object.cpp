/*
 * Drives taskbar buttons through one COM pointer that the constructor obtains, which needs COM
 * initialised on the thread. Each member takes the pointer from List(), calls it when it is there,
 * and hands the status to Answer. Status codes therefore travel in the out parameter, while the
 * member's own HRESULT reports only whether that parameter was usable.
 */
#include "libs/common/taskbar_object.h"

namespace veltrane::common {
namespace {

HWND WindowOf(LONG value) { return reinterpret_cast<HWND>(static_cast<LONG_PTR>(value)); }

// The 32-bit argument as the low half of a 64-bit value, 0 as the high half.
ULONGLONG Unsigned64(LONG value) { return static_cast<ULONGLONG>(static_cast<ULONG>(value)); }

}  // namespace

TaskBarObject::TaskBarObject() {
    CLSID clsid{};
    IID iid{};
    // creation_ carries the chain: each step runs only if the one before succeeded, so it ends up
    // holding the first failure.
    creation_ = CLSIDFromString(kTaskbarListClass, &clsid);
    if (SUCCEEDED(creation_)) creation_ = IIDFromString(kTaskbarList3Interface, &iid);
    if (SUCCEEDED(creation_))
        creation_ = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, list_.PutVoid());
    if (SUCCEEDED(creation_)) creation_ = list_->HrInit();
    // Dropping the pointer here keeps the rule that a non-null list_ has been initialised.
    if (FAILED(creation_)) list_.Reset();
}

TaskBarObject::~TaskBarObject() {
    LONG ignored = 0;
    if (!unloaded_) (void)UnloadTaskBarObject(&ignored);
}

// A failure such as E_FAIL reaches the caller as the number -2147467259 with S_OK as the call's
// result. The status argument is evaluated first, so a null result gives E_POINTER after the
// taskbar call was made.
HRESULT TaskBarObject::Answer(LONG* result, HRESULT status) {
    if (!result) return E_POINTER;
    *result = static_cast<LONG>(status);
    return S_OK;
}

HRESULT TaskBarObject::UnloadTaskBarObject(LONG* result) {
    // Unloading takes effect before the result pointer is checked, so it also works with a null
    // one.
    unloaded_ = true;
    list_.Reset();
    return Answer(result, S_OK);
}

HRESULT TaskBarObject::SetProgressState(LONG rsHWND, TASKBAR_PROGRESS_ENUM tbpFlags, LONG* result) {
    ITaskbarList3* list = List();
    return Answer(result, list ? list->SetProgressState(WindowOf(rsHWND), static_cast<TBPFLAG>(tbpFlags)) : S_OK);
}

HRESULT TaskBarObject::SetProgressValue(LONG rsHWND, LONG ullCompleted, LONG ullTotal, LONG* result) {
    ITaskbarList3* list = List();
    return Answer(result, list ? list->SetProgressValue(WindowOf(rsHWND), Unsigned64(ullCompleted),
                                                        Unsigned64(ullTotal))
                               : S_OK);
}

HRESULT TaskBarObject::SetOverlayIcon(LONG rsHWND, LONG hIcon, VARIANT* pszDescription, LONG* result) {
    ITaskbarList3* list = List();
    if (!list) return Answer(result, S_OK);
    // An optional text by reference, or by value; absent or not text: empty.
    const wchar_t* description = L"";
    if (pszDescription) {
        // A null BSTR is a valid empty string in COM, so the pointers are tested before
        // description is replaced.
        if (V_VT(pszDescription) == VT_BSTR && V_BSTR(pszDescription)) description = V_BSTR(pszDescription);
        if (V_VT(pszDescription) == (VT_BSTR | VT_BYREF) && V_BSTRREF(pszDescription) && *V_BSTRREF(pszDescription))
            description = *V_BSTRREF(pszDescription);
    }
    // An icon handle of 0 removes the overlay.
    return Answer(result, list->SetOverlayIcon(WindowOf(rsHWND),
                                               reinterpret_cast<HICON>(static_cast<LONG_PTR>(hIcon)), description));
}

HRESULT TaskBarObject::SetThumbnailClip(LONG rsHWND, LONG Left, LONG Top, LONG Right, LONG Bottom, LONG* result) {
    ITaskbarList3* list = List();
    RECT clip{Left, Top, Right, Bottom};
    return Answer(result, list ? list->SetThumbnailClip(WindowOf(rsHWND), &clip) : S_OK);
}

HRESULT TaskBarObject::SetThumbnailTooltip(LONG rsHWND, BSTR* pszTip, LONG* result) {
    ITaskbarList3* list = List();
    const wchar_t* tip = pszTip && *pszTip ? *pszTip : L"";
    return Answer(result, list ? list->SetThumbnailTooltip(WindowOf(rsHWND), tip) : S_OK);
}

}  // namespace veltrane::common
