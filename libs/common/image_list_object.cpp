/*
 * Holds one HIMAGELIST, either created here or borrowed from the shell, and fills an own one with
 * icons from handles, files or module resources. InitImageList decides which kind is held; until
 * it has run, list_ is null and the icon members do nothing. Members that change the list go
 * through OwnList(), which is null for a borrowed list, so on the shell's list they succeed
 * without effect. get_SysImageIndex works the other way round and needs the borrowed list.
 */
#include "libs/common/image_list_object.h"

#include "libs/comkit/bstr.h"

#include <shellapi.h>

#include <algorithm>
#include <string>

namespace veltrane::common {

namespace {

// Finds the module that contains this function's own address, so resources are looked up in the
// binary this code is linked into, which need not be the host program. The unchanged-refcount flag
// means no FreeLibrary is owed.
HINSTANCE OwnModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&OwnModule), &module);
    return module;
}

// Handles cross the COM interface as 32-bit LONGs. The step through LONG_PTR sign-extends them to
// pointer width, as 64-bit Windows expects for such handles.
HICON IconOf(LONG handle) { return reinterpret_cast<HICON>(static_cast<LONG_PTR>(handle)); }

}  // namespace

ImageListObject::~ImageListObject() { DropList(); }

void ImageListObject::DropList() {
    if (list_ && !systemList_) ImageList_Destroy(list_);
    list_ = nullptr;
    systemList_ = false;
}

HRESULT ImageListObject::get_Handle(LONG* value) {
    if (!value) return E_POINTER;
    *value = static_cast<LONG>(reinterpret_cast<LONG_PTR>(list_));
    return S_OK;
}

HRESULT ImageListObject::get_ImageCount(LONG* value) {
    // Read through OwnList(), so a borrowed system list reports 0, not its real count.
    if (!value) return E_POINTER;
    *value = OwnList() ? ImageList_GetImageCount(OwnList()) : 0;
    return S_OK;
}

HRESULT ImageListObject::put_ImageCount(LONG value) {
    // Raising the count makes room without drawing anything: going from 3 to 5 leaves entries 3
    // and 4 to be filled with ReplaceIcon. Lowering it cuts images off the end.
    if (OwnList() && value >= 0) ImageList_SetImageCount(OwnList(), static_cast<UINT>(value));
    return S_OK;
}

HRESULT ImageListObject::get_IconSize(LONG* value) {
    if (!value) return E_POINTER;
    *value = iconSize_;
    return S_OK;
}

HRESULT ImageListObject::get_IconType(IC_SIZE_STRUCT* value) {
    if (!value) return E_POINTER;
    *value = iconType_;
    return S_OK;
}

HRESULT ImageListObject::get_IsSystemImageList(VARIANT_BOOL* value) {
    if (!value) return E_POINTER;
    *value = comkit::ToVariantBool(systemList_);
    return S_OK;
}

HRESULT ImageListObject::get_SysImageIndex(BSTR rsFilePath, LONG* value) {
    if (!value) return E_POINTER;
    *value = -1;
    if (!systemList_ || !list_) return S_OK;
    UINT flags = SHGFI_SYSICONINDEX | SHGFI_EXETYPE | SHGFI_TYPENAME | SHGFI_DISPLAYNAME | SHGFI_SHELLICONSIZE;
    if (iconType_ == SMALL_ICON_SET) flags |= SHGFI_SMALLICON;
    // With the type flags the answer is the file's type, not success, so
    // the record says which icon the file has; a record the shell did not
    // fill keeps -1.
    SHFILEINFOW info{};
    info.iIcon = -1;
    const std::wstring path = comkit::Bstr::ToString(rsFilePath);
    SHGetFileInfoW(path.c_str(), 0, &info, sizeof(info), flags);
    *value = info.iIcon;
    return S_OK;
}

// The size is read and converted before the old list is dropped, so an argument that cannot become
// a number returns its error with the object unchanged. Sizes are clamped: 8 becomes 16 and 300
// becomes 256.
HRESULT ImageListObject::InitImageList(IC_SIZE_STRUCT rsIconType, VARIANT* rsIconSize, VARIANT_BOOL rsSystemImageList) {
    LONG size = kDefaultIconSize;
    // An omitted optional argument arrives as VT_ERROR with this code; it counts as not given and
    // the default size is used.
    const bool given = rsIconSize && !(rsIconSize->vt == VT_ERROR && rsIconSize->scode == DISP_E_PARAMNOTFOUND);
    if (given) {
        VARIANT number;
        VariantInit(&number);
        if (HRESULT read = VariantChangeType(&number, rsIconSize, 0, VT_I4); FAILED(read)) return read;
        size = number.lVal;
    }
    size = std::clamp(size, kMinIconSize, kMaxIconSize);
    if (given) {
        // The caller's variable gets the size the list really has.
        if (rsIconSize->vt == (VT_I4 | VT_BYREF)) *rsIconSize->plVal = size;
        else if (rsIconSize->vt == (VT_I2 | VT_BYREF)) *rsIconSize->piVal = static_cast<SHORT>(size);
        else if (rsIconSize->vt == (VT_VARIANT | VT_BYREF)) {
            // Frees whatever the caller's inner variant held, such as a string, before its type
            // and value are overwritten.
            VariantClear(rsIconSize->pvarVal);
            rsIconSize->pvarVal->vt = VT_I4;
            rsIconSize->pvarVal->lVal = size;
        }
    }
    // The list this object held goes first: an own one is destroyed, the
    // shared system list only dropped.
    DropList();
    if (rsSystemImageList != VARIANT_FALSE) {
        UINT flags = SHGFI_SYSICONINDEX;
        if (rsIconType == SMALL_ICON_SET) flags |= SHGFI_SMALLICON;
        SHFILEINFOW info{};
        // With SHGFI_SYSICONINDEX the return value is the system image list itself; the index
        // written to info is not used. The small-icon flag picks the list, and size plays no part
        // in the choice.
        list_ = reinterpret_cast<HIMAGELIST>(SHGetFileInfoW(L"C:\\", 0, &info, sizeof(info), flags));
        systemList_ = list_ != nullptr;
    } else {
        list_ = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 1, 1);
    }
    iconSize_ = size;
    iconType_ = rsIconType;
    return S_OK;
}

HRESULT ImageListObject::CloseImageList() {
    // Empties an own list but keeps it, so icons can be added again without InitImageList.
    // UnloadImageList lets go of the list itself.
    if (OwnList()) ImageList_SetImageCount(OwnList(), 0);
    return S_OK;
}

HRESULT ImageListObject::UnloadImageList() {
    DropList();
    return S_OK;
}

HRESULT ImageListObject::AddIcon(LONG rsIconHandle) {
    if (OwnList() && rsIconHandle) ImageList_AddIcon(OwnList(), IconOf(rsIconHandle));
    return S_OK;
}

HRESULT ImageListObject::ReplaceIcon(LONG rsIconHandle, LONG rsIconIndex) {
    // ImageList_ReplaceIcon appends when the index is -1.
    if (OwnList() && rsIconHandle) ImageList_ReplaceIcon(OwnList(), rsIconIndex, IconOf(rsIconHandle));
    return S_OK;
}

HRESULT ImageListObject::AddIconFromFile(BSTR rsFilePath) {
    if (!OwnList()) return S_OK;
    SHFILEINFOW info{};
    const std::wstring path = comkit::Bstr::ToString(rsFilePath);
    const UINT flags = SHGFI_ICON | (iconType_ == SMALL_ICON_SET ? SHGFI_SMALLICON : 0);
    if (SHGetFileInfoW(path.c_str(), 0, &info, sizeof(info), flags) && info.hIcon) {
        ImageList_AddIcon(OwnList(), info.hIcon);  // the list keeps its own copy
        DestroyIcon(info.hIcon);
    }
    return S_OK;
}

// Shared by both resource members. The identifier is converted to text and looked up as a resource
// name; one that cannot become text is ignored.
void ImageListObject::AddResourceIcon(const VARIANT& id, int width, int height) {
    if (!OwnList()) return;
    VARIANT name;
    VariantInit(&name);
    if (FAILED(VariantChangeType(&name, const_cast<VARIANT*>(&id), 0, VT_BSTR))) return;
    const std::wstring text = comkit::Bstr::ToString(name.bstrVal);
    // The text has been copied by now, so the converted BSTR can be freed.
    VariantClear(&name);
    // A shared icon stays with the platform: it is not destroyed here.
    HANDLE icon = LoadImageW(OwnModule(), text.c_str(), IMAGE_ICON, width, height, LR_SHARED);
    if (icon) ImageList_AddIcon(OwnList(), static_cast<HICON>(icon));
}

HRESULT ImageListObject::AddIconFromResource(VARIANT rsResID) {
    // Each type other than LARGE_ICON_SET takes the small-icon metrics.
    const bool large = iconType_ == LARGE_ICON_SET;
    AddResourceIcon(rsResID, GetSystemMetrics(large ? SM_CXICON : SM_CXSMICON),
                    GetSystemMetrics(large ? SM_CYICON : SM_CYSMICON));
    return S_OK;
}

HRESULT ImageListObject::AddIconFromResourceEx(VARIANT rsResID, LONG CX, LONG CY) {
    AddResourceIcon(rsResID, CX, CY);
    return S_OK;
}

}  // namespace veltrane::common
