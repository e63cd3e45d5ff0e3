// The COM class cListView: takes over one platform list view, gives it the
// small and large lists of two cImageList objects, sets item icons, inserts
// items, and offers every message of the list view to its owner (MsgLoop)
// before passing it on.
//
// The list view is always driven with the ANSI forms of the messages. The
// attached lists stay the image-list objects' own: the list view gets the
// LVS_SHAREIMAGELISTS style, so it never destroys them.
#pragma once

#include "libs/comkit/dual_object.h"
#include "libs/comkit/event_source.h"
#include "libs/comkit/window_subclass.h"

#include "CommonFuncs.h"

namespace veltrane::common {

class ListViewObject final : public comkit::DualObject<_cListView, comkit::EventSource> {
public:
    static constexpr DISPID kMsgLoopEvent = 1;

    ListViewObject();
    ~ListViewObject() override;

    HRESULT STDMETHODCALLTYPE get_cLargeIcons(_cImageList** value) override;
    HRESULT STDMETHODCALLTYPE putref_cLargeIcons(_cImageList* value) override;
    HRESULT STDMETHODCALLTYPE get_cSmallIcons(_cImageList** value) override;
    HRESULT STDMETHODCALLTYPE putref_cSmallIcons(_cImageList* value) override;
    HRESULT STDMETHODCALLTYPE SubClassListView(LONG rsLVWHandle, VARIANT_BOOL rsANSI) override;
    HRESULT STDMETHODCALLTYPE UnsubClassListView() override;
    HRESULT STDMETHODCALLTYPE SetLVImageLists(VARIANT_BOOL rsANSI) override;
    HRESULT STDMETHODCALLTYPE SetAutoRedraw(VARIANT_BOOL rsRedraw, VARIANT_BOOL rsANSI) override;
    HRESULT STDMETHODCALLTYPE ClearListView(VARIANT_BOOL rsANSI) override;
    HRESULT STDMETHODCALLTYPE SetListIcon(LONG rsIndex, LONG rsImageIndex, VARIANT_BOOL rsANSI) override;
    HRESULT STDMETHODCALLTYPE InsetListItem(LONG rsIndex, BSTR rsText, LONG rsImageIndex, VARIANT_BOOL rsANSI) override;

private:
    HWND Attached() const { return subclass_.window(); }
    // Offers a message to the owner: the answer when the owner skipped it,
    // else the list view's own answer to the message as the owner left it.
    LRESULT OfferMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    comkit::ComPtr<_cImageList> largeIcons_;
    comkit::ComPtr<_cImageList> smallIcons_;
    comkit::WindowSubclass subclass_;
};

}  // namespace veltrane::common
