// The multi-style button BtnCob of Orbrin.dll: fifteen looks (drawn by
// style_painters), an optional picture beside the caption, a toggle mode,
// mouse enter and leave, focus, access keys and the default-button look.
//
// It is hosted like the drawn controls (DrawnControl: placement, site,
// surface with back buffer) but keeps its own input rules: MouseDown for the
// left button only, Click on a release strictly inside, KeyUp for the space
// bar only. Mouse enter and leave and the form's activation come through
// window subclasses of its own window and of its form's top-level window,
// which call SubclassCallback (member 1) after the window's own handling.
#pragma once

#include "libs/button/button_look.h"
#include "libs/comkit/dual_object.h"
#include "libs/comkit/event_source.h"
#include "libs/comkit/window_subclass.h"
#include "libs/controls/drawn_control.h"

#include "MultiBtnCtrl.h"

#include <optional>
#include <string>

namespace orbrin {

class BtnCob final : public comkit::DualObject<_BtnCob, veltrane::controls::DrawnControl, comkit::EventSource> {
public:
    enum Event : DISPID {
        kClick = 1, kDblClick, kMouseEnter, kMouseLeave, kMouseMove, kMouseUp, kMouseDown, kKeyDown, kKeyUp, kKeyPress
    };

    static HRESULT CreateInstance(REFIID iid, void** out) {
        return veltrane::controls::DrawnControl::CreateInstance<BtnCob>(iid, out);
    }

    BtnCob();

    // IHostedControl
    HRESULT STDMETHODCALLTYPE InitProperties() override;
    HRESULT STDMETHODCALLTYPE ReadProperties(IPropertyBag* bag) override;
    HRESULT STDMETHODCALLTYPE WriteProperties(IPropertyBag* bag) override;
    HRESULT STDMETHODCALLTYPE Destroy() override;
    HRESULT STDMETHODCALLTYPE AmbientChanged(BSTR name) override;
    HRESULT STDMETHODCALLTYPE AccessKeyPressed(SHORT keyCode) override;

    // _BtnCob
    HRESULT STDMETHODCALLTYPE SubclassCallback(VARIANT_BOOL before, VARIANT_BOOL* handled, LONG* result, LONG* window,
                                               LONG* message, LONG* wParam, LONG* lParam) override;
    HRESULT STDMETHODCALLTYPE About() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_BackColor(OLE_COLOR* value) override;
    HRESULT STDMETHODCALLTYPE put_BackColor(OLE_COLOR value) override;
    HRESULT STDMETHODCALLTYPE get_ButtonStyle(enumButtonStlyes* value) override;
    HRESULT STDMETHODCALLTYPE put_ButtonStyle(enumButtonStlyes value) override;
    HRESULT STDMETHODCALLTYPE get_Caption(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_Caption(BSTR value) override;
    HRESULT STDMETHODCALLTYPE put_AutoSize(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE put_AutoSize2(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_CaptionAlign(enumCaptionAlign* value) override;
    HRESULT STDMETHODCALLTYPE put_CaptionAlign(enumCaptionAlign value) override;
    HRESULT STDMETHODCALLTYPE get_CheckBoxMode(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE put_CheckBoxMode(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_Value(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE put_Value(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_Font(IFontDisp** value) override;
    HRESULT STDMETHODCALLTYPE putref_Font(IFontDisp* value) override;
    HRESULT STDMETHODCALLTYPE get_ForeColor(OLE_COLOR* value) override;
    HRESULT STDMETHODCALLTYPE put_ForeColor(OLE_COLOR value) override;
    HRESULT STDMETHODCALLTYPE get_hwnd(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_MaskColor(OLE_COLOR* value) override;
    HRESULT STDMETHODCALLTYPE put_MaskColor(OLE_COLOR value) override;
    HRESULT STDMETHODCALLTYPE get_MouseIcon(IPictureDisp** value) override;
    HRESULT STDMETHODCALLTYPE putref_MouseIcon(IPictureDisp* value) override;
    HRESULT STDMETHODCALLTYPE get_MousePointer(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_MousePointer(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_Picture(IPictureDisp** value) override;
    HRESULT STDMETHODCALLTYPE putref_Picture(IPictureDisp* value) override;
    HRESULT STDMETHODCALLTYPE get_PictureAlign(enumPictureAlign* value) override;
    HRESULT STDMETHODCALLTYPE put_PictureAlign(enumPictureAlign value) override;
    HRESULT STDMETHODCALLTYPE get_ShowFocusRect(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE put_ShowFocusRect(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_UseMaskColor(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE put_UseMaskColor(VARIANT_BOOL value) override;

    // What the tests look at: the state last drawn and the form window watched.
    LONG DrawState() const { return drawState_; }
    HWND FormWindow() const { return formWindow_; }

private:
    template <class>
    friend class veltrane::controls::PropertyTable;
    static const veltrane::controls::PropertyTable<BtnCob>& Table();

    // ---- drawing (btn_cob.cpp)
    void Redraw(int) override { RedrawAll(); }
    void RedrawAll();
    // One pass onto any device context (the gallery and tests draw on their own).
    void RedrawAllOn(HDC dc, int width, int height, ButtonLook& look);
    void Resized() override;
    void ResizeHandling();
    void RaiseEvent(DISPID id, DISPPARAMS& arguments) override { Fire(id, arguments); }
    ButtonLook Look() const;
    ButtonContent Content() const;
    void ApplyStyleDefaults();
    [[nodiscard]] HRESULT RefreshAccessKey();
    [[nodiscard]] HRESULT AfterPropertiesRead();
    [[nodiscard]] HRESULT RedrawAndReport(const wchar_t* property);
    void SizeToCaption(int extra);

    // ---- input (btn_cob_input.cpp)
    void SurfaceMouse(veltrane::controls::MouseEvent kind, short button, short shift, float x, float y) override;
    void SurfaceKey(veltrane::controls::KeyEvent kind, short keyCode, short shift) override;
    void SurfaceClick() override {}
    void SurfaceDblClick() override {}
    void SurfaceFocus(bool gained) override;
    std::optional<LRESULT> SurfaceMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void MouseDown(short button, short shift, float x, float y);
    void MouseMove(short button, short shift, float x, float y);
    void MouseUp(short button, short shift, float x, float y);
    void DoubleClick();
    void KeyDown(short keyCode, short shift);
    void KeyUp(short keyCode, short shift);
    void RaiseSimple(DISPID id);
    void StartTracking();
    void StopTracking();
    void RequestLeaveNotice(HWND window);
    std::optional<LRESULT> Watched(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT first, UINT second);
    void FormActivation(bool active);

    // Persisted (rows of Table()).
    LONG style_ = eFlat;
    bool showFocusRect_ = false;
    bool enabled_ = true;
    comkit::ComPtr<IFontDisp> font_;
    OLE_COLOR backColor_ = 0;
    std::wstring caption_;
    OLE_COLOR foreColor_ = 0;
    bool checkBoxMode_ = false;
    bool value_ = false;
    comkit::ComPtr<IPictureDisp> mouseIcon_;
    comkit::ComPtr<IPictureDisp> picture_;
    LONG pictureAlign_ = epLeftOfCaption;
    bool useMaskColor_ = false;
    OLE_COLOR maskColor_ = 0xE0E0E0;
    LONG captionAlign_ = ecCenterAlign;

    // State.
    LONG drawState_ = eStateNormal;
    bool mouseIsDown_ = false;
    bool mouseIsOver_ = false;
    bool focused_ = false;
    bool shownAsDefault_ = false;
    bool formActive_ = false;
    bool spaceIsDown_ = false;
    bool unicodeOS_ = true;
    bool leaveTracking_ = false;
    short downButton_ = 0;
    short downShift_ = 0;
    float downX_ = 0;
    float downY_ = 0;
    HWND formWindow_ = nullptr;
    std::optional<wchar_t> accessKey_;
    SurfaceState surfaceState_;
    comkit::WindowSubclass ownLink_;
    comkit::WindowSubclass formLink_;
};

}  // namespace orbrin
