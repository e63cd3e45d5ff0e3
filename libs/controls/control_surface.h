// The drawing surface of a drawn control: a child window in pixels with a
// persistent back buffer (auto-redraw), its own fore and back colour, font
// and enabled state, and the standard input events turned into calls of
// its listener. Colours are OLE colours: a system colour (high bit set) is
// translated here, once, before anything is drawn with it. Child windows of
// the control (an edit box, child controls) are clipped out of its paint.
#pragma once

#include "libs/comkit/com_ptr.h"
#include "libs/forms/back_buffer.h"
#include "libs/forms/window_base.h"

#include <windows.h>
#include <ocidl.h>

#include <optional>
#include <string>

namespace veltrane::controls {

enum class MouseEvent { Down, Move, Up };
enum class KeyEvent { Down, Up };

class SurfaceListener {
public:
    virtual void SurfaceMouse(MouseEvent kind, short button, short shift, float x, float y) = 0;
    virtual void SurfaceKey(KeyEvent kind, short keyCode, short shift) = 0;
    virtual void SurfaceKeyPress(short keyAscii) = 0;
    virtual void SurfaceClick() = 0;
    virtual void SurfaceDblClick() = 0;
    virtual void SurfaceFocus(bool gained) = 0;
    virtual void SurfaceResized() = 0;
    // Any message before the surface's own handling (a child's notices,
    // WM_CTLCOLOR*); an answer ends the handling.
    virtual std::optional<LRESULT> SurfaceMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        return std::nullopt;
    }
    // A reference that keeps the listener alive while one message is handled:
    // a handler of an event may release the last other reference (a host
    // that unloads its form from a click).
    virtual comkit::ComPtr<IUnknown> SurfaceHold() { return {}; }

protected:
    ~SurfaceListener() = default;
};

class ControlSurface final : public forms::WindowBase {
public:
    explicit ControlSurface(SurfaceListener& listener) : listener_(listener) {}
    ~ControlSurface() override;

    bool Create(HWND parent, const RECT& pixels);
    void Destroy();

    // Clears the image to the back colour.
    void Clear();
    // Shows what was drawn into Dc() since the last refresh.
    void Refresh();
    HDC Dc() const { return buffer_.Dc(); }
    const forms::BackBuffer& Buffer() const { return buffer_; }
    int ClientWidth() const;
    int ClientHeight() const;

    void SetForeColor(OLE_COLOR colour);
    COLORREF ForeColor() const { return foreColor_; }
    void SetBackColor(OLE_COLOR colour);
    COLORREF BackColor() const { return backColor_; }
    void SetFont(IFontDisp* font);
    void SetEnabled(bool enabled);
    // Text extent in pixels in the current font.
    int TextWidth(const std::wstring& text) const;
    int TextHeight(const std::wstring& text) const;
    // The cursor shown over the surface (a system cursor id); nullptr for the arrow.
    void SetCursorShape(LPCWSTR cursor) { cursor_ = cursor; }

private:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    bool ready_ = false;
    void Mouse(MouseEvent kind, WPARAM wParam, LPARAM lParam, short button);

    SurfaceListener& listener_;
    forms::BackBuffer buffer_;
    COLORREF foreColor_ = 0;
    COLORREF backColor_ = 0xFFFFFF;
    comkit::ComPtr<IFontDisp> font_;
    LPCWSTR cursor_ = nullptr;
    short buttonsDown_ = 0;
};

}  // namespace veltrane::controls
