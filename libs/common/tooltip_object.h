// The COM class TooltipObject: one common-controls tooltip window serving
// one owner window, with the owner as its only tool. Settings are kept in
// the object and forwarded to the window where the platform allows it;
// text goes to the platform in the ANSI code page.
#pragma once

#include "libs/comkit/dual_object.h"

#include "CommonFuncs.h"

#include <windows.h>
#include <commctrl.h>

#include <string>

namespace veltrane::common {

class TooltipObject final : public comkit::DualObject<_TooltipObject> {
public:
    TooltipObject();
    ~TooltipObject() override;

    HRESULT STDMETHODCALLTYPE put_IsShown(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_IsShown(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE Show() override;
    HRESULT STDMETHODCALLTYPE Hide() override;
    HRESULT STDMETHODCALLTYPE get_hwnd(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_MaxTipWidth(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_MaxTipWidth(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_TopLeftCorner(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_TopLeftCorner(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_Style(ttStyleEnum value) override;
    HRESULT STDMETHODCALLTYPE get_Style(ttStyleEnum* value) override;
    HRESULT STDMETHODCALLTYPE put_Centered(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_Centered(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE SetFontToWindow(LONG winHwnd) override;
    HRESULT STDMETHODCALLTYPE Create(LONG ParentHwnd, VARIANT_BOOL IsTrackable, VARIANT_BOOL* result) override;
    HRESULT STDMETHODCALLTYPE put_Icon(ttIconType value) override;
    HRESULT STDMETHODCALLTYPE get_Icon(ttIconType* value) override;
    HRESULT STDMETHODCALLTYPE put_ForeColor(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_ForeColor(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_Title(BSTR value) override;
    HRESULT STDMETHODCALLTYPE get_Title(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_BackColor(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_BackColor(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_TipText(BSTR value) override;
    HRESULT STDMETHODCALLTYPE get_TipText(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE Destroy() override;
    HRESULT STDMETHODCALLTYPE get_VisibleTime(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_VisibleTime(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_DelayTime(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_DelayTime(LONG value) override;

private:
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const;
    // Only with a title, an icon and a window: a title without icon set
    // after Create waits for the next Create.
    void SendTitleAfterChange();
    void SendTitle();

    std::wstring title_;
    std::string titleAnsi_;
    ttIconType icon_ = TTNoIcon;
    LONG foreColor_ = 0;
    LONG backColor_ = 0;
    std::wstring tipText_;
    std::string tipTextAnsi_;  // the tool record's text points here
    ttStyleEnum style_ = TTStandard;
    bool centered_ = false;
    LONG visibleTime_ = 5000;
    LONG delayTime_ = 200;
    LONG topLeftCorner_ = 0;
    LONG maxTipWidth_ = 0;
    bool shown_ = false;
    HWND window_ = nullptr;
    HWND owner_ = nullptr;
    TOOLINFOA tool_{};
};

}  // namespace veltrane::common
