// What every drawn control shares (Pallisk's controls and Orbrin's button):
// the hosting contract (IHostedControl: placement in twips, visibility, the
// site, the window), the drawing surface, the ambient values, the owned
// drawing canvas and picture store, the standard events relayed to the
// container, and for button-like controls the paint state that follows the
// mouse and the keyboard with its 50 ms hover timer and the hand cursor.
//
// A control class derives from it (as one of the interfaces of its
// DualObject, next to comkit::EventSource), supplies Redraw and RaiseEvent
// (one line: Fire), and opts into what it needs in its constructor:
// SetButtonLike, SetStandardEvents, SetFocusRedraw, Owns. Its properties are
// rows of a PropertyTable (property_table.h). See libs/forms/DESIGN.md.
#pragma once

#include "libs/comkit/com_ptr.h"
#include "libs/comkit/dual_object.h"
#include "libs/comkit/thread_timer.h"
#include "libs/controls/control_surface.h"

#include "ControlHosting.h"
#include "Graph.h"
#include "ResMgr.h"

#include <string>

namespace veltrane::controls {

template <class Control>
class PropertyTable;

// Paint states passed to Redraw.
enum PaintState { kNormal = 1, kHover = 2, kPressed = 3 };

// The dispatch ids of a control's standard events; 0 leaves one out.
struct StandardEvents {
    DISPID click = 0, dblClick = 0, mouseDown = 0, mouseMove = 0, mouseUp = 0, keyDown = 0, keyPress = 0, keyUp = 0;
};

// Which focus changes repaint the control in its normal state.
enum class FocusRedraw { OnLoss, Never, Both };

// The objects a control owns besides its surface.
enum OwnedObject : unsigned { kOwnsCanvas = 1, kOwnsPictures = 2 };

class DrawnControl : public IHostedControl, protected SurfaceListener {
public:
    static const IID& InterfaceId() { return IID_IHostedControl; }

    // Creates a control object with its owned objects; the class factory's
    // creation function of every control class.
    template <class Control>
    static HRESULT CreateInstance(REFIID iid, void** out);

    HRESULT STDMETHODCALLTYPE Create(IControlSite* site, LONG parentHwnd, LONG left, LONG top, LONG width,
                                     LONG height) override;
    HRESULT STDMETHODCALLTYPE Move(LONG left, LONG top, LONG width, LONG height) override;
    HRESULT STDMETHODCALLTYPE GetPlacement(LONG* left, LONG* top, LONG* width, LONG* height) override;
    HRESULT STDMETHODCALLTYPE SetVisible(VARIANT_BOOL visible) override;
    HRESULT STDMETHODCALLTYPE GetVisible(VARIANT_BOOL* visible) override;
    HRESULT STDMETHODCALLTYPE ParentHwnd(LONG* parent) override;
    HRESULT STDMETHODCALLTYPE Destroy() override;
    HRESULT STDMETHODCALLTYPE Window(LONG* hwnd) override;
    // Controls that show the default look or have access keys answer these;
    // the others ignore them.
    HRESULT STDMETHODCALLTYPE AmbientChanged(BSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE AccessKeyPressed(SHORT) override { return S_OK; }

    // The paint state the control last drew (for tests and the container).
    int LastPaintState() const { return lastState_; }

protected:
    template <class Control>
    friend class PropertyTable;

    DrawnControl() : surface_(*this) {}
    ~DrawnControl();

    // ---- what the control supplies
    // One full paint in the given state.
    virtual void Redraw(int state) = 0;
    // Raises one of the control's events (EventSource::Fire).
    virtual void RaiseEvent(DISPID id, DISPPARAMS& arguments) = 0;
    // The surface changed size.
    virtual void Resized() {}
    // The container made the control visible.
    virtual void Shown() {}

    // ---- what it opts into
    // Button-like controls follow the mouse and keyboard with their paint
    // state (the input rules below); others relay the events only.
    void SetButtonLike(bool on) { buttonLike_ = on; }
    void SetStandardEvents(const StandardEvents& ids) { events_ = ids; }
    void SetFocusRedraw(FocusRedraw rule) { focusRedraw_ = rule; }
    void Owns(unsigned objects) { owned_ = objects; }

    // ---- ambient values of the container, read now
    std::wstring AmbientDisplayName() const;
    OLE_COLOR AmbientForeColor() const;
    OLE_COLOR AmbientBackColor() const;
    comkit::ComPtr<IFontDisp> AmbientFont() const;

    // ---- owned objects (present once CreateInstance succeeded)
    _PaintCanvas* Canvas() const { return canvas_.Get(); }
    _ResourceBag* Pictures() const { return pictures_.Get(); }

    // ---- the standard events, packed by reference: a handler's changes
    // come back in the arguments.
    void RelayMouse(MouseEvent kind, short& button, short& shift, float& x, float& y);
    void RelayKey(KeyEvent kind, short& keyCode, short& shift);
    void RelayKeyPress(short& keyAscii);
    void RelayClick();
    void RelayDblClick();

    // ---- pieces of the input rules, for controls with rules of their own
    void ShowHandCursor();
    // The press rule of button-like input: a mouse press while a key holds the
    // control takes no hold; otherwise the pressed look and the hand cursor.
    void PressByMouse();
    // The surface's cursor after HandCursor or MousePointer changed: the
    // pointer's cursor unless the hand cursor is on.
    void ApplyCursor();
    bool CursorInside() const;
    void StartHoverTimer();
    void StopHoverTimer();
    bool HoverTimerRunning() const { return hoverTimer_.Running(); }
    // A hover-timer tick; the button rule by default.
    virtual void HoverTick();

    void RememberState(int state) { lastState_ = state; }
    // The control sets its own size in pixels (the container's placement
    // follows in twips).
    void SetSizePixels(int width, int height);
    // Grows the surface to at least this size; true when it had to (the
    // resize that follows repaints).
    bool KeepMinimumSize(int width, int height);
    // The auto-size rule of the push buttons: the caption's width plus the
    // picture's room (56) or a margin (18), plus 12, at least `defaultSize`.
    void SizeToCaption(const std::wstring& caption, bool withPicture, LONG defaultSize);

    IControlSite* Site() const { return site_.Get(); }
    ControlSurface& Surface() { return surface_; }
    const ControlSurface& Surface() const { return surface_; }
    void ReportChanged(const wchar_t* key);

    // SurfaceListener: the input rules of the button-like controls.
    void SurfaceMouse(MouseEvent kind, short button, short shift, float x, float y) override;
    void SurfaceKey(KeyEvent kind, short keyCode, short shift) override;
    void SurfaceKeyPress(short keyAscii) override { RelayKeyPress(keyAscii); }
    void SurfaceClick() override { RelayClick(); }
    void SurfaceDblClick() override;
    void SurfaceFocus(bool gained) override;
    void SurfaceResized() override { Resized(); }
    comkit::ComPtr<IUnknown> SurfaceHold() override { return comkit::ComPtr<IUnknown>(static_cast<IHostedControl*>(this)); }

    // Input state shared with controls that run their own rules.
    bool mouseHeld_ = false;
    bool keyHeld_ = false;
    // Properties many controls persist (rows may point at them).
    bool handCursor_ = false;
    LONG mousePointer_ = 0;

private:
    HRESULT CreateOwnedObjects();

    comkit::ComPtr<IControlSite> site_;
    ControlSurface surface_;
    comkit::ThreadTimer hoverTimer_;
    comkit::ComPtr<_PaintCanvas> canvas_;
    comkit::ComPtr<_ResourceBag> pictures_;
    HWND parent_ = nullptr;
    LONG left_ = 0, top_ = 0, width_ = 0, height_ = 0;  // twips
    bool visible_ = true;
    bool buttonLike_ = false;
    StandardEvents events_;
    FocusRedraw focusRedraw_ = FocusRedraw::OnLoss;
    unsigned owned_ = kOwnsCanvas;
    int lastState_ = 0;
};

template <class Control>
HRESULT DrawnControl::CreateInstance(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    comkit::ComPtr<Control> control = comkit::MakeObject<Control>();
    if (HRESULT owned = static_cast<DrawnControl*>(control.Get())->CreateOwnedObjects(); FAILED(owned)) return owned;
    return control->QueryInterface(iid, out);
}

}  // namespace veltrane::controls
