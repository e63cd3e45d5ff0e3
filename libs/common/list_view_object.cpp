/*
 * Ties one list view window to two image-list objects and passes its messages through an event
 * first. SubClassListView sets the styles, installs the hook, hands over the image lists and turns
 * redrawing on; from then on messages arrive in OfferMessage. The other members that act on the
 * window send to Attached() and succeed without effect when there is none. Replacing an image-list
 * object changes only the stored reference, so the window learns of it at the next SetLVImageLists
 * or SubClassListView.
 */
#include "libs/common/list_view_object.h"

#include "libs/comkit/bstr.h"
#include "libs/comkit/late_binding.h"
#include "libs/common/image_list_object.h"

#include <commctrl.h>

#include <string>

namespace veltrane::common {

namespace {

// Gives null for a missing object, a failed call or an object without a list. SetLVImageLists then
// skips that message, and the window keeps the list it had.
HIMAGELIST HandleOf(_cImageList* list) {
    LONG handle = 0;
    if (!list || FAILED(list->get_Handle(&handle))) return nullptr;
    return reinterpret_cast<HIMAGELIST>(static_cast<LONG_PTR>(handle));
}

// Converts in two passes: the first call measures the bytes, the second fills the buffer. The
// length comes from the BSTR itself, so a null and an empty BSTR both give an empty string.
std::string Ansi(BSTR text) {
    const int length = text ? static_cast<int>(SysStringLen(text)) : 0;
    if (length == 0) return {};
    const int size = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

comkit::ComPtr<_cImageList> NewImageList() {
    return comkit::ComPtr<_cImageList>(comkit::MakeObject<ImageListObject>().Get());
}

}  // namespace

ListViewObject::ListViewObject() : largeIcons_(NewImageList()), smallIcons_(NewImageList()) {
    DeclareEventInterface(DIID___cListView);
}

ListViewObject::~ListViewObject() {
    // The previous procedure is back in place before the lists go.
    subclass_.Detach();
}

HRESULT ListViewObject::get_cLargeIcons(_cImageList** value) {
    if (!value) return E_POINTER;
    *value = largeIcons_.Get();
    // The caller receives a reference of its own and must release it.
    if (*value) (*value)->AddRef();
    return S_OK;
}

HRESULT ListViewObject::putref_cLargeIcons(_cImageList* value) {
    largeIcons_ = comkit::ComPtr<_cImageList>(value);
    return S_OK;
}

HRESULT ListViewObject::get_cSmallIcons(_cImageList** value) {
    if (!value) return E_POINTER;
    *value = smallIcons_.Get();
    if (*value) (*value)->AddRef();
    return S_OK;
}

HRESULT ListViewObject::putref_cSmallIcons(_cImageList* value) {
    smallIcons_ = comkit::ComPtr<_cImageList>(value);
    return S_OK;
}

// The old hook is removed before the new handle is checked, so passing 0 or a dead handle simply
// detaches.
HRESULT ListViewObject::SubClassListView(LONG rsLVWHandle, VARIANT_BOOL rsANSI) {
    UnsubClassListView();
    HWND window = reinterpret_cast<HWND>(static_cast<LONG_PTR>(rsLVWHandle));
    if (!IsWindow(window)) return S_OK;
    // The list view must never destroy the lists: they belong to the
    // image-list objects.
    const LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
    if (!(style & LVS_SHAREIMAGELISTS)) SetWindowLongPtrA(window, GWL_STYLE, style | LVS_SHAREIMAGELISTS);
    const LRESULT extended = SendMessageA(window, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
    // A zero mask makes this message replace all extended styles, so the current ones are read
    // first and merged in; otherwise styles set by the owner would be lost.
    SendMessageA(window, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, extended | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
    // Attach replaces an earlier link, so a second call leaves one hook.
    subclass_.Attach(window, [this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        // The lambda holds a bare this pointer, so the hook must not outlive the object; the
        // destructor detaches it for that reason.
        return OfferMessage(hwnd, message, wParam, lParam);
    });
    SetLVImageLists(rsANSI);
    SetAutoRedraw(VARIANT_TRUE, rsANSI);
    return S_OK;
}

LRESULT ListViewObject::OfferMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A handler may release the last reference to this object.
    comkit::ComPtr<_cListView> self(this);
    LONG number = static_cast<LONG>(message);
    VARIANT_BOOL skip = VARIANT_FALSE;
    // Both values go by reference so the handler can write to them. COM stores arguments in
    // reverse, so the handler sees the message number first and the skip flag second.
    VARIANT arguments[] = {comkit::BoolRef(&skip), comkit::LongRef(&number)};  // last first
    DISPPARAMS params{arguments, nullptr, 2, 0};
    Fire(kMsgLoopEvent, params);
    if (skip != VARIANT_FALSE) return 1;
    // A changed number replaces the message, while wParam and lParam stay those of the original.
    return DefSubclassProc(window, static_cast<UINT>(number), wParam, lParam);
}

HRESULT ListViewObject::UnsubClassListView() {
    subclass_.Detach();
    return S_OK;
}

HRESULT ListViewObject::SetLVImageLists(VARIANT_BOOL) {
    if (!Attached()) return S_OK;
    if (HIMAGELIST small = HandleOf(smallIcons_.Get()))
        SendMessageA(Attached(), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(small));
    if (HIMAGELIST large = HandleOf(largeIcons_.Get()))
        SendMessageA(Attached(), LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(large));
    return S_OK;
}

HRESULT ListViewObject::SetAutoRedraw(VARIANT_BOOL rsRedraw, VARIANT_BOOL) {
    if (Attached()) SendMessageA(Attached(), WM_SETREDRAW, rsRedraw != VARIANT_FALSE, 0);
    return S_OK;
}

HRESULT ListViewObject::ClearListView(VARIANT_BOOL) {
    if (Attached()) SendMessageA(Attached(), LVM_DELETEALLITEMS, 0, 0);
    return S_OK;
}

// Rows count from 1 for the caller and from 0 for the control, so row 1 becomes item 0. The mask
// names only the image, which leaves the item's text alone.
HRESULT ListViewObject::SetListIcon(LONG rsIndex, LONG rsImageIndex, VARIANT_BOOL) {
    if (!Attached() || rsIndex < 1 || rsImageIndex < 0) return S_OK;
    LVITEMA item{};
    item.mask = LVIF_IMAGE;
    item.iItem = rsIndex - 1;
    item.iImage = rsImageIndex;
    SendMessageA(Attached(), LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    return S_OK;
}

// Uses the same 1-based rows as SetListIcon. The control appends the item when the index lies past
// the end, and copies the text during the call, so the local string may go afterwards.
HRESULT ListViewObject::InsetListItem(LONG rsIndex, BSTR rsText, LONG rsImageIndex, VARIANT_BOOL) {
    if (!Attached() || rsIndex < 1 || rsImageIndex < 0) return S_OK;
    std::string text = Ansi(rsText);
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = rsIndex - 1;
    item.pszText = text.data();
    item.cchTextMax = static_cast<int>(text.size());
    item.iImage = rsImageIndex;
    SendMessageA(Attached(), LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    return S_OK;
}

}  // namespace veltrane::common
