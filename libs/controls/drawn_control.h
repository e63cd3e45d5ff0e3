// What every drawn control of the library shares: the hosting contract
// (IHostedControl: placement in twips, visibility, the site), the drawing
// surface, and for button-like controls the paint state that follows the
// mouse and the keyboard with its 50 ms hover timer and the hand cursor.
// A control class derives from it (as one of the interfaces of its
// DualObject) and supplies its paint, its properties and its events.
#pragma once

#include "libs/comkit/com_ptr.h"
#include "libs/comkit/thread_timer.h"
#include "libs/controls/control_surface.h"

#include "CControls.h"

namespace veltrane::controls {

// Paint states passed to Redraw.
enum PaintState { kNormal = 1, kHover = 2, kPressed = 3 };

class DrawnControl : public IHostedControl, protected SurfaceListener {
public:
    static const IID& InterfaceId() { return IID_IHostedControl; }

    HRESULT STDMETHODCALLTYPE Create(IControlSite* site, LONG parentHwnd, LONG left, LONG top, LONG width,
                                     LONG height) override;
    HRESULT STDMETHODCALLTYPE Move(LONG left, LONG top, LONG width, LONG height) override;
    HRESULT STDMETHODCALLTYPE GetPlacement(LONG* left, LONG* top, LONG* width, LONG* height) override;
    HRESULT STDMETHODCALLTYPE SetVisible(VARIANT_BOOL visible) override;
    HRESULT STDMETHODCALLTYPE GetVisible(VARIANT_BOOL* visible) override;
    HRESULT STDMETHODCALLTYPE ParentHwnd(LONG* parent) override;
    HRESULT STDMETHODCALLTYPE Destroy() override;

    // The paint state the control last drew (for tests and the container).
    int LastPaintState() const { return lastState_; }

protected:
    DrawnControl() : surface_(*this) {}
    ~DrawnControl();

    // One full paint in the given state.
    virtual void Redraw(int state) = 0;
    // The standard events, relayed to the container after the control's own
    // handling.
    virtual void RelayMouse(MouseEvent kind, short button, short shift, float x, float y) = 0;
    virtual void RelayKey(KeyEvent kind, short keyCode, short shift) = 0;
    virtual void RelayKeyPress(short keyAscii) = 0;
    virtual void RelayClick() = 0;
    virtual void RelayDblClick() = 0;
    // The surface changed size.
    virtual void Resized() {}

    // Button-like controls follow the mouse and keyboard with their paint
    // state; others relay the events only.
    void SetButtonLike(bool on) { buttonLike_ = on; }
    void SetHandCursor(bool on) {
        handCursor_ = on;
        if (!on) surface_.SetCursorShape(nullptr);
    }
    bool HandCursor() const { return handCursor_; }
    void RememberState(int state) { lastState_ = state; }

    // The control sets its own size in pixels (the container's placement
    // follows in twips).
    void SetSizePixels(int width, int height);

    IControlSite* Site() const { return site_.Get(); }
    ControlSurface& Surface() { return surface_; }
    const ControlSurface& Surface() const { return surface_; }
    void ReportChanged(const wchar_t* key);

    // SurfaceListener: the input handling of the button-like controls.
    void SurfaceMouse(MouseEvent kind, short button, short shift, float x, float y) override;
    void SurfaceKey(KeyEvent kind, short keyCode, short shift) override;
    void SurfaceKeyPress(short keyAscii) override { RelayKeyPress(keyAscii); }
    void SurfaceClick() override { RelayClick(); }
    void SurfaceDblClick() override;
    void SurfaceFocus(bool gained) override;
    void SurfaceResized() override { Resized(); }

private:
    void ShowHandCursor();
    void HoverTick();

    comkit::ComPtr<IControlSite> site_;
    ControlSurface surface_;
    comkit::ThreadTimer hoverTimer_;
    HWND parent_ = nullptr;
    LONG left_ = 0, top_ = 0, width_ = 0, height_ = 0;  // twips
    bool visible_ = true;
    bool buttonLike_ = false;
    bool handCursor_ = false;
    bool mouseHeld_ = false;
    bool keyHeld_ = false;
    int lastState_ = 0;
};

}  // namespace veltrane::controls
