// The COM class cImageList: one platform image list of icons, either the
// object's own (made at a chosen icon size) or the shell's system image list,
// which is borrowed from the whole process.
//
// A borrowed system list is never emptied or destroyed: closing, unloading
// or releasing the object only drops it, since the shell and every other
// user in the process share it. A second InitImageList releases the own list
// it replaces, so re-initialising never leaks a list.
#pragma once

#include "libs/comkit/dual_object.h"

#include "CommonFuncs.h"

#include <commctrl.h>

namespace veltrane::common {

class ImageListObject final : public comkit::DualObject<_cImageList> {
public:
    static constexpr LONG kDefaultIconSize = 32;
    static constexpr LONG kMinIconSize = 16;
    static constexpr LONG kMaxIconSize = 256;

    ImageListObject() = default;
    ~ImageListObject() override;

    HRESULT STDMETHODCALLTYPE get_Handle(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_ImageCount(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_ImageCount(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_IconSize(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_IconType(IC_SIZE_STRUCT* value) override;
    HRESULT STDMETHODCALLTYPE get_IsSystemImageList(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE get_SysImageIndex(BSTR rsFilePath, LONG* value) override;
    HRESULT STDMETHODCALLTYPE InitImageList(IC_SIZE_STRUCT rsIconType, VARIANT* rsIconSize,
                                            VARIANT_BOOL rsSystemImageList) override;
    HRESULT STDMETHODCALLTYPE CloseImageList() override;
    HRESULT STDMETHODCALLTYPE UnloadImageList() override;
    HRESULT STDMETHODCALLTYPE AddIcon(LONG rsIconHandle) override;
    HRESULT STDMETHODCALLTYPE ReplaceIcon(LONG rsIconHandle, LONG rsIconIndex) override;
    HRESULT STDMETHODCALLTYPE AddIconFromFile(BSTR rsFilePath) override;
    HRESULT STDMETHODCALLTYPE AddIconFromResource(VARIANT rsResID) override;
    HRESULT STDMETHODCALLTYPE AddIconFromResourceEx(VARIANT rsResID, LONG CX, LONG CY) override;

    HIMAGELIST List() const { return list_; }

private:
    // The list the icon members may change: an own one, never the system's.
    HIMAGELIST OwnList() const { return systemList_ ? nullptr : list_; }
    // Destroys an own list, drops a borrowed one.
    void DropList();
    void AddResourceIcon(const VARIANT& id, int width, int height);

    HIMAGELIST list_ = nullptr;
    bool systemList_ = false;
    IC_SIZE_STRUCT iconType_ = static_cast<IC_SIZE_STRUCT>(0);
    LONG iconSize_ = 0;
};

}  // namespace veltrane::common
