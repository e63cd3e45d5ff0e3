// The framed text boxes StdText (one line) and StdMultilineText: a real EDIT
// window, the inner box Txt, without a border of its own, inside a frame the
// control draws (faint at rest, a green outer line while focused, a lighter
// single line when disabled). Txt's events reach the host before Txt acts
// on them, with their arguments by reference, so a handler that clears
// KeyAscii keeps the character out. Every key is stored on every save.
#pragma once

#include "libs/comkit/com_ptr.h"
#include "libs/comkit/dual_object.h"
#include "libs/comkit/event_source.h"
#include "libs/comkit/window_subclass.h"
#include "libs/controls/drawn_control.h"
#include "libs/win32/scoped_handles.h"

#include "CControls.h"

#include <string>

namespace veltrane::controls {

struct ChildWindowTraits {
    using Handle = HWND;
    static bool Valid(HWND window) { return window != nullptr; }
    static void Close(HWND window) { DestroyWindow(window); }
};
struct BrushTraits {
    using Handle = HBRUSH;
    static bool Valid(HBRUSH brush) { return brush != nullptr; }
    static void Close(HBRUSH brush) { DeleteObject(brush); }
};

class FontWatch;

template <class Interface>
class FramedText : public comkit::DualObject<Interface, DrawnControl, comkit::EventSource> {
public:
    enum Event : DISPID { kClick = 1, kChange, kDblClick, kMouseDown, kMouseMove, kMouseUp, kKeyDown, kKeyPress, kKeyUp };

    HRESULT STDMETHODCALLTYPE Create(IControlSite* site, LONG parentHwnd, LONG left, LONG top, LONG width,
                                     LONG height) override;
    HRESULT STDMETHODCALLTYPE InitProperties() override;
    HRESULT STDMETHODCALLTYPE ReadProperties(IPropertyBag* bag) override;
    HRESULT STDMETHODCALLTYPE WriteProperties(IPropertyBag* bag) override;
    HRESULT STDMETHODCALLTYPE Destroy() override;

    HRESULT STDMETHODCALLTYPE get_Font(IFontDisp** value) override;
    HRESULT STDMETHODCALLTYPE putref_Font(IFontDisp* value) override;
    HRESULT STDMETHODCALLTYPE get_MousePointer(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_MousePointer(LONG value) override;
    HRESULT STDMETHODCALLTYPE put_SelLength(LONG value) override;
    HRESULT STDMETHODCALLTYPE put_SelStart(LONG value) override;
    HRESULT STDMETHODCALLTYPE put_SelText(BSTR value) override;
    HRESULT STDMETHODCALLTYPE get_MaxLength(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_MaxLength(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_Text(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_Text(BSTR value) override;
    HRESULT STDMETHODCALLTYPE get_PasswordChar(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_PasswordChar(BSTR value) override;
    HRESULT STDMETHODCALLTYPE get_Alignment(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_Alignment(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_BackColor(OLE_COLOR* value) override;
    HRESULT STDMETHODCALLTYPE put_BackColor(OLE_COLOR value) override;
    HRESULT STDMETHODCALLTYPE get_ForeColor(OLE_COLOR* value) override;
    HRESULT STDMETHODCALLTYPE put_ForeColor(OLE_COLOR value) override;
    HRESULT STDMETHODCALLTYPE get_Locked(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE put_Locked(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_Handle(LONG* value) override { return this->Window(value); }
    HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE DrawElement(VARIANT* result) override;

    // The font object changed one of its properties: Txt takes its new face.
    void FontChanged();

protected:
    FramedText(const IID& events, bool multiline);
    ~FramedText();

private:
    template <class>
    friend class PropertyTable;
    static const PropertyTable<FramedText>& Table();

    void Redraw(int state) override;
    void Resized() override;
    void RaiseEvent(DISPID id, DISPPARAMS& arguments) override { this->Fire(id, arguments); }

    // The surface's own input is not relayed: events come from Txt.
    void SurfaceMouse(MouseEvent, short, short, float, float) override {}
    void SurfaceKey(KeyEvent, short, short) override {}
    void SurfaceKeyPress(short) override {}
    void SurfaceClick() override {}
    void SurfaceDblClick() override {}
    void SurfaceFocus(bool gained) override;
    std::optional<LRESULT> SurfaceMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Txt: made (again, keeping its state, when the alignment changes) and
    // watched before it acts.
    HRESULT MakeTxt();
    std::optional<LRESULT> TxtMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void PlaceTxt();
    void SetFocusFlag(bool focused);

    // Each hands one stored value to Txt.
    void ApplyFont();
    void ApplyColours();
    void ApplyAlignment();
    void ApplyLocked();
    void ApplyMaxLength();
    void ApplyPasswordChar();
    void ApplyText();
    void ApplyEnabled();
    void ApplyAll();
    void WatchFont();

    bool multiline_;
    win32::ScopedOwner<ChildWindowTraits> txt_;
    comkit::WindowSubclass txtSubclass_;
    win32::ScopedOwner<BrushTraits> backBrush_;
    comkit::ComPtr<FontWatch> fontWatch_;
    bool enabled_ = false;
    bool focus_ = false;
    bool leftDown_ = false;
    // What Txt holds that an EDIT does not keep (or keeps in another form).
    comkit::ComPtr<IFontDisp> font_;
    LONG alignment_ = 0;
    OLE_COLOR backColor_ = 0x80000005;  // the window colour
    OLE_COLOR foreColor_ = 0x80000008;  // the window text colour
    bool locked_ = false;
    LONG maxLength_ = 0;
    std::wstring passwordChar_;
    std::wstring text_;  // synchronised with Txt around saving and loading
};

class StdText final : public FramedText<_StdText> {
public:
    static HRESULT CreateInstance(REFIID iid, void** out) { return DrawnControl::CreateInstance<StdText>(iid, out); }
    StdText() : FramedText(DIID___StdText, false) {}
};

class StdMultilineText final : public FramedText<_StdMultilineText> {
public:
    static HRESULT CreateInstance(REFIID iid, void** out) {
        return DrawnControl::CreateInstance<StdMultilineText>(iid, out);
    }
    StdMultilineText() : FramedText(DIID___StdMultilineText, true) {}
};

}  // namespace veltrane::controls
